"""The level controller with its per-level texts and start poses, the ridden horse with its rider,
the rivals of the race levels and the other horses."""

import math

from horse_scene.common import *  # noqa: F401,F403
from horse_scene.world import ARENA, ARENA_START_Z, TRAIL, lake_point, lake_tangent, oval, oval_tangent

OBJECTIVES = [
    "Follow the markers and learn to ride.",
    "Choose your horse and give it a name.",
    "Whistle your horse over and stroke it.",
    "Find the map and ride the loop to the gate.",
    "Collect all 10 checkpoints around the lake.",
    "Race your rival round the track and win.",
    "Emergency! Gallop back to the farm.",
    "Ride the forest trail and jump every hurdle.",
    "Your horse is hungry: feed it well.",
    "Show off your riding in front of the crowd.",
    "Collect the checkpoints before the crowd.",
    "Ride the show course through every ring.",
    "Race your rivals to the ramp and jump first.",
    "Win the rematch against your rival.",
    "Collect all 16 checkpoints round the farm.",
    "Your horse is restless: calm it down.",
    "Stroke your horse until it is happy.",
    "Hold on tight: the race starts on its own!",
    "Emergency! Ride to the ranger's hut.",
    "Whistle your horse home and cuddle it.",
]

# Start poses of the horse, one per level: (x, z, heading in degrees).
TH0 = 4.0  # where level 5 starts on the lake's ring track, well clear of the last ring behind it
_l5 = lake_point(TH0)
_l5_yaw = yaw_of(*lake_tangent(TH0))
_race = oval(0.0)
_race_yaw = yaw_of(*oval_tangent(0.0))
POSES = [
    (0, 2, 0),                   # 1 tutorial lane
    (-4, -6, 90),                # 2 the yard (horse choice)
    (2, -12, 90),                # 3 by the paddock gate
    (-6, 10, 60),                # 4 the yard
    (_l5[0], _l5[1], _l5_yaw),   # 5 lake ring track
    (_race[0] + 2.5, _race[1], _race_yaw),    # 6 race start
    (40, 120, 225),              # 7 the far meadow, heading home
    (TRAIL[0][0], TRAIL[0][1], 0),            # 8 forest trail start
    (-14, -6, 270),              # 9 by the barn
    (ARENA[0], ARENA_START_Z, 0),             # 10 the arena in the track's infield
    (ARENA[0], ARENA_START_Z, 0),             # 11
    (ARENA[0], ARENA_START_Z, 0),             # 12
    (_race[0] + 2.5, _race[1], _race_yaw),    # 13
    (_race[0] + 2.5, _race[1], _race_yaw),    # 14
    (4, 16, 0),                  # 15 the farm loop
    (24, -14, 90),               # 16 the paddock
    (24, -14, 90),               # 17
    (_race[0] + 2.5, _race[1], _race_yaw),    # 18
    (TRAIL[0][0], TRAIL[0][1], 0),            # 19 the forest trail, riding in for help
    (2, -12, 90),                # 20 by the paddock gate
]


COATS = [[0.52, 0.33, 0.2, 1], [0.2, 0.16, 0.14, 1], [0.85, 0.82, 0.76, 1], [0.66, 0.48, 0.3, 1],
         [0.45, 0.44, 0.46, 1]]
# The coats of the shop's horses, horse 1 first, as the menu's paddock shows them.
SHOP_COATS = [[0.52, 0.33, 0.2, 1], [0.9, 0.88, 0.84, 1], [0.12, 0.11, 0.11, 1], [0.74, 0.38, 0.16, 1],
              [0.8, 0.68, 0.46, 1], [0.56, 0.57, 0.6, 1], [0.95, 0.78, 0.42, 1], [0.33, 0.17, 0.11, 1]]


def path_refs():
    return [ref(f"/World/RaceTrack/Path/P{i}") for i in range(1, 13)]


def make_horse():
    # Capsule 1.8 m tall; the trigger volume reaches a little ahead of it, from the knees to the
    # withers, so the horse touches a hurdle before the capsule is stopped by it. Kept short so a
    # jump at a canter clears a hurdle with a fair margin for the timing.
    comps = [
        {"class": "Rigidbody", "isCharacter": True, "mass": 450},
        {"class": "CapsuleCollider", "radius": 0.55, "height": 1.8, "center": [0, 0.9, 0]},
        {"class": "AnimalController", "cameraReference": ref("/Main Camera"), "jumpSpeed": 8.0},
        # steers on every level; the rider's own input joins on levels with a rider
        {"class": "AnimalInput", "controller": ref(".")},
        {"class": "PlayerHandlerScript", "Handler": ref("/GameManager"),
         "cashText": [ref("/Canvas/HUD/CashBox/Cash"), ref("/Canvas/CompleteDialog/Panel/Cash")],
         "BlackImg": ref("/Canvas/BlackImg")},
    ]
    kids = [
        obj("AIDriver", [{"class": "AIDriver", "controller": ref(".."), "path": path_refs(), "speedSet": 4}],
            active=False),
        # the coat of the horse chosen in the shop
        obj("Body", [{"class": "SkinnedMesh", "mesh": "horse", "color": COATS[0], "castShadow": True},
                     {"class": "TextureChangeScript", "mat": SHOP_COATS}]),
        obj("JumpBody", [{"class": "SkinnedMesh", "mesh": "horse", "color": COATS[0], "castShadow": True},
                         {"class": "Animator"}, {"class": "TextureChangeScript", "mat": SHOP_COATS}], active=False),
        obj("Tack", None, [
            # both fitted to the horse's back in its own space
            obj("Saddle", [mesh("saddle", [0.36, 0.2, 0.12, 1])]),
            obj("Blanket", [mesh("saddlecloth", [0.16, 0.36, 0.72, 1])]),
        ], active=False),
        obj("Seat", None, position=[0, 1.52, 0.05]),
        obj("Rider", [mesh("rider", WHITE, shadow=True), {"class": "AnimalInput", "controller": ref(".."), "enabled": False}],
            position=[0, 1.52, 0.05], active=False),
        obj("CameraTarget", None, position=[0, 1.7, 0.8]),
        obj("InternalCameras", None, [
            obj("HeadCam", [{"class": "Camera", "fieldOfView": 65, "nearClip": 0.1, "farClip": 500}],
                position=[0, 2.45, 1.2], rotation=[8, 0, 0], active=False),
        ]),
        # the trigger volume that meets checkpoints, zones and hurdles; it is the horse too, so an
        # animal it reaches first (before the capsule, which then goes unreported) is hit
        obj("Sensor", [box_collider((1.0, 1.2, 1.6), trigger=True)], tag="Player", position=[0, 1.05, 0.2]),
    ]
    x, z, yaw = POSES[0]
    return obj("Horse", comps, kids, tag="Player", position=v3(x, 0, z), rotation=[0, R(yaw), 0])


def rival(name, coat, silks, pos, yaw):
    # Hidden until a race level puts it on its course (a RaceLine of the level's content); its
    # finish watcher fails the level when it reaches the completion point first.
    return obj(name, [
        {"class": "Rigidbody", "isCharacter": True, "mass": 450},
        {"class": "CapsuleCollider", "radius": 0.55, "height": 1.8, "center": [0, 0.9, 0]},
        {"class": "AnimalController", "speedSets": [2.4, 6.2, 9.0, 11.8]},
        {"class": "EnemyEndingScript", "Handler": ref("/GameManager")},
    ], [
        obj("Driver", [{"class": "AIDriver", "controller": ref(".."), "path": path_refs(), "speedSet": 3}], active=False),
        obj("Body", [{"class": "SkinnedMesh", "mesh": "horse", "color": coat, "castShadow": True}]),
        obj("Jockey", [mesh("rider", silks)], position=[0, 1.52, 0.05]),
    ], tag="Enemy", position=v3(pos[0], 0, pos[1]), rotation=[0, R(yaw), 0], active=False)


def make_rivals():
    sx, sz = oval(0.0)
    yaw = _race_yaw
    kids = [rival("Rival", COATS[1], [0.9, 0.3, 0.3, 1], (sx - 2.5, sz), yaw)]
    for i, dx in enumerate([-4.5, 4.5, 0.0]):
        kids.append(rival(f"Rival{i + 2}", COATS[(i + 2) % len(COATS)], [[0.3, 0.5, 0.9, 1], [0.95, 0.8, 0.25, 1], [0.3, 0.75, 0.4, 1]][i],
                          (sx + dx, sz - 5), yaw))
    return obj("Rivals", None, kids)


def standing_horse(name, coat, pos, yaw, extra=None):
    comps = [{"class": "SkinnedMesh", "mesh": "horse", "color": coat, "castShadow": True}]
    if extra:
        comps += extra
    return obj(name, comps, position=v3(pos[0], 0, pos[1]), rotation=[0, yaw, 0])


def make_game_manager():
    poses = []
    for (x, z, yaw) in POSES:
        poses.append({"position": v3(x, 0, z), "rotation": [0, R(yaw % 360), 0]})
    handler = {
        "class": "GameplayHandlerScript",
        "cam": ref("/Main Camera"),
        "CMCamera": ref("/Main Camera"),
        "MainCamera": ref("/Main Camera"),
        "HorseInternalCameras": ref("/Horse/InternalCameras"),
        "LevelsObject": ref("/Levels"),
        "ObjectiveDialog": ref("/Canvas/ObjectiveDialog"),
        "PauseDialog": ref("/Canvas/PauseDialog"),
        "CompleteDialog": ref("/Canvas/CompleteDialog"),
        "FailDialog": ref("/Canvas/FailDialog"),
        "RaceDialoge": ref("/Canvas/RaceDialoge"),
        "CheckpointDialoge": ref("/Canvas/CheckpointDialoge"),
        "EmergencyDialog": ref("/Canvas/EmergencyDialog"),
        "Tutorial": ref("/Canvas/Tutorial"),
        "cashText": [ref("/Canvas/HUD/CashBox/Cash"), ref("/Canvas/CompleteDialog/Panel/Cash")],
        "ObjectiveText": ref("/Canvas/ObjectiveDialog/Panel/ObjectiveText"),
        "Objectives": OBJECTIVES,
        "CompleteSound": ref("Sounds/CompleteSound"),
        "FailSound": ref("Sounds/FailSound"),
        "CoinSound": ref("Sounds/CoinSound"),
        "GPSound": ref("Sounds/GPSound"),
        "ScaredHorse": ref("Sounds/ScaredHorse"),
        "CrowdCheering": ref("Sounds/CrowdCheering"),
        "MainHorse": ref("/Horse"),
        "HorseItems": [ref("/Horse/Tack")],
        "Player": ref("/Horse"),
        "PlayerPos": poses,
        "Rider": ref("/Horse/Rider"),
        # the rider always mounts at the saddle, whichever level
        "RiderPos": [ref("/Horse/Seat")] * 10,
        "HorseSelectionHandler": ref("/HorseSelectionHandler"),
        "HorseSelection": ref("/HorseSelection"),
        "HorseSelectionCanvas": ref("/Canvas/HorseSelectionCanvas"),
        "HorseName": ref("/Canvas/HUD/Vitals/HorseName"),
        "HorseNameDialog": ref("/Canvas/HorseNameDialog"),
        "Opponent": ref("/Rivals/Rival"),
        "Opponents": [ref("/Rivals/Rival2"), ref("/Rivals/Rival3"), ref("/Rivals/Rival4")],
        "WhistleHorse": ref("/WhistleHorse"),
        "GameplayCanvas": ref("/Canvas"),
        "GameplayButtons": ref("/Canvas/GameplayButtons"),
        "btns": ref("/Canvas/GameplayButtons/btns"),
        "HealthText": ref("/Canvas/HUD/Vitals/Health/Track/Value"),
        "StaminaText": ref("/Canvas/HUD/Vitals/Stamina/Track/Value"),
        "ExpereienceText": ref("/Canvas/HUD/Vitals/Experience/Track/Value"),
        "HealthBar": ref("/Canvas/HUD/Vitals/Health/Track/Fill"),
        "StaminaBar": ref("/Canvas/HUD/Vitals/Stamina/Track/Fill"),
        "ExpereinceBar": ref("/Canvas/HUD/Vitals/Experience/Track/Fill"),
        "SpeedHighlight": ref("/Canvas/GameplayButtons/SpeedHighlight"),
        "Horsefeeding": ref("/Horsefeeding"),
        "WhistleBtn": ref("/Canvas/WhistleBtn"),
        "DoubleRewardBtn": ref("/Canvas/CompleteDialog/Panel/DoubleRewardBtn"),
        "DamageEffect": ref("/Canvas/DamageEffect"),
        "HorseRelaxButton": ref("/Canvas/HorseRelaxButton"),
        "RampPosition": {"position": v3(oval(0.5)[0], 0, oval(0.5)[1] - 8), "rotation": [0, 180, 0]},
        "HandAnimImage": ref("/Canvas/HandAnimImage"),
        "RaceStartAnimation": ref("/Canvas/RaceStartAnimation"),
    }
    sounds = obj("Sounds", None, [
        obj("CompleteSound", [{"class": "AudioSource", "clip": "complete"}]),
        obj("FailSound", [{"class": "AudioSource", "clip": "fail"}]),
        obj("CoinSound", [{"class": "AudioSource", "clip": "coin", "volume": 0.9}]),
        obj("GPSound", [{"class": "AudioSource", "clip": "game_music", "loop": True, "playOnAwake": True, "volume": 0.45}]),
        obj("ScaredHorse", [{"class": "AudioSource", "clip": "scared"}]),
        obj("CrowdCheering", [{"class": "AudioSource", "clip": "crowd", "loop": True, "volume": 0.7}]),
    ])
    guide = {
        "class": "RideGuide", "Handler": ref("/GameManager"),
        "ProgressBox": ref("/Canvas/HUD/Progress"), "ProgressText": ref("/Canvas/HUD/Progress/Count"),
        "Pointer": ref("/Canvas/HUD/Pointer"), "PointerArrow": ref("/Canvas/HUD/Pointer/Arrow"),
        "PointerDistance": ref("/Canvas/HUD/Pointer/Distance"), "Beacon": ref("/GuideBeacon"),
        "Map": ref("/Canvas/HUD/Map"), "RouteDots": ref("/Canvas/HUD/Map/Route"),
        "MarkerDots": ref("/Canvas/HUD/Map/Markers"), "GoalDot": ref("/Canvas/HUD/Map/Goal"),
        "NextDot": ref("/Canvas/HUD/Map/Next"), "mapRange": 110, "mapRadius": 140,
    }
    rating = {
        "class": "RideRating", "Handler": ref("/GameManager"),
        "Stars": [ref("/Canvas/CompleteDialog/Panel/StarL"), ref("/Canvas/CompleteDialog/Panel/StarM"),
                  ref("/Canvas/CompleteDialog/Panel/StarR")],
        "Caption": ref("/Canvas/CompleteDialog/Panel/StarsCaption"),
    }
    standing = {
        "class": "RaceStanding", "Handler": ref("/GameManager"),
        "Box": ref("/Canvas/HUD/Race"), "PositionText": ref("/Canvas/HUD/Race/Position"),
        "LapBox": ref("/Canvas/HUD/Race/Lap"), "LapText": ref("/Canvas/HUD/Race/Lap/Text"),
    }
    return obj("GameManager", [handler, guide, rating, standing], [sounds])


def make_beacon():
    # The marker over the next checkpoint or goal: a golden arrow pointing down and a glowing ball.
    return obj("GuideBeacon", None, [
        obj("Arrow", [mesh("cone", [1.0, 0.78, 0.16, 1])], position=[0, 5.6, 0], rotation=[180, 0, 0], scale=[1.1, 1.4, 1.1]),
        obj("Ball", [mesh("sphere", [1.0, 0.9, 0.45, 1])], position=[0, 7.0, 0], scale=[0.8, 0.8, 0.8]),
    ], active=False)
