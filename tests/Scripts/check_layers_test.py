#!/usr/bin/env python3
"""Cases for scripts/check_layers.py: each builds a small tree (src/, and tools/ and tests/
beside it where a case names them) and runs the checker on it; then violations of every rule
are planted in a copy of the real tree, and each must be caught."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(CHECKER)))
SCENE_CMAKE = "ff_library(ff_scene DEPS ff_game)\n"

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
    "the studio's glue and the program may talk to the kit": (
        {"Game/Fenmoor/AdManager.cpp": '#include "Kit/Velkit.h"\n', "Kit/Velkit.h": "",
         "App/Framework.cpp": '#include "Kit/Velkit.h"\n'}, True, ""),
    "another game folder may not talk to the kit": (
        {"Game/Battle/Fight.cpp": '#include "Kit/Velkit.h"\n', "Kit/Velkit.h": ""},
        False, "Game/Battle/Fight.cpp:1: includes 'Kit/Velkit.h': only Game/Fenmoor"),
    "game code may not include a render backend": (
        {"Game/Meta/View.cpp": '#include "Platform/Render/Render.h"\n'
                               '#include "Platform/Render/GLBackend.h"\n',
         "Platform/Render/Render.h": "", "Platform/Render/GLBackend.h": ""},
        False, "Game/Meta/View.cpp:2: includes the render backend"),
    "desktop stand-ins are for the Java side's folder and the program": (
        {"Platform/Android/Bridge.cpp": '#include "Platform/Android/DesktopDevice.h"\n',
         "App/Scene/Promo.cpp": '#include "Platform/Android/WebViewAdStandIn.h"\n',
         "Platform/Android/DesktopDevice.h": "", "Platform/Android/WebViewAdStandIn.h": ""},
        True, ""),
    "a framework module may not read the desktop device": (
        {"CrossPromotion/AdFilter.cpp": '#include "Platform/Android/DesktopDevice.h"\n',
         "Platform/Android/DesktopDevice.h": ""},
        False, "CrossPromotion/AdFilter.cpp:1: includes the desktop stand-in"),
    "a platform folder may not include a stand-in either": (
        {"Platform/Sdk/Ads.cpp": '#include "Platform/Android/RemoteConfigStandIn.h"\n',
         "Platform/Android/RemoteConfigStandIn.h": ""},
        False, "Platform/Sdk/Ads.cpp:1: includes the desktop stand-in"),
    "project headers in angle brackets fail, system ones pass": (
        {"Core/Core.cpp": '#include <vector>\n#include <Logger/Log.h>\n', "Logger/Log.h": ""},
        False, "Core/Core.cpp:2: includes the project's 'Logger/Log.h' with angle brackets"),
    "src may not include tools": (
        {"App/Promo.cpp": '#include "promo_server/PromoServer.h"\n',
         "tools/promo_server/PromoServer.h": ""},
        False, "App/Promo.cpp:1: includes 'promo_server/PromoServer.h' of tools/"),
    "a test may link its folder's library and the tools": (
        {"Kit/Velkit.h": "", "Kit/CMakeLists.txt": "ff_library(ff_kit)\n",
         "tests/Kit/CMakeLists.txt": "ff_test(test_kit SOURCES A.cpp DEPS ff_kit ff_testserver)\n"},
        True, ""),
    "game tests may link the scene builders, the program's tests anything": (
        {"App/Scene/CMakeLists.txt": SCENE_CMAKE,
         "tests/Game/Flow/CMakeLists.txt": "ff_test(test_flow SOURCES A.cpp DEPS ff_game ff_scene)\n",
         "tests/App/CMakeLists.txt": "ff_test(test_e2e SOURCES A.cpp DEPS ff_app ff_scene)\n"},
        True, ""),
    "a test outside App may not link the program": (
        {"tests/Game/Fenmoor/CMakeLists.txt":
             "ff_test(test_ads_e2e\n  SOURCES A.cpp\n  DEPS ff_app)\n"},
        False, "tests/Game/Fenmoor/CMakeLists.txt: test_ads_e2e links ff_app"),
    "a platform test may not link the scene builders": (
        {"App/Scene/CMakeLists.txt": SCENE_CMAKE,
         "tests/Platform/Render/CMakeLists.txt":
             "ff_test(test_showcase SOURCES A.cpp DEPS ff_render ff_scene)\n"},
        False, "test_showcase links ff_scene (App/Scene)"),
    "a test may not link a library above the folder it tests": (
        {"Kit/CMakeLists.txt": "ff_library(ff_kit)\n",
         "tests/Platform/UI/CMakeLists.txt":
             "ff_test(test_ui SOURCES A.cpp DEPS ff_ui ff_kit PROPERTIES LABELS ui)\n"},
        False, "test_ui links ff_kit (Kit, layer 4) above the Platform/UI it tests (layer 1)"),
}

# One violation of each rule, planted in a copy of the real tree: (file, text added, report).
PLANTED = [
    ("src/Game/Meta/PlantedKit.cpp", '#include "Kit/Velkit.h"\n',
     "Game/Meta/PlantedKit.cpp:1: includes 'Kit/Velkit.h': only Game/Fenmoor"),
    ("src/Game/Battle/PlantedBackend.cpp", '#include "Platform/Render/GLBackend.h"\n',
     "Game/Battle/PlantedBackend.cpp:1: includes the render backend"),
    ("src/CrossPromotion/PlantedDevice.cpp", '#include "Platform/Android/DesktopDevice.h"\n',
     "CrossPromotion/PlantedDevice.cpp:1: includes the desktop stand-in"),
    ("src/Core/PlantedBrackets.cpp", "#include <Logger/Log.h>\n",
     "Core/PlantedBrackets.cpp:1: includes the project's 'Logger/Log.h' with angle brackets"),
    ("src/Kit/PlantedTool.cpp", '#include "TestServer/FaultServer.h"\n',
     "Kit/PlantedTool.cpp:1: includes 'TestServer/FaultServer.h' of tools/"),
    ("tests/Kit/CMakeLists.txt", "ff_test(test_planted SOURCES A.cpp DEPS ff_kit ff_app)\n",
     "tests/Kit/CMakeLists.txt: test_planted links ff_app"),
    ("src/Consent/PlantedLayer.cpp", '#include "Kit/Velkit.h"\n',
     "Consent/PlantedLayer.cpp:1: includes 'Kit/Velkit.h': Consent (layer 3"),
]


def write(root, path, text, append=False):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "a" if append else "w") as f:
        f.write(text)


def run(root):
    return subprocess.run([sys.executable, CHECKER, os.path.join(root, "src")],
                          capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def run_checker(self, files):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src"))
            for path, text in files.items():
                beside = path.startswith(("tools/", "tests/"))
                write(root, path if beside else os.path.join("src", path), text)
            return run(root)

    def test_cases(self):
        for name, (files, passes, expected) in CASES.items():
            with self.subTest(name):
                result = self.run_checker(files)
                self.assertEqual(result.returncode == 0, passes, result.stdout + result.stderr)
                self.assertIn(expected, result.stdout)

    def test_every_planted_violation_in_the_real_tree_is_caught(self):
        with tempfile.TemporaryDirectory() as root:
            shutil.copytree(os.path.join(ROOT, "src"), os.path.join(root, "src"))
            shutil.copytree(os.path.join(ROOT, "tools"), os.path.join(root, "tools"))
            shutil.copytree(os.path.join(ROOT, "tests"), os.path.join(root, "tests"),
                            ignore=lambda folder, names: [n for n in names if n.endswith(
                                (".cpp", ".h", ".png", ".json"))])
            clean = run(root)
            self.assertEqual(clean.returncode, 0, clean.stdout)
            for path, text, _ in PLANTED:
                write(root, path, text, append=path.endswith("CMakeLists.txt"))
            result = run(root)
            self.assertNotEqual(result.returncode, 0)
            for path, _, expected in PLANTED:
                with self.subTest(path):
                    self.assertIn(expected, result.stdout)
            self.assertEqual(len(result.stdout.splitlines()), len(PLANTED), result.stdout)


if __name__ == "__main__":
    unittest.main()
