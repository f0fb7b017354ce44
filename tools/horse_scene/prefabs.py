"""Prefabs shared by the gameplay scene and the level files (assets/scenes/gameplay_prefabs.json)."""

from horse_scene.common import *  # noqa: F401,F403

PREFABS = {
    # ---- UI ----
    "Shade": {"components": [fill_rect(), image([0.02, 0.04, 0.08, 0.62], "Rect")]},
    "DialogPanel": {
        "components": [rect(size=(1240, 720)), image(PANEL, radius=44)],
        "children": [
            {"name": "Header", "components": [
                {"class": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, 0], "sizeDelta": [0, 150]},
                image(ORANGE, radius=44, raycast=False)]},
            {"name": "Title", "components": [
                {"class": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                 "anchoredPosition": [0, -12], "sizeDelta": [-80, 126]},
                text("", 78, WHITE, True)]},
        ],
    },
    "PillButton": {
        "components": [rect(size=(340, 120)), image(ORANGE, radius=60), {"class": "Button"}],
        "children": [
            {"name": "Icon", "components": [
                {"class": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [60, 0],
                 "sizeDelta": [72, 72]},
                image(WHITE, "Icon", sprite="star", raycast=False)]},
            {"name": "Label", "components": [fill_rect(), text("OK", 48, WHITE, True)]},
        ],
    },
    "RoundButton": {
        "components": [rect(size=(200, 200)), image(ORANGE, "Circle"), {"class": "Button"}],
        "children": [
            {"name": "Ring", "components": [fill_rect(-14), image([1, 1, 1, 0.22], "Circle", raycast=False)]},
            {"name": "Disc", "components": [fill_rect(0), image([1, 1, 1, 0.0], "Circle", raycast=False)]},
            {"name": "Icon", "components": [
                {"class": "RectTransform", "anchorMin": [0.2, 0.26], "anchorMax": [0.8, 0.86], "sizeDelta": [0, 0]},
                image(WHITE, "Icon", sprite="star", raycast=False)]},
            {"name": "Caption", "components": [
                {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.3], "anchoredPosition": [0, 8],
                 "sizeDelta": [0, 0]},
                text("", 36, WHITE, True)]},
        ],
    },
    # A labelled bar of the HUD: icon, dark track, coloured fill (the fill amount shows the
    # value) and the value text over it.
    "HudBar": {
        "components": [rect(size=(510, 52))],
        "children": [
            {"name": "Icon", "components": [
                {"class": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "anchoredPosition": [26, 0],
                 "sizeDelta": [52, 52]},
                image(WHITE, "Icon", sprite="heart", raycast=False)]},
            {"name": "Track", "components": [
                {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "anchoredPosition": [34, 0],
                 "sizeDelta": [-68, 0]},
                image([0, 0, 0, 0.55], radius=26, raycast=False)],
             "children": [
                {"name": "Fill", "components": [fill_rect(10),
                    image(GREEN, radius=21, raycast=False, fill="Horizontal", amount=1)]},
                {"name": "Value", "components": [fill_rect(), text("", 36, WHITE, True)]},
            ]},
        ],
    },
    # ---- world ----
    # A tree with a solid trunk; its scale grows the trunk with the crown.
    # The trunk stops a horse; the crown only keeps the camera out (a horse rides under it).
    "Tree": {"layer": L_TREES, "components": [
        mesh("tree", WHITE, shadow=True), box_collider((0.4, 2.6, 0.4), (0, 1.3, 0)),
        {**box_collider((2.1, 1.4, 2.1), (0, 1.6, 0)), "sightOnly": True},
        {"class": "CapsuleCollider", "radius": 0.85, "height": 2.5, "center": [0, 2.65, 0], "sightOnly": True}]},
    "Fence": {"layer": L_FENCES, "components": [mesh("fence", WHITE)]},
    "Rail": {"layer": L_FENCES, "scale": [2, 1, 1], "components": [mesh("fence", [0.95, 0.95, 0.95, 1])]},
    "Rock": {"layer": L_ROCKS, "components": [mesh("sphere", [0.55, 0.55, 0.57, 1], "noise")]},
    "Bush": {"layer": L_ROCKS, "components": [mesh("sphere", [0.22, 0.5, 0.2, 1], "grass")]},
    "Flower": {"layer": L_DETAIL, "scale": [0.28, 0.28, 0.28], "components": [mesh("sphere", [1, 0.85, 0.2, 1])]},
    "Tuft": {"layer": L_DETAIL, "scale": [0.35, 0.6, 0.35], "components": [mesh("cone", [0.3, 0.62, 0.24, 1])]},
    "Reed": {"layer": L_DETAIL, "scale": [0.08, 1.6, 0.08], "components": [mesh("cylinder", [0.45, 0.6, 0.3, 1])]},
    "RoundBale": {"layer": L_PROPS, "rotation": [0, 0, 90], "scale": [1.3, 1.1, 1.3],
                  "components": [mesh("cylinder", [0.92, 0.78, 0.4, 1], "noise")]},
    "Dirt": {"components": [mesh("plane", [0.62, 0.5, 0.36, 1], "dirt")]},
    # A hurdle: the tagged object carries the solid box the horse must jump; the model is a
    # child so the collider keeps its own size. Touched, the box stops blocking. The object's
    # origin is the approach point HURDLE_LEAD before the poles, where a horse that rides into
    # the hurdle meets it with its chest (a tester's `touch Hurdle` puts the horse there).
    "Hurdle": {
        "tag": "Hurdle",
        "components": [box_collider((2.3, 0.65, 0.3), (0, 0.325, 0.9))],
        "children": [{"name": "Model", "position": [0, 0, 0.9], "scale": [1, 0.55, 1],
                      "components": [mesh("hurdle", WHITE, shadow=True)]}],
    },
    # A checkpoint ring the horse rides through: a trigger that pays 100 cash when touched.
    "CheckpointRing": {
        "tag": "Checkpoint",
        "components": [box_collider((3.0, 3.0, 1.4), (0, 1.6, 0), trigger=True)],
        "children": [
            {"name": "Ring", "position": [0, 1.9, 0], "scale": [3.4, 3.4, 3.4], "components": [mesh("ring", GOLD)]},
            {"name": "Glow", "position": [0, 1.9, 0], "scale": [2.9, 2.9, 1], "components": [mesh("ring", [1, 0.95, 0.6, 1])]},
        ],
    },
    # A raised checkpoint, placed at the height of its ring (2.7 m): the horse stands 1.8 m tall,
    # so only a jump reaches it.
    "HighCheckpoint": {
        "tag": "Checkpoint",
        "components": [box_collider((2.6, 0.7, 1.4), trigger=True)],
        "children": [
            {"name": "Ring", "scale": [1.8, 1.8, 1.8], "components": [mesh("ring", GOLD)]},
            {"name": "Coin", "scale": [0.7, 0.12, 0.7], "components": [mesh("cylinder", GOLD)], "rotation": [90, 0, 0]},
            {"name": "Post", "position": [1.25, -1.5, 0], "scale": [0.08, 2.4, 0.08], "components": [mesh("cylinder", WHITE)]},
        ],
    },
    # A tutorial marker: a glowing pad and a floating arrow; its name ("1".."4") is the step.
    "Marker": {
        "components": [box_collider((5.0, 3.0, 1.6), (0, 1.5, 0), trigger=True)],
        "children": [
            {"name": "Pad", "position": [0, 0.02, 0], "scale": [4.2, 0.04, 4.2], "components": [mesh("cylinder", [1, 0.86, 0.2, 1])]},
            {"name": "Halo", "position": [0, 1.6, 0], "rotation": [90, 0, 0], "scale": [4.4, 4.4, 4.4], "components": [mesh("ring", [1, 0.9, 0.35, 1])]},
            {"name": "Arrow", "position": [0, 3.6, 0], "rotation": [180, 0, 0], "scale": [0.9, 1.2, 0.9], "components": [mesh("cone", [1, 0.72, 0.1, 1])]},
        ],
    },
    # A square hay bale that physics can throw about once it is no longer kinematic.
    "HayBale": {
        "scale": [1.4, 0.8, 0.9],
        "components": [mesh("box", [0.93, 0.8, 0.42, 1], "noise", shadow=True),
                       box_collider((1, 1, 1)), {"class": "Rigidbody", "isKinematic": True, "mass": 25}],
    },
    "Crowd": {"layer": L_PROPS, "scale": [0.5, 0.9, 0.4], "components": [mesh("box", [0.8, 0.3, 0.3, 1])]},
}


# ---- wild animals ----
# One prefab per kind. The game finds the health bar by position: child 3 of the animal (child 1
# for an ibex), the fill image on child 0 of its child 0. A herd in a level file is an object whose
# child 1 is the patrol group ("PatrolPoint" children) and whose other children are animals.
# Each kind's dot on the minimap: the dangerous ones (bear, moose) in strong red and magenta,
# the grazing and small kinds in calmer colours of their own.
MARKER_COLORS = {
    "Rabbit": (0.8, 0.7, 0.48, 1),
    "Fox": (0.95, 0.62, 0.32, 1),
    "Deer": (0.56, 0.8, 0.46, 1),
    "Ibex": (0.56, 0.72, 0.92, 1),
    "Sheep": (0.96, 0.96, 0.96, 1),
    "Bear": (0.92, 0.06, 0.06, 1),
    "Moose": (0.86, 0.08, 0.78, 1),
    "Pig": (0.98, 0.68, 0.76, 1),
}


def animal(kind, mesh_name, size, speed, radius, stride, model_scale=1.0):
    w, h, l = size
    bar = {"name": "HealthBar", "position": [0, R(h + 0.45), 0], "children": [
        {"name": "Frame", "layer": L_PROPS, "scale": [0.9, 0.13, 0.03],
         "components": [mesh("box", [0.1, 0.1, 0.1, 1]), {"class": "Image", "raycastTarget": False}],
         "children": [
             {"name": "Fill", "layer": L_PROPS, "scale": [0.94, 0.7, 1.0],
              "components": [mesh("box", [0.9, 0.2, 0.16, 1]),
                             {"class": "Image", "fillMethod": "Horizontal", "raycastTarget": False}]}]}]}
    model = {"name": "Model", "scale": [model_scale] * 3,
             "components": [{"class": "SkinnedMesh", "mesh": mesh_name, "castShadow": True, "strideScale": stride}]}
    parts = [model, bar] if kind == "Ibex" else [model, {"name": "Head", "position": [0, R(h), R(l * 0.45)]},
                                                 {"name": "Tail", "position": [0, R(h * 0.8), R(-l * 0.45)]}, bar]
    return {
        "components": [
            # set-up finds the controller itself; the reference names it for the scene check
            {"class": "EnemyScript", "AnimalTyp": kind, "Handler": ref("/GameManager")},
            {"class": "Animator"},
            # the animal turns itself towards what it heads for or fights
            {"class": "NavMeshAgent", "speed": speed, "acceleration": 8.0, "stoppingDistance": 0.4,
             "radius": radius, "height": R(h), "updateRotation": False},
            box_collider((w, h - 0.1, l), (0, h / 2 + 0.05, 0), trigger=True),
            {"class": "MinimapMarker", "color": list(MARKER_COLORS[kind])},
        ],
        "children": parts,
    }


PREFABS.update({
    "Rabbit": animal("Rabbit", "rabbit", (0.6, 0.7, 0.9), 4.5, 0.3, 3.2, model_scale=1.6),
    "Fox": animal("Fox", "fox", (0.5, 0.8, 1.4), 4.5, 0.35, 2.2, model_scale=1.2),
    "Deer": animal("Deer", "deer", (0.6, 1.6, 1.5), 5.0, 0.5, 1.3),
    "Ibex": animal("Ibex", "ibex", (0.6, 1.3, 1.3), 3.5, 0.45, 1.5),
    "Sheep": animal("Sheep", "sheep", (0.8, 0.95, 1.2), 1.6, 0.45, 1.8),
    "Bear": animal("Bear", "bear", (0.9, 1.3, 2.0), 5.5, 0.6, 1.4),
    "Moose": animal("Moose", "moose", (0.8, 2.3, 2.3), 3.0, 0.6, 1.0),
    "Pig": animal("Pig", "pig", (0.7, 0.8, 1.3), 2.2, 0.4, 1.8),
    # A patrol point of a herd; set-up hides its marker, so it only shows while editing.
    "PatrolPoint": {"components": [mesh("cylinder", [1, 0.4, 0.1, 1])], "scale": [0.3, 0.05, 0.3]},
})
