#!/usr/bin/env python3
"""Cases for scripts/check_layers.py: each builds a small src/ tree and runs the checker on it."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")

# name: (files of the tree, whether the check passes, text the report must contain)
CASES = {
    "includes pointing down pass": (
        {"App/Main.cpp": '#include "Game/Flow/Store.h"\n#include <vector>\n',
         "Game/Flow/Store.h": '#include "Platform/Engine/Math.h"\n',
         "Platform/Engine/Math.h": ""}, True, ""),
    "an include of a higher layer fails with its line": (
        {"Core/Service.cpp": '// a\n#include "Consent/Consent.h"\n', "Consent/Consent.h": ""},
        False, "Core/Service.cpp:2: includes 'Consent/Consent.h'"),
    "the platform may not reach the game": (
        {"Platform/UI/Button.cpp": '#include "Game/Meta/View.h"\n', "Game/Meta/View.h": ""},
        False, "Platform/UI (layer 1"),
    "a folder without a layer fails": (
        {"Gadgets/Thing.cpp": '#include "Platform/Engine/Math.h"\n',
         "Platform/Engine/Math.h": ""}, False, "folder 'Gadgets' has no layer"),
    "files of two folders in a circle fail": (
        {"Game/Flow/Store.h": "", "Game/Flow/Store.cpp": '#include "Game/Meta/View.h"\n',
         "Game/Meta/View.h": "", "Game/Meta/View.cpp": '#include "Game/Flow/Store.h"\n'},
        False, "Game/Flow/Store -> Game/Meta/View"),
    "a circle through a third file fails": (
        {"Game/Flow/A.cpp": '#include "Game/Flow/B.h"\n',
         "Game/Flow/B.h": '#include "Game/Meta/C.h"\n', "Game/Meta/C.h": "",
         "Game/Meta/C.cpp": '#include "Game/Flow/A.h"\n', "Game/Flow/A.h": ""},
        False, "files include each other in a circle: Game/Flow/A -> Game/Flow/B -> Game/Meta/C"),
    "files of one folder may include one another": (
        {"Platform/Engine/Engine.h": '#include "Platform/Engine/Scene.h"\n',
         "Platform/Engine/Scene.h": "", "Platform/Engine/Scene.cpp": '#include "Engine.h"\n'},
        True, ""),
    "the phase controller and its stages may call one another": (
        {"Game/Flow/GamePlayManager.h": "",
         "Game/Flow/GamePlayManager.cpp": '#include "Game/Crafting/Shop.h"\n',
         "Game/Flow/StageGameplayManagerBase.h": "",
         "Game/Crafting/Shop.h": '#include "Game/Flow/StageGameplayManagerBase.h"\n'
                                 "class Shop : public StageGameplayManagerBase {};\n",
         "Game/Crafting/Shop.cpp": '#include "Game/Flow/GamePlayManager.h"\n'}, True, ""),
    "the controller's circle with a component that is no stage fails": (
        {"Game/Flow/GamePlayManager.h": "",
         "Game/Flow/GamePlayManager.cpp": '#include "Game/Meta/View.h"\n',
         "Game/Meta/View.h": "class View {};\n",
         "Game/Meta/View.cpp": '#include "Game/Flow/GamePlayManager.h"\n'}, False, "files include each other in a circle"),
    "framework modules may not form a folder circle": (
        {"Consent/A.h": '#include "CloudBridges/B.h"\n', "CloudBridges/B.h": "",
         "CloudBridges/C.h": '#include "Consent/D.h"\n', "Consent/D.h": ""},
        False, "folders include each other in a circle: CloudBridges, Consent"),
    "game folders may form a folder circle": (
        {"Game/Flow/A.h": '#include "Game/Meta/B.h"\n', "Game/Meta/B.h": "",
         "Game/Meta/C.h": '#include "Game/Flow/D.h"\n', "Game/Flow/D.h": ""}, True, ""),
}


class CheckLayersTest(unittest.TestCase):
    def run_checker(self, files):
        with tempfile.TemporaryDirectory() as src:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                with open(os.path.join(src, path), "w") as f:
                    f.write(text)
            return subprocess.run([sys.executable, CHECKER, src], capture_output=True, text=True)

    def test_cases(self):
        for name, (files, passes, expected) in CASES.items():
            with self.subTest(name):
                result = self.run_checker(files)
                self.assertEqual(result.returncode == 0, passes, result.stdout + result.stderr)
                self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
