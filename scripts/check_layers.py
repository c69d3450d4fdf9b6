#!/usr/bin/env python3
"""Checks the include structure of src/ and the links of tests/ against the architecture.

Fails (exit status 1, one line per fault) when
  - a file includes a folder of a higher layer, or a folder that has no layer yet;
  - a game folder other than Game/Fenmoor includes the kit (Kit/), or any game folder includes
    a render backend (Platform/Render/*Backend.h): only the studio's glue talks to the kit, and
    game code draws through the render interface;
  - a file outside Platform/Android and App/ includes a desktop stand-in (Platform/Android/
    Desktop*.h or *StandIn.h): device facts reach the other layers through the Java bridge;
  - a file includes a header of the project with angle brackets (they are for system and
    third-party headers), or anything under tools/ (test servers and report tools are started
    as processes of their own, or linked by tests);
  - source files of different folders depend on each other in a circle: a header and its .cpp
    count as one unit, and unit A depends on unit B when a file of A includes a file of B.
    The files of one folder are one subsystem (its public header gathers its parts), so they
    may include one another; and the phase controller reaches its stages through its
    references while the stages call back into it, so its includes of stage headers do not
    count;
  - folders of one layer include each other in a circle (the game layer is one library whose
    folders may call one another, so it is left out of this rule);
  - a test program (ff_test in tests/**/CMakeLists.txt) links a library of a higher layer than
    the folder it tests: tests of App/ may link anything, game tests may also link the scene
    builders (ff_scene), and no other test links a library of App/.

Usage: scripts/check_layers.py [SRC_DIR]   (default: src/ beside this script's folder; tools/
       and tests/ are read beside SRC_DIR)
"""

import os
import re
import sys

# Highest layer first. A folder may include its own layer and the layers below it.
LAYERS = [
    (6, "App", ["App"]),
    (5, "Game", ["Game/*"]),
    (4, "Kit", ["Kit"]),
    (3, "framework modules",
     ["Consent", "CloudBridges", "PrivacyPolicySystemPopup", "ApplicationMetadata",
      "Advertisements", "CrossPromotion", "QuilloConnector", "Assets", "Localization"]),
    (2, "framework base", ["Logger", "Core", "NativeUtilities"]),
    (1, "Platform", ["Platform/*"]),
]
# Folders whose members may form folder circles among themselves.
CIRCLES_ALLOWED = {"Game"}

# The phase controller, whose includes of stage headers are its references to the stages.
PHASE_CONTROLLER = "Game/Flow/GamePlayManager"
STAGE_BASE = re.compile(r"class\s+\w+\s*(?:final\s*)?:\s*public\s+StageGameplayManagerBase\b")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
# Only the studio's glue talks to the kit.
KIT_FOLDER = "Kit"
KIT_CALLERS = {"Game/Fenmoor"}
RENDER_BACKEND = re.compile(r"^Platform/Render/\w*Backend\.h$")
# Desktop stand-ins of the device and the Java side, and who may include them.
STAND_IN = re.compile(r"^Platform/Android/(Desktop\w*|\w*StandIn)\.h$")
STAND_IN_USERS = ("Platform/Android", "App")
# Libraries of App/ that game tests may link, so that they build the real scene.
SCENE_LIBRARY = "ff_scene"
FF_TEST = re.compile(r"\bff_test\s*\(\s*(\w+)(.*?)\)", re.DOTALL)
FF_LIBRARY = re.compile(r"\bff_library\s*\(\s*(\w+)")
TEST_DEPS = re.compile(r"\bDEPS\b(.*?)(?:\bPROPERTIES\b|\bSOURCES\b|$)", re.DOTALL)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def folder_of(relative_path):
    """The subsystem folder of a path under src/: 'Game/Flow', 'Platform/UI', 'Core'."""
    parts = relative_path.split("/")
    if parts[0] in ("Game", "Platform") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0] if len(parts) > 1 else ""


def layer_of(folder):
    for number, name, members in LAYERS:
        for member in members:
            if member.endswith("/*"):
                if folder.startswith(member[:-1]):
                    return number, name
            elif folder == member:
                return number, name
    return None


def collect_sources(src):
    sources = []
    for root, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                sources.append(os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/"))
    return sources


def resolve(src, including, target):
    """The src-relative path an include names, or None when it is outside src/."""
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target))
    if os.path.isfile(os.path.join(src, beside)):
        return beside.replace(os.sep, "/")
    if os.path.isfile(os.path.join(src, target)):
        return os.path.normpath(target).replace(os.sep, "/")
    return None


def in_tools(tools, target):
    """Whether an include names a file under tools/ (each tool folder is an include root)."""
    if not os.path.isdir(tools):
        return False
    if os.path.isfile(os.path.join(tools, target)):
        return True
    return any(os.path.isfile(os.path.join(tools, folder, target))
               for folder in sorted(os.listdir(tools))
               if os.path.isdir(os.path.join(tools, folder)))


def folder_rules(path, folder, line_number, target, included):
    """Faults of the rules on who may include which folder."""
    faults = []
    if folder.startswith("Game/"):
        if folder_of(included) == KIT_FOLDER and folder not in KIT_CALLERS:
            faults.append(f"{path}:{line_number}: includes '{target}': only "
                          f"{', '.join(sorted(KIT_CALLERS))} talks to the kit; ask it there")
        if RENDER_BACKEND.match(included):
            faults.append(f"{path}:{line_number}: includes the render backend '{target}': game "
                          f"code draws through Platform/Render/Render.h")
    if STAND_IN.match(included) and not any(
            folder == user or folder.startswith(user + "/") for user in STAND_IN_USERS):
        faults.append(f"{path}:{line_number}: includes the desktop stand-in '{target}': above "
                      f"Platform, device facts come through the Java bridge "
                      f"(Platform/Android/JavaBridge.h), which the stand-ins answer")
    return faults


def library_folders(src):
    """The src folder of each library that ff_library declares: {'ff_kit': 'Kit', ...}."""
    folders = {}
    for root, dirs, files in os.walk(src):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        relative = os.path.relpath(root, src).replace(os.sep, "/")
        for match in FF_LIBRARY.finditer(text):
            folders[match.group(1)] = relative
    folders.setdefault("ff_app", "App")  # the program's own library, declared by hand
    return folders


def test_link_faults(src, tests):
    """Faults of test programs that link libraries above the folder they test."""
    faults = []
    libraries = library_folders(src)
    for root, dirs, files in os.walk(tests):
        dirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        cmake = os.path.join(root, "CMakeLists.txt")
        tested = os.path.relpath(root, tests).replace(os.sep, "/")
        shown = os.path.relpath(cmake, os.path.dirname(tests)).replace(os.sep, "/")
        tested_folder = folder_of(tested + "/x") if tested != "." else ""
        own = layer_of(tested_folder)
        with open(cmake, encoding="utf-8") as f:
            text = f.read()
        for match in FF_TEST.finditer(text):
            name, body = match.group(1), match.group(2)
            deps = TEST_DEPS.search(body)
            for library in (deps.group(1).split() if deps else []):
                folder = libraries.get(library)
                if folder is None:
                    continue  # a tool's or a system library
                if tested_folder == "App" or tested_folder.startswith("App/"):
                    continue
                if folder == "App" or folder.startswith("App/"):
                    if library == SCENE_LIBRARY and tested_folder.startswith("Game/"):
                        continue
                    faults.append(f"{shown}: {name} links {library} ({folder}): only the "
                                  f"program's tests (tests/App) link App/, and game tests the "
                                  f"scene builders ({SCENE_LIBRARY}); move the test to tests/App")
                    continue
                other = layer_of(folder_of(folder + "/x"))
                if own is not None and other is not None and other[0] > own[0]:
                    faults.append(f"{shown}: {name} links {library} ({folder}, layer {other[0]}) "
                                  f"above the {tested_folder} it tests (layer {own[0]})")
    return faults


def unit_of(path):
    return os.path.splitext(path)[0]


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; returns the components of more than one node."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, edges = work[-1]
            advanced = False
            for nxt in edges:
                if nxt not in index:
                    index[nxt] = low[nxt] = counter
                    counter += 1
                    stack.append(nxt)
                    on_stack.add(nxt)
                    work.append((nxt, iter(sorted(graph.get(nxt, ())))))
                    advanced = True
                    break
                if nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    component.append(member)
                    if member == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    src = os.path.normpath(src)
    tools = os.path.join(os.path.dirname(os.path.abspath(src)), "tools")
    tests = os.path.join(os.path.dirname(os.path.abspath(src)), "tests")
    faults = []
    unit_graph = {}
    folder_graph = {}
    stages = set()

    for path in collect_sources(src):
        folder = folder_of(path)
        own = layer_of(folder)
        if own is None:
            faults.append(f"{path}: folder '{folder}' has no layer; add it to LAYERS in "
                          f"scripts/check_layers.py as the architecture places it")
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            text = f.read()
        unit_graph.setdefault(unit_of(path), set())
        if path.endswith(".h") and STAGE_BASE.search(text):
            stages.add(unit_of(path))
        for line_number, bracket, target in ((text.count("\n", 0, m.start()) + 1, m.group(1),
                                              m.group(2)) for m in INCLUDE.finditer(text)):
            if in_tools(tools, target) and resolve(src, path, target) is None:
                faults.append(f"{path}:{line_number}: includes '{target}' of tools/: start the "
                              f"tool as a process of its own, or move what is needed under src/ "
                              f"in its layer")
                continue
            included = resolve(src, path, target)
            if included is None:
                continue  # a system or third-party header
            if bracket == "<":
                faults.append(f"{path}:{line_number}: includes the project's '{target}' with "
                              f"angle brackets; write #include \"{target}\"")
            faults.extend(folder_rules(path, folder, line_number, target, included))
            other_folder = folder_of(included)
            other = layer_of(other_folder)
            if other is None:
                faults.append(f"{path}:{line_number}: includes '{target}' of folder "
                              f"'{other_folder}', which has no layer")
                continue
            if other[0] > own[0]:
                faults.append(f"{path}:{line_number}: includes '{target}': {folder} "
                              f"(layer {own[0]}, {own[1]}) may not include {other_folder} "
                              f"(layer {other[0]}, {other[1]}); move the code down or "
                              f"invert the call with an event")
            if unit_of(included) != unit_of(path):
                unit_graph[unit_of(path)].add(unit_of(included))
            if other_folder != folder and other[0] == own[0]:
                folder_graph.setdefault(folder, set()).add(other_folder)
                folder_graph.setdefault(other_folder, set())

    if PHASE_CONTROLLER in unit_graph:
        unit_graph[PHASE_CONTROLLER] -= stages
    for component in strongly_connected(unit_graph):
        if len({folder_of(unit) for unit in component}) == 1:
            continue
        faults.append("files include each other in a circle: " + " -> ".join(component) +
                      "; break it with a forward declaration, an event, or by letting the "
                      "caller do the call")
    for component in strongly_connected(folder_graph):
        if all(layer_of(f)[1] in CIRCLES_ALLOWED for f in component):
            continue
        faults.append("folders include each other in a circle: " + ", ".join(component))

    if os.path.isdir(tests):
        faults.extend(test_link_faults(src, tests))

    for fault in faults:
        print(fault)
    sys.stdout.flush()
    if faults:
        print(f"check_layers: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print("check_layers: includes and test links follow the layers; no circles")
    return 0


if __name__ == "__main__":
    sys.exit(main())
