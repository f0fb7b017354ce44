#!/usr/bin/env python3
"""Checks the module edges of the source tree against the build.

The layers, top to bottom: app knows everything; frontend and game each know only platform;
platform knows no one above it. Inside platform the order of the modules is written once, in
CMakeLists.txt: each `hb_module(platform_X platform/X DEPS...)` line names the modules X may
include. This checker holds the sources to it:

  - an include that crosses a layer the wrong way (platform -> game/frontend/app,
    game -> frontend/app, frontend -> game/app, anything but app -> tools) is an error;
  - a platform module that includes another one it does not link is an error, and so is one that
    links a module (or a library it knows the headers of) that none of its files include;
  - the links between the platform modules must not form a cycle;
  - game and frontend may link platform and outside libraries only;
  - nothing in platform or game includes SDL or GL (everything there runs headless).

Every error is one line, FILE:LINE: what is wrong. Exit code 0 when the tree holds, 1 otherwise.

    python3 tools/check_includes.py [--root DIR]
"""

import argparse
import os
import re
import sys

LAYERS = ("platform", "game", "frontend", "app")
# What each layer may include, besides itself.
ALLOWED = {
    "platform": set(),
    "game": {"platform"},
    "frontend": {"platform"},
    "app": {"platform", "game", "frontend", "tools"},
}
# Folders the layers may be forbidden to include without being layers themselves: tools/ holds
# programs beside the game (the render demo and its boxes scene, which the app's --bench draws).
TARGETS = LAYERS + ("tools",)
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
# The window and drawing libraries belong to the front end.
HEADLESS_LAYERS = ("platform", "game")
WINDOW_HEADERS = ("SDL", "SDL2/", "epoxy/", "GL/", "GLES", "EGL/")

# Outside libraries the build links by these targets, known by the headers they bring.
LIBRARIES = {
    "PkgConfig::FMT": lambda h: h.startswith("fmt/"),
    "nlohmann_json::nlohmann_json": lambda h: h.startswith("nlohmann/"),
    "PkgConfig::SQLITE3": lambda h: h == "sqlite3.h",
    "PkgConfig::BULLET": lambda h: h.startswith(("btBullet", "BulletCollision/", "BulletDynamics/", "LinearMath/")),
    "Threads::Threads": lambda h: h in ("thread", "future"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MODULE = re.compile(r"^[ \t]*hb_module\(([^)]*)\)", re.MULTILINE)


def read_modules(root):
    """The hb_module lines of CMakeLists.txt: name -> (folder, [links], line)."""
    path = os.path.join(root, "CMakeLists.txt")
    with open(path, encoding="utf-8") as f:
        text = f.read()
    modules = {}
    for m in MODULE.finditer(text):
        words = re.sub(r"#[^\n]*", "", m.group(1)).split()
        if len(words) < 2:
            continue
        name, folder, links = words[0], words[1], words[2:]
        line = text.count("\n", 0, m.start()) + 1
        modules[name] = (folder.rstrip("/"), links, line)
    return modules


def source_files(root, folder):
    base = os.path.join(root, folder)
    for dirpath, dirnames, filenames in os.walk(base):
        dirnames.sort()
        for name in sorted(filenames):
            if name.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")


def includes(root, rel):
    """(line, quoted, header) for every include of a file."""
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        for number, text in enumerate(f, 1):
            m = INCLUDE.match(text)
            if m:
                yield number, m.group(1) == '"', m.group(2)


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in TARGETS else None


def find_cycle(graph):
    """One cycle of a graph {node: [nodes]} as a list of nodes, or None."""
    state = {}

    def visit(node, trail):
        state[node] = "open"
        trail.append(node)
        for nxt in graph.get(node, ()):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, trail)
                if found:
                    return found
        trail.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root):
    errors = []
    modules = read_modules(root)
    folder_of = {name: folder for name, (folder, _, _) in modules.items()}
    module_at = {folder: name for name, folder in folder_of.items()}
    platform = {name for name, folder in folder_of.items() if folder.startswith("platform/")}

    def module_of(path):
        parts = path.split("/")
        if parts[0] == "platform" and len(parts) > 2:
            return module_at.get("/".join(parts[:2]))
        return module_at.get(parts[0])

    # Every source of the layers, with the includes that name another part of the tree.
    for layer in LAYERS:
        for rel in source_files(root, layer):
            for line, quoted, header in includes(root, rel):
                if not quoted:
                    if layer in HEADLESS_LAYERS and header.startswith(WINDOW_HEADERS):
                        errors.append(f"{rel}:{line}: {layer} must not include <{header}> (it runs headless)")
                    continue
                target_layer = layer_of(header)
                if target_layer is None or target_layer == layer:
                    continue
                if target_layer not in ALLOWED[layer]:
                    errors.append(f"{rel}:{line}: {layer} must not include {target_layer} (#include \"{header}\")")

    # The platform modules: what their files include against what CMake links.
    for name in sorted(platform):
        folder, links, cmake_line = modules[name]
        files = list(source_files(root, folder))
        if not files:
            continue  # a module still to come has nothing to check
        used = {}  # link target -> first "file:line" that needs it
        for rel in files:
            for line, quoted, header in includes(root, rel):
                where = f"{rel}:{line}"
                if quoted:
                    other = module_of(header) if header.startswith("platform/") else None
                    if header.startswith("platform/") and other is None:
                        errors.append(f"{where}: {header} is in no platform module of CMakeLists.txt")
                    elif other and other != name:
                        used.setdefault(other, where)
                        if other not in links:
                            errors.append(f"{where}: {name} includes {other} (\"{header}\") but does not link it "
                                          f"(CMakeLists.txt:{cmake_line})")
                else:
                    for target, matches in LIBRARIES.items():
                        if matches(header):
                            used.setdefault(target, where)
                            if target not in links:
                                errors.append(f"{where}: {name} includes <{header}> but does not link {target} "
                                              f"(CMakeLists.txt:{cmake_line})")
        for link in links:
            known = link in platform or link in LIBRARIES
            if known and link not in used:
                errors.append(f"CMakeLists.txt:{cmake_line}: {name} links {link}, which none of its files include")

    graph = {name: [l for l in modules[name][1] if l in platform] for name in platform}
    cycle = find_cycle(graph)
    if cycle:
        errors.append(f"CMakeLists.txt:{modules[cycle[0]][2]}: the platform modules link in a cycle: "
                      + " -> ".join(cycle))

    # The layers above platform link down only.
    for name in ("game", "frontend"):
        if name not in modules:
            continue
        folder, links, cmake_line = modules[name]
        for link in links:
            if link in modules and link not in platform and link != "platform":
                errors.append(f"CMakeLists.txt:{cmake_line}: {name} must not link {link}")
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args(argv)
    errors = check(os.path.abspath(args.root))
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"check_includes: {len(errors)} forbidden edge(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
