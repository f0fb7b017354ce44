#!/usr/bin/env python3
"""Writes the shared parts of the gameplay scene "Horse Scene": assets/scenes/horse_scene.json (the
world, the horse, the rivals, the level controller and the canvas) and the prefabs it shares,
assets/scenes/gameplay_prefabs.json.

Each level's own content lives in assets/levels/levelNN.json, hand-edited data that the scene
imports; this script does not write those. Run it after changing the shared layout:

    python3 tools/make_horse_scene.py

The output is deterministic, so an unchanged script writes the same files (the test script
checks that the committed files are up to date).

Modules (tools/horse_scene/): common (building blocks), prefabs, world, actors (controller,
horse, rivals), care (horse-care sets), choice (level 2's horse choice, from the menu's shop),
canvas, writer.

Layout the level controller and the horse's trigger handler rely on (children counted from 0):
  /Levels                 20 level objects, level 1 first (prefabs "Level1".."Level20" of the
                          level files); each has at least 5 children: 0 intro (a camera over the
                          start), 1 interactive content, 2 second stage, 3 extra, 4 ramp finale
  /Horse                  the ridden horse: #0 AI driver, #1 body, #2 jump-stop body,
                          #6 camera target (the root of its own hierarchy)
  /Canvas/Tutorial        #2 jump button, #3 run and power buttons, #4 the tutorial text box
  /Canvas/GameplayButtons/btns   #0 jump, #1 run
"""

import os
import sys

sys.dont_write_bytecode = True  # keep the tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from horse_scene.actors import POSES, make_beacon, make_game_manager, make_horse, make_rivals  # noqa: E402
from horse_scene.canvas import make_canvas  # noqa: E402
from horse_scene.care import make_care_objects  # noqa: E402
from horse_scene.choice import make_choice_objects  # noqa: E402
from horse_scene.common import LEVEL_COUNT, SCENES, mesh, obj, ref, v3  # noqa: E402
from horse_scene.prefabs import PREFABS  # noqa: E402
from horse_scene.world import make_world  # noqa: E402
from horse_scene.writer import check, write  # noqa: E402

# What this script writes; everything else under assets/ is hand data.
OUTPUTS = ["assets/scenes/gameplay_prefabs.json", "assets/scenes/horse_scene.json"]


def level_file(n):
    return f"level{n:02d}.json"


def make_scene():
    x, z, yaw = POSES[0]
    objects = [
        make_game_manager(),
        # the daily quests count the ride's distance and are told of its kills
        obj("Quests", [{"class": "DailyQuestScript"}]),
        # the screenshot key, and F2 for the developer's fly camera
        obj("DevTools", [{"class": "ScreenShotScript"}, {"class": "FlyCameraSwitch", "flyCamera": ref("/DevCamera")}]),
        obj("DevCamera", [
            {"class": "Camera", "isMain": True, "fieldOfView": 60, "nearClip": 0.3, "farClip": 650},
            {"class": "CameraMove"},
        ], active=False, position=v3(x, 6, z - 10)),
        obj("Main Camera", [
            {"class": "Camera", "isMain": True, "fieldOfView": 60, "nearClip": 0.3, "farClip": 650},
            {"class": "OrbitCameraRig", "Follow": ref("/Horse/CameraTarget"), "LookAt": ref("/Horse/CameraTarget"),
             "distance": 7.5, "height": 2.6, "horizontalAngle": yaw},
        ], position=v3(x, 4.3, z - 7.5)),
        obj("Sun", [{"class": "Light", "intensity": 1.05, "color": [1, 0.96, 0.88, 1], "ambient": [0.45, 0.5, 0.58, 1]}],
            rotation=[52, -35, 0]),
        obj("Environment", [{"class": "Environment", "skyTop": [0.3, 0.54, 0.88, 1], "skyHorizon": [0.8, 0.88, 0.96, 1],
                             "fogColor": [0.76, 0.85, 0.93, 1], "fogStart": 90, "fogEnd": 380}]),
        make_world(),
        obj("Levels", None, [{"prefab": f"Level{n}"} for n in range(1, LEVEL_COUNT + 1)]),
        make_horse(),
        make_rivals(),
        make_beacon(),
        *make_choice_objects(),
        *make_care_objects(),
        make_canvas(),
    ]
    imports = ["ui_prefabs.json", "gameplay_prefabs.json"] + [f"../levels/{level_file(n)}" for n in range(1, LEVEL_COUNT + 1)]
    return {"imports": imports, "objects": objects}


def main():
    if sys.argv[1:] == ["--outputs"]:
        print("\n".join(OUTPUTS))
        return
    scene = make_scene()
    check(scene)
    write(os.path.join(SCENES, "gameplay_prefabs.json"), {"prefabs": PREFABS})
    write(os.path.join(SCENES, "horse_scene.json"), scene)


if __name__ == "__main__":
    main()
