#!/usr/bin/env python3
"""The include checker on small trees: a sound one passes, each forbidden edge is named by file
and line."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_includes.py")

# A small sound tree: core at the bottom, time above it, a game and a front end on top.
CMAKE = """\
hb_module(platform_core   platform/core   PkgConfig::FMT)
hb_module(platform_time   platform/time   platform_core)
hb_module(platform_later  platform/later  platform_core)
hb_module(game game platform)
hb_module(frontend frontend platform PkgConfig::SDL2)
"""
FILES = {
    "platform/core/log.h": "#pragma once\n#include <fmt/core.h>\n",
    "platform/time/clock.cpp": '#include "platform/core/log.h"\n',
    "game/rules.cpp": '#include "platform/time/clock.h"\n',
    "frontend/window.cpp": '#include <SDL.h>\n#include "platform/core/log.h"\n',
    "app/main.cpp": '#include "game/rules.h"\n#include "frontend/window.h"\n#include "tools/render_demo/boxes.h"\n',
}


def run(cmake=CMAKE, **changes):
    """Runs the checker on the sound tree with some files changed; returns (code, stderr)."""
    files = dict(FILES)
    files.update({path.replace("__", "/").replace("_dot_", "."): text for path, text in changes.items()})
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "CMakeLists.txt"), "w") as f:
            f.write(cmake)
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECKER, "--root", root], capture_output=True, text=True)
        return p.returncode, p.stderr


class CheckIncludes(unittest.TestCase):
    def test_a_sound_tree_passes(self):
        self.assertEqual(run(), (0, ""))

    def test_an_include_that_crosses_a_layer_is_named_by_file_and_line(self):
        cases = [
            ("platform__core__object_dot_cpp", '#include "platform/core/log.h"\n#include "game/rules.h"\n',
             'platform/core/object.cpp:2: platform must not include game (#include "game/rules.h")'),
            ("platform__time__clock_dot_cpp", '#include "frontend/window.h"\n',
             "platform/time/clock.cpp:1: platform must not include frontend"),
            ("platform__time__clock_dot_cpp", '#include "app/main.h"\n', "platform/time/clock.cpp:1: platform must not include app"),
            ("game__rules_dot_cpp", '\n#include "frontend/window.h"\n', "game/rules.cpp:2: game must not include frontend"),
            ("game__rules_dot_cpp", '#include "app/game_app.h"\n', "game/rules.cpp:1: game must not include app"),
            ("frontend__window_dot_cpp", '#include "game/rules.h"\n', "frontend/window.cpp:1: frontend must not include game"),
            ("frontend__window_dot_cpp", '#include "app/main.h"\n', "frontend/window.cpp:1: frontend must not include app"),
            ("game__rules_dot_cpp", "#include <SDL.h>\n", "game/rules.cpp:1: game must not include <SDL.h>"),
            ("frontend__window_dot_cpp", '#include "tools/render_demo/boxes.h"\n', "frontend/window.cpp:1: frontend must not include tools"),
        ]
        for path, text, message in cases:
            with self.subTest(message):
                code, err = run(**{path: text})
                self.assertEqual(code, 1)
                self.assertIn(message, err)

    def test_the_platform_modules_include_exactly_what_they_link(self):
        cases = [
            # core includes time, which it does not link (and time links core: no cycle is made
            # in CMake, but the include goes up the order).
            ({"platform__core__object_dot_cpp": '#include "platform/time/clock.h"\n'}, CMAKE,
             'platform/core/object.cpp:1: platform_core includes platform_time ("platform/time/clock.h") but does not link it '
             "(CMakeLists.txt:1)"),
            # time links core but nothing in it includes core.
            ({"platform__time__clock_dot_cpp": "int x;\n"}, CMAKE,
             "CMakeLists.txt:2: platform_time links platform_core, which none of its files include"),
            # an outside library used without its link
            ({"platform__time__clock_dot_cpp": '#include "platform/core/log.h"\n#include <sqlite3.h>\n'}, CMAKE,
             "platform/time/clock.cpp:2: platform_time includes <sqlite3.h> but does not link PkgConfig::SQLITE3"),
            # a folder CMake does not know
            ({"platform__stray__x_dot_cpp": "", "platform__time__clock_dot_cpp": '#include "platform/core/log.h"\n#include "platform/stray/x.h"\n'},
             CMAKE, "platform/time/clock.cpp:2: platform/stray/x.h is in no platform module of CMakeLists.txt"),
        ]
        for changes, cmake, message in cases:
            with self.subTest(message):
                code, err = run(cmake, **changes)
                self.assertEqual(code, 1)
                self.assertIn(message, err)

    def test_links_between_platform_modules_must_not_form_a_cycle(self):
        cmake = CMAKE.replace("hb_module(platform_core   platform/core   PkgConfig::FMT)",
                              "hb_module(platform_core   platform/core   PkgConfig::FMT platform_time)")
        code, err = run(cmake, platform__core__object_dot_cpp='#include "platform/time/clock.h"\n')
        self.assertEqual(code, 1)
        self.assertIn("the platform modules link in a cycle: platform_core -> platform_time -> platform_core", err)

    def test_a_module_written_over_several_lines_is_read_whole(self):
        cmake = CMAKE.replace("hb_module(platform_time   platform/time   platform_core)",
                              "hb_module(platform_time platform/time\n  platform_core  # the bottom\n  PkgConfig::SQLITE3)")
        code, err = run(cmake)
        self.assertEqual(code, 1)
        self.assertIn("platform_time links PkgConfig::SQLITE3, which none of its files include", err)

    def test_game_and_frontend_link_down_only(self):
        code, err = run(CMAKE.replace("hb_module(game game platform)", "hb_module(game game platform frontend)"))
        self.assertEqual(code, 1)
        self.assertIn("CMakeLists.txt:4: game must not link frontend", err)


if __name__ == "__main__":
    unittest.main()
