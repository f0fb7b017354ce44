#!/usr/bin/env python3
"""Writes the gameplay scene "Horse Scene": assets/scenes/horse_scene.json and the prefabs it
shares, assets/scenes/gameplay_prefabs.json.

The JSON files are what the game loads; this script only keeps the many placed pieces (trees,
fences, rings, hurdles, twenty level objects) consistent. Run it after changing the layout:

    python3 tools/make_horse_scene.py

The output is deterministic (a fixed random seed), so an unchanged script writes the same files.

Layout the level controller and the horse's trigger handler rely on (children counted from 0):
  /Levels                 20 level objects, level 1 first; each has at least 5 children:
                          0 intro (a camera over the start), 1 interactive content,
                          2 second stage, 3 extra, 4 ramp finale
  /Levels/Level1/#1       tutorial content: #0 start, #1 jumps, #2 speed, #3 finale whose #0
                          holds the hay bales (kinematic bodies until the power button)
  /Horse                  the ridden horse: #0 AI driver, #1 body, #2 jump-stop body,
                          #6 camera target (the root of its own hierarchy)
  /Canvas/Tutorial        #2 jump button, #3 run and power buttons, #4 the tutorial text box
  /Canvas/GameplayButtons/btns   #0 jump, #1 run
"""

import json
import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "assets", "scenes")

rng = random.Random(20240611)

# ---- layers (the level controller gives them culling distances) ------------------------------
L_PROPS = 6      # small props: buckets, hay, crowd           50 m
L_TREES = 7      # trees                                       300 m
L_BUILDINGS = 8  # barn, house, silo, stands, jetty            300 m
L_FENCES = 9     # fences and rails                            100 m
L_ROCKS = 10     # rocks and bushes                            100 m
L_DETAIL = 11    # flowers, grass tufts, reeds                 50 m

# ---- colours ----------------------------------------------------------------------------------
WHITE = [1, 1, 1, 1]
PANEL = [0.10, 0.14, 0.21, 0.96]
PANEL_SOFT = [0.06, 0.09, 0.14, 0.72]
ORANGE = [0.97, 0.60, 0.16, 1]
GREEN = [0.27, 0.72, 0.36, 1]
BLUE = [0.20, 0.53, 0.88, 1]
RED = [0.86, 0.28, 0.26, 1]
GOLD = [1.0, 0.82, 0.22, 1]
PURPLE = [0.56, 0.38, 0.84, 1]
GREY = [0.42, 0.46, 0.54, 1]

R = lambda x: round(x, 3)

HURDLE_LEAD = 0.9  # from a hurdle's origin to its poles, along its +Z


def v3(x, y, z):
    return [R(x), R(y), R(z)]


def ref(path):
    return {"ref": path}


def call(target, cls, op, arg=None):
    b = {"target": target, "class": cls, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def hide(path):
    return call(path, "Object", "SetActive", False)


def gm(op, arg=None):
    return call("/GameManager", "GameplayHandlerScript", op, arg)


def obj(name, components=None, children=None, **kw):
    o = {"name": name}
    for k in ("tag", "layer", "active", "position", "rotation", "scale", "prefab", "set"):
        key = k
        if k in kw and kw[k] is not None:
            o[key] = kw[k]
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def yaw_of(dx, dz):
    """The yaw in degrees that turns +Z towards (dx, dz)."""
    return math.degrees(math.atan2(dx, dz))


def look_rotation(frm, to):
    """Euler angles (pitch, yaw, 0) that point a camera at `to` (pitch > 0 looks down)."""
    dx, dy, dz = to[0] - frm[0], to[1] - frm[1], to[2] - frm[2]
    yaw = math.degrees(math.atan2(dx, dz))
    pitch = math.degrees(math.atan2(-dy, math.hypot(dx, dz)))
    return [R(pitch), R(yaw), 0]


# ---- components -------------------------------------------------------------------------------

def mesh(kind, color, texture=None, tex_scale=None, shadow=False):
    c = {"class": "MeshRenderer", "mesh": kind, "color": color}
    if texture:
        c["texture"] = texture
    if tex_scale:
        c["textureScale"] = tex_scale
    if shadow:
        c["castShadow"] = True
    return c


def box_collider(size, center=(0, 0, 0), trigger=False):
    c = {"class": "BoxCollider", "size": [R(s) for s in size]}
    if any(center):
        c["center"] = [R(s) for s in center]
    if trigger:
        c["isTrigger"] = True
    return c


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    c = {"class": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot is not None:
        c["pivot"] = list(pivot)
    return c


def fill_rect(inset=0):
    return {"class": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-inset, -inset]}


def image(color, shape="Rounded", radius=None, raycast=None, sprite=None, fill=None, amount=None):
    c = {"class": "Image", "color": color, "shape": shape}
    if radius is not None:
        c["cornerRadius"] = radius
    if sprite:
        c["sprite"] = sprite
    if raycast is not None:
        c["raycastTarget"] = raycast
    if fill:
        c["fillMethod"] = fill
    if amount is not None:
        c["fillAmount"] = amount
    return c


def text(t, size=44, color=WHITE, bold=False, align=None):
    c = {"class": "Text", "text": t, "fontSize": size, "color": color}
    if bold:
        c["bold"] = True
    if align:
        c["alignment"] = align
    return c


def label(name, t, anchor=(0.5, 0.5), pos=(0, 0), size=(600, 80), font=44, color=WHITE, bold=False,
          align=None, pivot=None):
    return obj(name, [rect(anchor, pos, size, pivot), text(t, font, color, bold, align)])


def icon(name, sprite, anchor=(0.5, 0.5), pos=(0, 0), size=(80, 80), color=WHITE):
    return obj(name, [rect(anchor, pos, size), image(color, "Icon", sprite=sprite, raycast=False)])


def button(name, caption, clicks, anchor=(0.5, 0.5), pos=(0, 0), size=(340, 120), color=ORANGE,
           sprite=None, font=48, active=None):
    """A rounded text button (gameplay_prefabs.json "PillButton"), optionally with an icon."""
    s = {"RectTransform.anchorMin": list(anchor), "RectTransform.anchorMax": list(anchor),
         "RectTransform.anchoredPosition": list(pos), "RectTransform.sizeDelta": list(size),
         "Image.color": color, "Label/Text.text": caption, "Label/Text.fontSize": font,
         "Button.onClick": clicks}
    if sprite:
        s["Icon/Image.sprite"] = sprite
        s["Icon/RectTransform.sizeDelta"] = [size[1] * 0.62, size[1] * 0.62]
        s["Icon/RectTransform.anchoredPosition"] = [size[1] * 0.55, 0]
        s["Label/RectTransform.sizeDelta"] = [-size[1] * 0.9, 0]
        s["Label/RectTransform.anchoredPosition"] = [size[1] * 0.4, 0]
    else:
        s["Icon/Image.color"] = [1, 1, 1, 0]
    return obj(name, prefab="PillButton", set=s, active=active)


def round_button(name, sprite, caption, clicks, anchor=(1, 0), pos=(0, 0), diameter=200, color=ORANGE,
                 active=None):
    """A round control button (gameplay_prefabs.json "RoundButton") with an icon and a caption."""
    s = {"RectTransform.anchorMin": list(anchor), "RectTransform.anchorMax": list(anchor),
         "RectTransform.anchoredPosition": list(pos), "RectTransform.sizeDelta": [diameter, diameter],
         "Image.color": color, "Icon/Image.sprite": sprite, "Caption/Text.text": caption,
         "Button.onClick": clicks}
    return obj(name, prefab="RoundButton", set=s, active=active)


# =================================================================================================
# Prefabs shared by the gameplay scene (gameplay_prefabs.json)
# =================================================================================================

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
    "Tree": {"layer": L_TREES, "components": [mesh("tree", WHITE, shadow=True), box_collider((0.4, 2.6, 0.4), (0, 1.3, 0))]},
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


# =================================================================================================
# The world every level shares
# =================================================================================================

LAKE = (0.0, 196.0)
LAKE_R = 30.0
RING_R = 42.0

TRACK = (-118.0, 92.0)   # race track oval centre
TRACK_RX, TRACK_RZ = 34.0, 58.0

# The forest trail of level 8: a winding ride northwards through the trees.
TRAIL = [(112, -78), (112, -40), (128, -6), (128, 34), (110, 66), (110, 104)]


def seg_dist(p, a, b):
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / (dx * dx + dz * dz)))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def trail_dist(p):
    return min(seg_dist(p, TRAIL[i], TRAIL[i + 1]) for i in range(len(TRAIL) - 1))


def oval(t):
    """A point of the race track's centre line; t in 0..1 runs anticlockwise from the start."""
    a = 2 * math.pi * t
    return (TRACK[0] + TRACK_RX * math.cos(a), TRACK[1] + TRACK_RZ * math.sin(a))


def oval_tangent(t):
    a = 2 * math.pi * t
    return (-TRACK_RX * math.sin(a), TRACK_RZ * math.cos(a))


def lake_point(theta_deg, r=RING_R):
    a = math.radians(theta_deg)
    return (LAKE[0] + r * math.sin(a), LAKE[1] - r * math.cos(a))


def lake_tangent(theta_deg):
    a = math.radians(theta_deg)
    return (math.cos(a), math.sin(a))


def strip(name, a, b, width, y=0.012, color=None):
    """A dirt strip between two ground points."""
    (ax, az), (bx, bz) = a, b
    length = math.hypot(bx - ax, bz - az)
    o = obj(name, prefab="Dirt", position=v3((ax + bx) / 2, y, (az + bz) / 2),
            rotation=[0, R(yaw_of(bx - ax, bz - az)), 0], scale=v3(width, 1, length + width * 0.35))
    if color:
        o["set"] = {"MeshRenderer.color": color}
    return o


def fence_line(name, a, b, collider=True, rail=False):
    """Fence sections from a to b (2 m each), with one solid box along the whole side."""
    (ax, az), (bx, bz) = a, b
    length = math.hypot(bx - ax, bz - az)
    step = 4.0 if rail else 2.0
    n = max(1, round(length / step))
    yaw = math.degrees(math.atan2(-(bz - az), bx - ax))  # local +X along the side
    kids = []
    for i in range(n):
        t = (i + 0.5) / n
        kids.append(obj(f"S{i}", prefab="Rail" if rail else "Fence",
                        position=v3(ax + (bx - ax) * t, 0, az + (bz - az) * t), rotation=[0, R(yaw), 0]))
    comps = None
    if collider:
        # The side's box lives on a child turned along the side, so it lines up with the rails.
        kids.append(obj("Blocker", [box_collider((length, 1.3, 0.3), (0, 0.65, 0))],
                        position=v3((ax + bx) / 2, 0, (az + bz) / 2), rotation=[0, R(yaw), 0]))
    return obj(name, comps, kids)


def building(name, pos, size, color, yaw=0, roof=None, roof_color=(0.35, 0.18, 0.14, 1), extra=None):
    """A block building: a solid body and a gabled roof of two slanted slabs."""
    w, h, d = size
    kids = [obj("Body", [mesh("box", color, shadow=True), box_collider((1, 1, 1))], layer=L_BUILDINGS,
                position=v3(0, h / 2, 0), scale=v3(w, h, d))]
    if roof:
        pitch = roof
        half = w / 2 / math.cos(math.radians(pitch)) + 0.4
        rise = math.tan(math.radians(pitch)) * w / 4
        for side, sgn in (("RoofL", 1), ("RoofR", -1)):
            kids.append(obj(side, [mesh("box", list(roof_color))], layer=L_BUILDINGS,
                            position=v3(-sgn * w / 4, h + rise, 0), rotation=[0, 0, R(sgn * pitch)],
                            scale=v3(half, 0.35, d + 0.8)))
        kids.append(obj("Gable", [mesh("box", color)], layer=L_BUILDINGS, position=v3(0, h + rise * 0.9, 0),
                        rotation=[0, 0, 45], scale=v3(w * 0.5, w * 0.5, d - 0.2)))
    if extra:
        kids += extra
    return obj(name, None, kids, position=v3(pos[0], 0, pos[1]), rotation=[0, yaw, 0])


def make_world():
    kids = []
    # Ground: one flat field of grass and the solid slab under it.
    kids.append(obj("Ground", [box_collider((900, 2, 900), (0, -1, 0))], [
        obj("Grass", [mesh("plane", [0.52, 0.74, 0.38, 1], "grass", [180, 180])], scale=[900, 1, 900]),
    ], position=[40, 0, 80]))

    # ---- the farm: barn, house, silo, yard props ----
    farm = []
    farm.append(building("Barn", (-26, 6), (14, 7, 20), [0.66, 0.17, 0.13, 1], yaw=0, roof=32, extra=[
        obj("Door", [mesh("box", [0.28, 0.12, 0.08, 1])], layer=L_BUILDINGS, position=[7.05, 2.4, 0], scale=[0.2, 4.8, 6]),
        obj("DoorCrossA", [mesh("box", WHITE)], layer=L_BUILDINGS, position=[7.2, 2.4, 0], rotation=[38, 0, 0], scale=[0.12, 0.3, 7.6]),
        obj("DoorCrossB", [mesh("box", WHITE)], layer=L_BUILDINGS, position=[7.2, 2.4, 0], rotation=[-38, 0, 0], scale=[0.12, 0.3, 7.6]),
        obj("Loft", [mesh("box", [0.22, 0.1, 0.06, 1])], layer=L_BUILDINGS, position=[7.05, 8.0, 0], scale=[0.2, 1.8, 2.4]),
    ]))
    farm.append(building("Farmhouse", (-28, 38), (11, 6, 8), [0.95, 0.9, 0.78, 1], yaw=0, roof=30,
                         roof_color=(0.25, 0.3, 0.38, 1), extra=[
        obj("Door", [mesh("box", [0.4, 0.26, 0.16, 1])], layer=L_BUILDINGS, position=[5.55, 1.2, 0], scale=[0.15, 2.4, 1.4]),
        obj("WindowA", [mesh("box", [0.55, 0.75, 0.9, 1])], layer=L_BUILDINGS, position=[5.55, 3.4, 2.4], scale=[0.15, 1.2, 1.4]),
        obj("WindowB", [mesh("box", [0.55, 0.75, 0.9, 1])], layer=L_BUILDINGS, position=[5.55, 3.4, -2.4], scale=[0.15, 1.2, 1.4]),
        obj("Chimney", [mesh("box", [0.55, 0.3, 0.25, 1])], layer=L_BUILDINGS, position=[-2.5, 8.6, 2], scale=[0.9, 2.6, 0.9]),
    ]))
    farm.append(obj("Silo", [box_collider((5, 14, 5), (0, 7, 0))], [
        obj("Tower", [mesh("cylinder", [0.7, 0.72, 0.76, 1], shadow=True)], layer=L_BUILDINGS, position=[0, 7, 0], scale=[5, 14, 5]),
        obj("Dome", [mesh("sphere", [0.55, 0.58, 0.64, 1])], layer=L_BUILDINGS, position=[0, 14, 0], scale=[5.1, 3.4, 5.1]),
    ], position=[-40, 0, -10]))
    farm.append(obj("Stable", None, [
        obj("Roof", [mesh("box", [0.3, 0.2, 0.14, 1])], layer=L_BUILDINGS, position=[0, 3.6, 0], rotation=[0, 0, -8], scale=[6, 0.3, 16]),
        obj("BackWall", [mesh("box", [0.62, 0.45, 0.3, 1], "wood"), box_collider((1, 1, 1))], layer=L_BUILDINGS, position=[-2.8, 1.7, 0], scale=[0.3, 3.4, 16]),
        obj("PostA", [mesh("box", [0.5, 0.36, 0.24, 1])], layer=L_BUILDINGS, position=[2.8, 1.7, -7.8], scale=[0.3, 3.4, 0.3]),
        obj("PostB", [mesh("box", [0.5, 0.36, 0.24, 1])], layer=L_BUILDINGS, position=[2.8, 1.7, 7.8], scale=[0.3, 3.4, 0.3]),
        obj("PostC", [mesh("box", [0.5, 0.36, 0.24, 1])], layer=L_BUILDINGS, position=[2.8, 1.7, 0], scale=[0.3, 3.4, 0.3]),
    ], position=[-12, 0, -30]))
    yard = []
    for i, (x, z) in enumerate([(-16, -4), (-16.5, -1.2), (-15.8, 1.6), (-17.6, -2.6), (-17.4, 0.4)]):
        yard.append(obj(f"Bale{i}", prefab="RoundBale", position=v3(x, 0.65, z)))
    yard.append(obj("BaleTop", prefab="RoundBale", position=v3(-16.6, 1.85, -0.9)))
    yard.append(obj("Trough", [mesh("box", [0.5, 0.38, 0.26, 1], "wood")], layer=L_PROPS, position=[6, 0.45, 8], scale=[3, 0.9, 1]))
    yard.append(obj("TroughWater", [mesh("box", [0.3, 0.55, 0.85, 1], "water")], layer=L_PROPS, position=[6, 0.86, 8], scale=[2.7, 0.05, 0.7]))
    for i, (x, z) in enumerate([(-14, 14), (-13.2, 15.1), (-12.4, 13.8)]):
        yard.append(obj(f"Bucket{i}", [mesh("cylinder", [0.3, 0.45, 0.7, 1])], layer=L_PROPS, position=v3(x, 0.3, z), scale=[0.5, 0.6, 0.5]))
    yard.append(obj("Wagon", [mesh("box", [0.55, 0.38, 0.22, 1], "wood")], layer=L_PROPS, position=[-12, 0.9, 22], scale=[2.4, 0.5, 4]))
    for i, (x, z) in enumerate([(-13.1, 20.6), (-10.9, 20.6), (-13.1, 23.4), (-10.9, 23.4)]):
        yard.append(obj(f"Wheel{i}", [mesh("cylinder", [0.25, 0.18, 0.1, 1])], layer=L_PROPS, position=v3(x, 0.55, z), rotation=[0, 0, 90], scale=[1.1, 0.15, 1.1]))
    yard.append(obj("Mailbox", [mesh("box", [0.85, 0.2, 0.18, 1])], layer=L_PROPS, position=[-19, 1.1, 44], scale=[0.5, 0.4, 0.8]))
    farm.append(obj("Yard", None, yard))
    # the farm lane from the yard to the meadow and the lake
    farm.append(strip("YardPath", (-10, -2), (0, 0), 6))
    farm.append(strip("LakeLane", (0, 112), (0, 150), 5))
    kids.append(obj("Farm", None, farm))

    # ---- the paddock: fenced on four sides, a gate gap in the west side ----
    x0, x1, z0, z1 = 8, 40, -26, -2
    pad = [
        fence_line("North", (x0, z1), (x1, z1)),
        fence_line("South", (x0, z0), (x1, z0)),
        fence_line("East", (x1, z0), (x1, z1)),
        fence_line("WestA", (x0, z0), (x0, -16)),
        fence_line("WestB", (x0, -10), (x0, z1)),
        obj("GatePostA", [mesh("box", [0.45, 0.32, 0.2, 1])], layer=L_FENCES, position=[x0, 0.8, -16], scale=[0.3, 1.6, 0.3]),
        obj("GatePostB", [mesh("box", [0.45, 0.32, 0.2, 1])], layer=L_FENCES, position=[x0, 0.8, -10], scale=[0.3, 1.6, 0.3]),
        strip("PaddockSand", (24, -25), (24, -3), 30, y=0.008, color=[0.78, 0.66, 0.46, 1]),
    ]
    kids.append(obj("Paddock", None, pad))

    # ---- the meadow east of the tutorial lane ----
    meadow = []
    flower_colours = [[1, 0.85, 0.2, 1], [0.95, 0.4, 0.55, 1], [0.98, 0.98, 0.98, 1], [0.65, 0.45, 0.95, 1]]
    for i in range(70):
        x, z = rng.uniform(10, 70), rng.uniform(12, 118)
        f = obj(f"Flower{i}", prefab="Flower", position=v3(x, 0.14, z))
        f["set"] = {"MeshRenderer.color": rng.choice(flower_colours)}
        meadow.append(f)
    for i in range(60):
        x, z = rng.uniform(-60, 80), rng.uniform(-60, 150)
        if abs(x) < 4 and 0 < z < 150:
            continue
        meadow.append(obj(f"Tuft{i}", prefab="Tuft", position=v3(x, 0.3, z)))
    for i in range(14):
        x, z = rng.uniform(14, 76), rng.uniform(20, 120)
        s = rng.uniform(0.8, 1.8)
        meadow.append(obj(f"Bush{i}", prefab="Bush", position=v3(x, s * 0.35, z), scale=v3(s * 1.4, s * 0.9, s * 1.2)))
    for i in range(10):
        x, z = rng.uniform(-70, 80), rng.uniform(-70, 160)
        if abs(x) < 6:
            continue
        s = rng.uniform(0.6, 1.6)
        meadow.append(obj(f"Rock{i}", prefab="Rock", position=v3(x, s * 0.2, z), scale=v3(s * 1.3, s * 0.8, s)))
    kids.append(obj("Meadow", None, meadow))

    # ---- the lake: water, a sandy shore, reeds, a jetty and a ring track round it ----
    lake = [
        obj("Shore", [mesh("cylinder", [0.86, 0.78, 0.56, 1], "dirt", [6, 6])], position=v3(LAKE[0], 0.01, LAKE[1]),
            scale=v3((LAKE_R + 5) * 2, 0.02, (LAKE_R + 5) * 2)),
        obj("Water", [mesh("cylinder", [0.24, 0.5, 0.78, 1], "water", [5, 5])], position=v3(LAKE[0], 0.03, LAKE[1]),
            scale=v3(LAKE_R * 2, 0.02, LAKE_R * 2)),
        # The horse stops at the water's edge: an unseen dome over the lake whose rim meets the
        # ground just inside the shore, too steep to climb.
        obj("Bank", [{"class": "SphereCollider", "radius": LAKE_R + 1}],
            position=v3(LAKE[0], -math.sqrt((LAKE_R + 1) ** 2 - (LAKE_R - 1) ** 2), LAKE[1])),
        obj("Jetty", None, [
            obj("Deck", [mesh("box", [0.6, 0.45, 0.3, 1], "wood")], layer=L_BUILDINGS, position=v3(LAKE[0] - 18, 0.35, LAKE[1] - 16), rotation=[0, 45, 0], scale=[2.4, 0.2, 12]),
            obj("Boat", [mesh("box", [0.8, 0.3, 0.22, 1])], layer=L_BUILDINGS, position=v3(LAKE[0] - 12, 0.25, LAKE[1] - 12), rotation=[0, 30, 0], scale=[1.4, 0.5, 3.6]),
        ]),
    ]
    for i in range(24):
        a = math.radians(i * 15 + rng.uniform(-5, 5))
        r = LAKE_R + rng.uniform(-1.5, 1.0)
        lake.append(obj(f"Reed{i}", prefab="Reed", position=v3(LAKE[0] + r * math.sin(a), 0.8, LAKE[1] - r * math.cos(a))))
    track = []
    n = 28
    for i in range(n):
        a = lake_point(i * 360 / n)
        b = lake_point((i + 1) * 360 / n)
        track.append(strip(f"T{i}", a, b, 6, y=0.02))
    lake.append(obj("RingTrack", None, track))
    for i in range(10):
        a = math.radians(i * 36 + 18)
        r = LAKE_R + 22 + rng.uniform(0, 6)
        lake.append(obj(f"Rock{i}", prefab="Rock", position=v3(LAKE[0] + r * math.sin(a), 0.3, LAKE[1] - r * math.cos(a)),
                        scale=v3(1.6, 0.9, 1.3)))
    trees = []
    for i in range(30):
        a = math.radians(i * 12 + rng.uniform(-4, 4))
        r = LAKE_R + rng.uniform(20, 34)
        x, z = LAKE[0] + r * math.sin(a), LAKE[1] - r * math.cos(a)
        if abs(x) < 5 and z < LAKE[1]:
            continue  # keep the lane from the farm open
        s = rng.uniform(1.0, 1.6)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), rotation=[0, R(rng.uniform(0, 360)), 0],
                         scale=v3(s, s, s)))
    lake.append(obj("Trees", None, trees))
    kids.append(obj("Lake", None, lake))

    # ---- the forest east of the farm, with the trail of level 8 through it ----
    forest = []
    for i in range(len(TRAIL) - 1):
        forest.append(strip(f"Trail{i}", TRAIL[i], TRAIL[i + 1], 6, y=0.015))
    placed = []
    tries = 0
    while len(placed) < 190 and tries < 6000:
        tries += 1
        x, z = rng.uniform(84, 196), rng.uniform(-104, 136)
        if trail_dist((x, z)) < 7.5:
            continue
        if any(math.hypot(x - px, z - pz) < 5.0 for px, pz in placed):
            continue
        placed.append((x, z))
    trees = []
    for i, (x, z) in enumerate(placed):
        s = rng.uniform(1.0, 1.9)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), rotation=[0, R(rng.uniform(0, 360)), 0],
                         scale=v3(s, s, s)))
    forest.append(obj("Trees", None, trees))
    under = []
    for i in range(36):
        x, z = rng.uniform(86, 194), rng.uniform(-100, 130)
        if trail_dist((x, z)) < 5:
            continue
        s = rng.uniform(0.7, 1.4)
        under.append(obj(f"Bush{i}", prefab="Bush", position=v3(x, s * 0.35, z), scale=v3(s * 1.5, s, s * 1.3)))
    for i in range(14):
        x, z = rng.uniform(86, 194), rng.uniform(-100, 130)
        if trail_dist((x, z)) < 5:
            continue
        under.append(obj(f"Log{i}", [mesh("cylinder", [0.42, 0.3, 0.2, 1], "wood")], layer=L_ROCKS,
                         position=v3(x, 0.3, z), rotation=[90, R(rng.uniform(0, 180)), 0], scale=[0.6, 3.2, 0.6]))
    forest.append(obj("Undergrowth", None, under))
    kids.append(obj("Forest", None, forest))

    # ---- scattered trees round the farm and the meadow ----
    trees = []
    spots = [(-52, -40), (-58, 0), (-60, 30), (-48, 62), (-36, 80), (-20, 96), (30, 136), (54, 132), (72, 110),
             (80, 70), (78, 30), (70, -16), (56, -44), (30, -52), (0, -56), (-26, -58), (-70, -24), (-74, 48)]
    for i, (x, z) in enumerate(spots):
        s = rng.uniform(1.1, 1.7)
        trees.append(obj(f"Tree{i}", prefab="Tree", position=v3(x, 0, z), scale=v3(s, s, s)))
    kids.append(obj("Copses", None, trees))

    # ---- the race track west of the farm: an oval with rails, stands and a ramp ----
    race = []
    n = 36
    for i in range(n):
        race.append(strip(f"T{i}", oval(i / n), oval((i + 1) / n), 10, y=0.018))
    for side, k in (("Inner", -6.0), ("Outer", 6.0)):
        rails = []
        m = 44
        for i in range(m):
            t0, t1 = i / m, (i + 1) / m
            (ax, az), (bx, bz) = oval(t0), oval(t1)
            tx, tz = oval_tangent((t0 + t1) / 2)
            ln = math.hypot(tx, tz)
            nx, nz = tz / ln, -tx / ln  # outward normal of an anticlockwise oval
            cx, cz = (ax + bx) / 2 + nx * k, (az + bz) / 2 + nz * k
            yaw = math.degrees(math.atan2(-(bz - az), bx - ax))
            rails.append(obj(f"R{i}", prefab="Rail", position=v3(cx, 0, cz), rotation=[0, R(yaw), 0]))
        race.append(obj(side + "Rails", None, rails))
    # the start line and the path the AI drivers follow, one lap anticlockwise
    sx, sz = oval(0.0)
    race.append(obj("StartLine", [mesh("box", WHITE)], position=v3(sx, 0.03, sz), scale=[11, 0.02, 0.6]))
    path = []
    for i in range(1, 13):
        px, pz = oval(i / 12)
        path.append(obj(f"P{i}", None, position=v3(px, 0, pz)))
    race.append(obj("Path", None, path))
    stands = []
    for row in range(4):
        stands.append(obj(f"Step{row}", [mesh("box", [0.6, 0.62, 0.66, 1]), box_collider((1, 1, 1))], layer=L_BUILDINGS,
                          position=v3(-8 - row * 1.6, 0.5 + row * 0.6, 0), scale=v3(1.6, 1 + row * 1.2, 40)))
    stands.append(obj("Canopy", [mesh("box", [0.2, 0.4, 0.7, 1])], layer=L_BUILDINGS, position=[-11, 6.6, 0], rotation=[0, 0, -10], scale=[8, 0.3, 42]))
    crowd_colours = [[0.85, 0.3, 0.3, 1], [0.3, 0.5, 0.9, 1], [0.95, 0.8, 0.25, 1], [0.3, 0.75, 0.4, 1], [0.9, 0.9, 0.9, 1]]
    for i in range(48):
        row = i % 4
        zz = -18 + (i // 4) * 3.1 + rng.uniform(-0.5, 0.5)
        c = obj(f"Fan{i}", prefab="Crowd", position=v3(-8 - row * 1.6, 1.0 + row * 1.2 + 0.45, zz))
        c["set"] = {"MeshRenderer.color": rng.choice(crowd_colours)}
        stands.append(c)
    race.append(obj("Stands", None, stands, position=v3(TRACK[0] - TRACK_RX - 8, 0, TRACK[1])))
    kids.append(obj("RaceTrack", None, race))
    return obj("World", None, kids)


# =================================================================================================
# The twenty levels
# =================================================================================================

OBJECTIVES = [
    "Follow the markers and learn to ride.",
    "Choose your horse and give it a name.",
    "Whistle your horse over and stroke it.",
    "Ride round the farm and explore the paddock.",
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
    "Emergency! Fetch help from the forest.",
    "Whistle your horse home and cuddle it.",
]

# Start poses of the horse, one per level: (x, z, heading in degrees).
TH0 = -10.0  # where level 5 starts on the lake's ring track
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
    (_race[0], _race[1], _race_yaw),          # 10 race track
    (_race[0], _race[1], _race_yaw),          # 11
    (_race[0] - 2.5, _race[1], _race_yaw),    # 12
    (_race[0] + 2.5, _race[1], _race_yaw),    # 13
    (_race[0] + 2.5, _race[1], _race_yaw),    # 14
    (4, 16, 0),                  # 15 the farm loop
    (24, -14, 90),               # 16 the paddock
    (24, -14, 90),               # 17
    (_race[0] + 2.5, _race[1], _race_yaw),    # 18
    (60, 40, 90),                # 19 towards the forest
    (2, -12, 90),                # 20 by the paddock gate
]


def intro_camera(pose, back=12.0, up=5.5, side=4.0, look=(0, 1.4, 6)):
    """A camera behind and above a start pose, looking ahead of the horse."""
    x, z, yaw = pose
    fx, fz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    rx, rz = fz, -fx
    cam = (x - fx * back + rx * side, up, z - fz * back + rz * side)
    tgt = (x + fx * look[2], look[1], z + fz * look[2])
    return obj("Intro", [{"class": "Camera", "fieldOfView": 55, "farClip": 600}], position=v3(*cam),
               rotation=look_rotation(cam, tgt))


HIGH_Y = 2.7  # the raised checkpoints' height


def tutorial_content():
    """Level 1: markers 1..4 lead down the lane; each reveals the next part of the ride."""
    start = obj("Start", None, [
        obj("1", prefab="Marker", position=[0, 0, 16]),
        strip("Lane", (0, 0), (0, 112), 5),
    ])
    jumps = obj("Jumps", None, [
        obj("HighCheckpoint1", prefab="HighCheckpoint", position=[0, HIGH_Y, 26]),
        obj("HighCheckpoint2", prefab="HighCheckpoint", position=[0, HIGH_Y, 34]),
        obj("HighCheckpoint3", prefab="HighCheckpoint", position=[0, HIGH_Y, 42]),
        obj("2", prefab="Marker", position=[0, 0, 50]),
    ], active=False)
    speed = obj("Speed", None, [
        obj("Hurdle", prefab="Hurdle", position=[0, 0, 64 - HURDLE_LEAD]),
        obj("FlagA", [mesh("cone", RED)], position=[-3, 1, 64], scale=[0.5, 2, 0.5]),
        obj("FlagB", [mesh("cone", RED)], position=[3, 1, 64], scale=[0.5, 2, 0.5]),
        obj("3", prefab="Marker", position=[0, 0, 80]),
    ], active=False)
    # Two leaning stacks of hay: held in place until the power button lets them fall.
    bales = []
    for stack, (bx, bz) in enumerate([(6.5, 90), (6.5, 95)]):
        for k in range(4):
            bales.append(obj(f"Bale{stack}{k}", prefab="HayBale",
                             position=v3(bx - k * 0.42, 0.4 + k * 0.82, bz),
                             rotation=[0, R(rng.uniform(-6, 6)), R(k * 7)]))
    bales.append(obj("Bale2", prefab="HayBale", position=[-6.2, 0.4, 93]))
    bales.append(obj("Bale3", prefab="HayBale", position=[-6.2, 1.22, 93], rotation=[0, 12, 0]))
    finale = obj("Finale", None, [
        obj("HayBales", None, bales),
        obj("Checkpoint1", prefab="CheckpointRing", position=[0, 0, 88]),
        obj("Checkpoint2", prefab="CheckpointRing", position=[0, 0, 98]),
        obj("4", prefab="Marker", position=[0, 0, 108]),
        obj("Banner", [mesh("box", GOLD)], position=[0, 5.2, 112], scale=[7, 1, 0.2]),
        obj("PoleA", [mesh("cylinder", WHITE)], position=[-3.6, 2.7, 112], scale=[0.2, 5.4, 0.2]),
        obj("PoleB", [mesh("cylinder", WHITE)], position=[3.6, 2.7, 112], scale=[0.2, 5.4, 0.2]),
    ], active=False)
    return obj("Tutorial", [{"class": "TutorialScript"}], [start, jumps, speed, finale], active=False)


def lake_checkpoints():
    """Level 5: ten rings round the lake on its ring track, in riding order."""
    rings = []
    for i in range(10):
        th = 18 + i * 36
        x, z = lake_point(th)
        rings.append(obj(f"Checkpoint{i + 1}", prefab="CheckpointRing", position=v3(x, 0, z),
                         rotation=[0, R(yaw_of(*lake_tangent(th))), 0]))
    return obj("LakeCheckpoints", None, rings)


def forest_trail():
    """Level 8: hurdles along the trail and the finish arch with the "Complete" zone."""
    kids = []
    n = 0
    for i in range(len(TRAIL) - 1):
        (ax, az), (bx, bz) = TRAIL[i], TRAIL[i + 1]
        length = math.hypot(bx - ax, bz - az)
        count = 2 if length > 36 else 1
        for k in range(count):
            t = (k + 1) / (count + 1)
            n += 1
            ux, uz = (bx - ax) / length, (bz - az) / length
            px, pz = ax + (bx - ax) * t - ux * HURDLE_LEAD, az + (bz - az) * t - uz * HURDLE_LEAD
            kids.append(obj(f"Hurdle{n}", prefab="Hurdle", position=v3(px, 0, pz), rotation=[0, R(yaw_of(ux, uz)), 0]))
    ex, ez = TRAIL[-1]
    kids.append(obj("Finish", [box_collider((9, 4, 2), (0, 2, 0), trigger=True)], tag="Complete", position=v3(ex, 0, ez)))
    kids.append(obj("FinishArch", None, [
        obj("PostA", [mesh("cylinder", [0.45, 0.3, 0.2, 1], "wood")], position=[-4.5, 2.6, 0], scale=[0.45, 5.2, 0.45]),
        obj("PostB", [mesh("cylinder", [0.45, 0.3, 0.2, 1], "wood")], position=[4.5, 2.6, 0], scale=[0.45, 5.2, 0.45]),
        obj("Banner", [mesh("box", [0.95, 0.95, 0.95, 1], "checker", [6, 1])], position=[0, 5.0, 0], scale=[9.4, 1.2, 0.2]),
    ], position=v3(ex, 0, ez)))
    return obj("ForestTrail", None, kids)


DEFINITION_FIELDS = ["level", "hidesHorseAtSetUp", "setUpShows", "riderPose", "mainCameraOff", "showsContent",
                     "showsSecondStage", "hidesControls", "hidesButtons", "hidesHorse", "acknowledgeShows", "freeze",
                     "crowd", "relaxDrain", "startsAiDriver", "secondDialog", "runs", "raceStart", "runSpeedSet",
                     "goalCompletes", "checkpointsToComplete", "tutorialMarkers", "pickCompletes",
                     "rampHidesSecondStage", "steeringEndsHints"]
WHISTLE_ACK = dict(mainCameraOff=True, showsContent=True, hidesButtons=True, acknowledgeShows=[ref("/Canvas/WhistleBtn")])
DEFINITIONS = {
    1: dict(showsContent=True, hidesButtons=True, acknowledgeShows=[ref("/Canvas/Tutorial")], tutorialMarkers=True,
            steeringEndsHints=True),
    2: dict(hidesHorseAtSetUp=True, setUpShows=[ref("/HorseSelectionHandler")], hidesControls=True, hidesButtons=True,
            hidesHorse=True, acknowledgeShows=[ref("/HorseSelection"), ref("/Canvas/HorseSelectionCanvas")],
            pickCompletes=True),
    3: dict(hidesHorseAtSetUp=True, setUpShows=[ref("/WhistleHorse")], goalCompletes=True, **WHISTLE_ACK),
    4: dict(),
    5: dict(riderPose=0, freeze=True, secondDialog="Checkpoint", runSpeedSet=3, checkpointsToComplete=10),
    6: dict(riderPose=1, freeze=True, secondDialog="Race", raceStart="Opponent", runSpeedSet=3, goalCompletes=True),
    7: dict(riderPose=2, freeze=True, secondDialog="Emergency", runSpeedSet=3),
    8: dict(goalCompletes=True),
    9: dict(hidesHorseAtSetUp=True, mainCameraOff=True, showsContent=True, hidesButtons=True,
            acknowledgeShows=[ref("/Horsefeeding")]),
    10: dict(riderPose=3, crowd=True),
    11: dict(riderPose=4, crowd=True, secondDialog="Checkpoint", runSpeedSet=3),
    12: dict(riderPose=5, crowd=True, secondDialog="Checkpoint", runSpeedSet=3),
    13: dict(riderPose=6, crowd=True, secondDialog="Race", raceStart="Opponents", runSpeedSet=4,
             rampHidesSecondStage=True),
    14: dict(riderPose=1, freeze=True, secondDialog="Race", raceStart="Opponent", runSpeedSet=3),
    15: dict(riderPose=7, freeze=True, secondDialog="Checkpoint", runSpeedSet=3, checkpointsToComplete=16),
    16: dict(hidesHorseAtSetUp=True, mainCameraOff=True, showsSecondStage=True, hidesButtons=True, relaxDrain=True),
    17: dict(hidesHorseAtSetUp=True, mainCameraOff=True, showsSecondStage=True, hidesButtons=True,
             acknowledgeShows=[ref("/Canvas/HandAnimImage")]),
    18: dict(riderPose=8, mainCameraOff=True, hidesButtons=True,
             acknowledgeShows=[ref("/Horse/InternalCameras/#0"), ref("/Canvas/RaceStartAnimation")],
             startsAiDriver=True, runs=True, runSpeedSet=4),
    19: dict(riderPose=9, freeze=True, secondDialog="Emergency", runSpeedSet=3),
    20: dict(setUpShows=[ref("/WhistleHorse")], **WHISTLE_ACK),
}


def definition(n):
    d = dict(DEFINITIONS[n], level=n)
    c = {"class": "LevelDefinition"}
    for k in DEFINITION_FIELDS:
        if k in d:
            c[k] = d[k]
    assert set(d) <= set(DEFINITION_FIELDS), n
    return c


def level(n, content=None, stage2=None, extra=None, finale=None):
    pose = POSES[n - 1]
    kids = [
        intro_camera(pose),
        content or obj("Content", None),
        stage2 or obj("Stage2", None),
        extra or obj("Extra", None),
        finale or obj("RampFinale", None, active=False),
    ]
    return obj(f"Level{n}", [definition(n)], kids, active=False)


def view_camera(name, frm, to, active=False):
    return obj(name, [{"class": "Camera", "fieldOfView": 50, "farClip": 400}], position=v3(*frm),
               rotation=look_rotation(frm, to), active=active)


def make_levels():
    levels = []
    for n in range(1, 21):
        if n == 1:
            levels.append(level(1, content=tutorial_content()))
        elif n == 5:
            levels.append(level(5, content=lake_checkpoints()))
        elif n == 8:
            levels.append(level(8, content=forest_trail()))
        elif n in (3, 20):
            # the whistle scene is watched from the paddock gate
            levels.append(level(n, content=obj("WhistleView", None, [
                view_camera("Camera", (2, 3.2, -20), (24, 1, -14), active=True)], active=False)))
        elif n == 9:
            levels.append(level(9, content=obj("FeedingView", None, [
                view_camera("Camera", (-10, 3, -12), (-16, 1, -4), active=True)], active=False)))
        elif n == 16:
            # the restless horse in the paddock: it snorts until it is calm
            levels.append(level(16, content=obj("RelaxHorse", [
                {"class": "AudioSource", "clip": "scared", "loop": True, "playOnAwake": True, "volume": 0.8},
                {"class": "Animator"}], [
                obj("Body", [{"class": "SkinnedMesh", "mesh": "horse", "color": [0.55, 0.36, 0.22, 1], "castShadow": True}])],
                position=[24, 0, -14], rotation=[0, 250, 0]),
                stage2=obj("RelaxView", None, [view_camera("Camera", (17, 3, -20), (24, 1.2, -14), active=True)],
                           active=False)))
        elif n == 17:
            levels.append(level(17, stage2=obj("StrokeView", None, [
                view_camera("Camera", (19, 2.6, -17), (24, 1.3, -14), active=True)], active=False)))
        else:
            levels.append(level(n))
    return levels


LEVELS = os.path.join(ROOT, "assets", "levels")


def level_file(n):
    return f"level{n:02d}.json"


# =================================================================================================
# The horse, its rider, the rivals and the other horses
# =================================================================================================

COATS = [[0.52, 0.33, 0.2, 1], [0.2, 0.16, 0.14, 1], [0.85, 0.82, 0.76, 1], [0.66, 0.48, 0.3, 1],
         [0.45, 0.44, 0.46, 1]]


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
        obj("Body", [{"class": "SkinnedMesh", "mesh": "horse", "color": COATS[0], "castShadow": True}]),
        obj("JumpBody", [{"class": "SkinnedMesh", "mesh": "horse", "color": COATS[0], "castShadow": True},
                         {"class": "Animator"}], active=False),
        obj("Tack", None, [
            obj("Saddle", [mesh("box", [0.3, 0.16, 0.1, 1])], position=[0, 1.5, 0.05], scale=[0.62, 0.14, 0.8]),
            obj("Blanket", [mesh("box", [0.16, 0.36, 0.72, 1])], position=[0, 1.43, 0.05], scale=[0.78, 0.08, 1.0]),
        ], active=False),
        obj("Seat", None, position=[0, 1.52, 0.05]),
        obj("Rider", [mesh("rider", WHITE, shadow=True), {"class": "AnimalInput", "controller": ref(".."), "enabled": False}],
            position=[0, 1.52, 0.05], active=False),
        obj("CameraTarget", None, position=[0, 1.7, 0.8]),
        obj("InternalCameras", None, [
            obj("HeadCam", [{"class": "Camera", "fieldOfView": 65, "nearClip": 0.1, "farClip": 500}],
                position=[0, 2.45, 1.2], rotation=[8, 0, 0], active=False),
        ]),
        # the trigger volume that meets checkpoints, zones and hurdles
        obj("Sensor", [box_collider((1.0, 1.2, 1.6), trigger=True)], position=[0, 1.05, 0.2]),
    ]
    x, z, yaw = POSES[0]
    return obj("Horse", comps, kids, tag="Player", position=v3(x, 0, z), rotation=[0, R(yaw), 0])


def rival(name, coat, silks, pos, yaw):
    return obj(name, [
        {"class": "Rigidbody", "isCharacter": True, "mass": 450},
        {"class": "CapsuleCollider", "radius": 0.55, "height": 1.8, "center": [0, 0.9, 0]},
        {"class": "AnimalController", "speedSets": [2.4, 6.2, 9.0, 11.8]},
    ], [
        obj("Driver", [{"class": "AIDriver", "controller": ref(".."), "path": path_refs(), "speedSet": 3}], active=False),
        obj("Body", [{"class": "SkinnedMesh", "mesh": "horse", "color": coat, "castShadow": True}]),
        obj("Jockey", [mesh("rider", silks)], position=[0, 1.52, 0.05]),
    ], tag="Enemy", position=v3(pos[0], 0, pos[1]), rotation=[0, R(yaw), 0])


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


# =================================================================================================
# The canvas: HUD, controls, tutorial overlay, dialogs and overlays
# =================================================================================================

def hud_bar(name, sprite, icon_color, fill_color, value, y):
    return obj(name, prefab="HudBar", set={
        "RectTransform.anchorMin": [0, 1], "RectTransform.anchorMax": [0, 1], "RectTransform.pivot": [0, 1],
        "RectTransform.anchoredPosition": [24, y], "Icon/Image.sprite": sprite, "Icon/Image.color": icon_color,
        "Track/Fill/Image.color": fill_color, "Track/Value/Text.text": value})


def make_hud():
    vitals = obj("Vitals", [rect((0, 1), (28, -24), (560, 270), pivot=(0, 1)), image(PANEL_SOFT, radius=32, raycast=False)], [
        icon("HorseIcon", "horse", (0, 1), (56, -44), (60, 60), GOLD),
        label("HorseName", "abc", (0, 1), (300, -44), (420, 60), 44, WHITE, True, "Left"),
        hud_bar("Health", "heart", [1, 0.42, 0.42, 1], [0.35, 0.84, 0.4, 1], "100 / 100", -84),
        hud_bar("Stamina", "run", [1, 0.8, 0.3, 1], [1.0, 0.72, 0.2, 1], "100 / 100", -146),
        hud_bar("Experience", "star", [0.6, 0.8, 1, 1], [0.36, 0.62, 1.0, 1], "0 / 1000", -208),
    ])
    cash = obj("CashBox", [rect((1, 1), (-28, -24), (400, 104), pivot=(1, 1)), image(PANEL_SOFT, radius=52, raycast=False)], [
        icon("Coin", "coin", (0, 0.5), (62, 0), (72, 72), GOLD),
        label("Cash", " 0", (0, 0.5), (250, 0), (270, 90), 58, WHITE, True, "Left"),
    ])
    return obj("HUD", [fill_rect()], [vitals, cash])


JUMP_POS = (-210, 230)
RUN_POS = (-470, 150)


def make_controls():
    joystick = obj("Joystick", [
        rect((0, 0), (70, 60), (620, 520), pivot=(0, 0)),
        image([1, 1, 1, 0], "Rect"),
        {"class": "SimpleJoystick", "MovementRange": 110, "JoystickBase": ref("Base"), "Stick": ref("Stick"),
         "TouchZone": ref(".")},
        # the locomotion controller's own pad, kept on the same touch area for the tutorial hook;
        # its axes have names of their own so they never shadow the joystick's
        {"class": "TutorialFalse", "MovementRange": 110, "HorizontalAxisName": "PadHorizontal",
         "VerticalAxisName": "PadVertical"},
        # hints tied to the joystick: gone once the player first steers
        {"class": "EventTrigger", "pointerDown": [hide("/Canvas/Tutorial/JoystickHint"),
                                                  call(".", "TutorialFalse", "TutorialFalse")]},
    ], [
        obj("Base", [rect((0.5, 0.5), (0, 0), (300, 300)), image([1, 1, 1, 0.16], "Circle", raycast=False)], [
            obj("Rim", [fill_rect(-10), image([1, 1, 1, 0.12], "Circle", raycast=False)]),
        ]),
        obj("Stick", [rect((0.5, 0.5), (0, 0), (150, 150)), image([1, 1, 1, 0.82], "Circle", raycast=False)], [
            obj("Dot", [rect((0.5, 0.5), (0, 0), (60, 60)), image([0.2, 0.5, 0.85, 0.85], "Circle", raycast=False)]),
        ]),
    ])
    btns = obj("btns", [fill_rect()], [
        round_button("JumpBtn", "jump", "JUMP", [call("/Horse", "AnimalController", "Jump")], (1, 0), JUMP_POS, 250, GREEN),
        round_button("RunBtn", "run", "RUN", [gm("Run")], (1, 0), RUN_POS, 200, ORANGE),
    ])
    speed = obj("SpeedHighlight", [rect((0, 1), (28, -308), (280, 70), pivot=(0, 1)), image(ORANGE, radius=35, raycast=False)], [
        icon("Icon", "run", (0, 0.5), (46, 0), (52, 52)),
        label("Label", "RUNNING", (0, 0.5), (160, 0), (200, 64), 38, WHITE, True),
    ], active=False)
    top = [
        round_button("PauseBtn", "pause", "", [gm("PauseBtnClicked")], (1, 1), (-90, -200), 124, [0.25, 0.3, 0.4, 0.92]),
        round_button("ScreenshotBtn", "camera", "", [gm("GACall")], (1, 1), (-236, -200), 124, [0.25, 0.3, 0.4, 0.92]),
    ]
    return obj("GameplayButtons", [fill_rect()], [joystick, btns, speed] + top)


def make_tutorial():
    hint = obj("JoystickHint", [rect((0, 0), (380, 320), (520, 300)), image([0, 0, 0, 0], "Rect", raycast=False)], [
        obj("Pulse", [rect((0.5, 0.5), (0, -20), (340, 340)), image([1, 0.86, 0.3, 0.28], "Circle", raycast=False)]),
        label("Text", "Drag here to ride", (0.5, 1), (0, 60), (520, 70), 44, GOLD, True),
    ])
    title = obj("Title", [rect((0.5, 1), (0, -214), (380, 72), pivot=(0.5, 1)), image(BLUE, radius=36, raycast=False)], [
        label("Text", "TUTORIAL", (0.5, 0.5), (0, 0), (360, 64), 42, WHITE, True),
    ])
    jump = round_button("JumpBtn", "jump", "JUMP", [call("/Horse", "AnimalController", "Jump")], (1, 0), JUMP_POS, 250, GREEN,
                        active=False)
    run = obj("RunControls", [fill_rect()], [
        round_button("RunBtn", "run", "RUN", [gm("Run")], (1, 0), RUN_POS, 200, ORANGE),
        round_button("PowerBtn", "star", "POWER", [call("/Horse", "PlayerHandlerScript", "PowerBtnTutorialClicked")],
                     (1, 0), (-190, 540), 190, PURPLE),
    ], active=False)
    box = obj("TextBox", [rect((0.5, 1), (0, -298), (1080, 112), pivot=(0.5, 1)), image(PANEL, radius=40, raycast=False)], [
        obj("Text", [fill_rect(), text("Ride to the glowing marker.", 52, WHITE, True)]),
    ])
    return obj("Tutorial", [fill_rect()], [hint, title, jump, run, box], active=False)


def dialog(name, title, header_color, body, active=False, size=(1240, 720)):
    sets = {"RectTransform.sizeDelta": list(size), "Header/Image.color": header_color, "Title/Text.text": title}
    # white titles stay readable on dark headers; a light (gold) header gets a dark title
    if 0.3 * header_color[0] + 0.59 * header_color[1] + 0.11 * header_color[2] > 0.7:
        sets["Title/Text.color"] = [0.16, 0.12, 0.05, 1]
    panel = obj("Panel", prefab="DialogPanel", set=sets)
    panel["children"] = body
    return obj(name, [fill_rect()], [obj("Shade", prefab="Shade"), panel], active=active)


def make_dialogs():
    out = []
    out.append(dialog("ObjectiveDialog", "OBJECTIVE", BLUE, [
        icon("Star", "star", (0.5, 1), (0, -240), (110, 110), GOLD),
        obj("ObjectiveText", [rect((0.5, 0.5), (0, 10), (1120, 100)), text("", 46, WHITE, True)]),
        label("Hint", "Steer with the joystick, jump and run with the buttons.", (0.5, 0.5), (0, -80), (1120, 60), 36,
              [0.8, 0.86, 0.95, 1]),
        button("OkBtn", "START", [gm("ObjectiveOkBtnClicked")], (0.5, 0), (110, 110), (420, 130), GREEN, "run", 56),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0.5, 0), (-270, 110), (300, 130), GREY, "home", 46),
    ], active=True))

    def second(name, title, color, line1, line2):
        return dialog(name, title, color, [
            label("Line1", line1, (0.5, 0.5), (0, 90), (1120, 80), 50, WHITE, True),
            label("Line2", line2, (0.5, 0.5), (0, 10), (1120, 70), 40, [0.85, 0.9, 0.97, 1]),
            button("OkBtn", "GO!", [gm("OkBtnClicked"), hide(f"/Canvas/{name}")], (0.5, 0), (0, 110), (440, 130), GREEN,
                   "run", 60),
        ], size=(1240, 640))

    out.append(second("CheckpointDialoge", "CHECKPOINTS", GOLD, "Ride through every golden ring.",
                      "Each one pays 100 cash. You start at full gallop!"))
    out.append(second("RaceDialoge", "RACE", RED, "Get ready to race!",
                      "Beat your rivals to the finish line."))
    out.append(second("EmergencyDialog", "EMERGENCY", [0.9, 0.42, 0.16, 1], "Someone needs help, fast!",
                      "Gallop there before it is too late."))

    out.append(dialog("PauseDialog", "PAUSED", GREY, [
        button("ResumeBtn", "RESUME", [gm("ResumeBtnClicked")], (0.5, 0.5), (0, 10), (520, 130), GREEN, "run", 56),
        button("RestartBtn", "RESTART", [gm("RestartBtnClicked")], (0.5, 0.5), (-170, -160), (400, 120), ORANGE, "restart", 46),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0.5, 0.5), (230, -160), (320, 120), BLUE, "home", 46),
    ], size=(1000, 620)))

    out.append(dialog("CompleteDialog", "LEVEL COMPLETE!", GREEN, [
        icon("StarL", "star", (0.5, 1), (-150, -235), (110, 110), GOLD),
        icon("StarM", "star", (0.5, 1), (0, -215), (150, 150), GOLD),
        icon("StarR", "star", (0.5, 1), (150, -235), (110, 110), GOLD),
        label("Reward", "Reward  +1000", (0.5, 0.5), (-40, 10), (600, 80), 56, GOLD, True),
        icon("Coin", "coin", (0.5, 0.5), (235, 10), (60, 60), GOLD),
        label("CashLabel", "Total cash", (0.5, 0.5), (-190, -72), (360, 60), 40, [0.82, 0.88, 0.96, 1], False, "Right"),
        label("Cash", "0", (0.5, 0.5), (170, -72), (300, 60), 44, WHITE, True, "Left"),
        button("HomeBtn", "", [gm("HomeBtnClicked")], (0.5, 0), (-420, 110), (170, 130), BLUE, "home"),
        button("RestartBtn", "", [gm("RestartBtnClicked")], (0.5, 0), (-230, 110), (170, 130), ORANGE, "restart"),
        button("NextBtn", "NEXT", [gm("NextBtnClicked")], (0.5, 0), (40, 110), (320, 130), GREEN, "run", 56),
        button("DoubleRewardBtn", "x2", [gm("doublereward")], (0.5, 0), (370, 110), (290, 130), PURPLE, "video", 56),
    ], size=(1240, 760)))

    out.append(dialog("FailDialog", "LEVEL FAILED", RED, [
        icon("Heart", "heart", (0.5, 1), (0, -235), (120, 120), [1, 0.5, 0.5, 1]),
        label("Line1", "Don't give up, try again!", (0.5, 0.5), (0, 20), (1000, 80), 52, WHITE, True),
        label("Line2", "Watch a video for 500 cash.", (0.5, 0.5), (0, -55), (1000, 60), 38, [0.85, 0.9, 0.97, 1]),
        button("HomeBtn", "", [gm("HomeBtnClicked")], (0.5, 0), (-380, 110), (170, 130), BLUE, "home"),
        button("RestartBtn", "RETRY", [gm("RestartBtnClicked")], (0.5, 0), (-60, 110), (380, 130), ORANGE, "restart", 54),
        button("VideoBtn", "+500", [gm("VideoButtonClicked")], (0.5, 0), (320, 110), (300, 130), PURPLE, "video", 52),
    ], size=(1240, 700)))
    return out


def make_canvas():
    relax = obj("HorseRelaxButton", [fill_rect()], [
        button("RelaxBtn", "CALM", [gm("relaxbuttonclicked")], (0.5, 0), (0, 170), (420, 150), [0.3, 0.62, 0.86, 1], "heart", 60,
               active=False),
    ])
    whistle = button("WhistleBtn", "WHISTLE", [], (0.5, 0), (0, 170), (460, 150), GOLD, "horse", 58, active=False)
    hand = obj("HandAnimImage", [rect((0.5, 0.5), (120, -80), (160, 160)), image([1, 1, 1, 0.9], "Icon", sprite="heart", raycast=False)],
               [label("Text", "Stroke your horse", (0.5, 0), (0, -40), (520, 60), 42, WHITE, True)], active=False)
    choose = obj("HorseSelectionCanvas", [fill_rect()], [
        obj("Title", [rect((0.5, 1), (0, -312), (900, 110), pivot=(0.5, 1)), image(PANEL, radius=44, raycast=False)], [
            label("Text", "CHOOSE YOUR HORSE", (0.5, 0.5), (0, 0), (880, 100), 66, WHITE, True)]),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0, 0), (200, 110), (300, 120), GREY, "home", 46),
    ], active=False)
    race_start = obj("RaceStartAnimation", [rect((0.5, 0.5), (0, 140), (900, 200)), {"class": "Animation", "clip": "RaceStart"}], [
        obj("Text", [fill_rect(), text("GET READY...", 90, GOLD, True)]),
    ], active=False)
    damage = obj("DamageEffect", [fill_rect(), image([0.9, 0.05, 0.05, 0.3], "Rect", raycast=False)], active=False)
    black = obj("BlackImg", [fill_rect(), image([0, 0, 0, 1], "Rect", raycast=False), {"class": "FadeOut"}], active=False)
    kids = [make_hud(), make_controls(), make_tutorial(), relax, whistle, hand, choose, race_start, damage]
    kids += make_dialogs()
    kids.append(black)
    return obj("Canvas", [{"class": "Canvas"}, {"class": "RectTransform"}], kids)


# =================================================================================================
# The level controller
# =================================================================================================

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
    return obj("GameManager", [handler], [sounds])


def make_scene():
    x, z, yaw = POSES[0]
    objects = [
        make_game_manager(),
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
        obj("Levels", None, [{"prefab": f"Level{n}"} for n in range(1, 21)]),
        make_horse(),
        make_rivals(),
        standing_horse("WhistleHorse", COATS[3], (26, -14), 250, [{"class": "Animator"}]) | {"active": False},
        obj("HorseSelectionHandler", None, active=False),
        obj("HorseSelection", None, [
            standing_horse("Horse1", COATS[0], (4, -11), 250),
            standing_horse("Horse2", COATS[2], (5, -6), 270),
            standing_horse("Horse3", COATS[1], (4, -1), 290),
        ], active=False),
        obj("Horsefeeding", None, [
            obj("Bucket", [mesh("cylinder", [0.35, 0.5, 0.75, 1])], position=[-15, 0.35, -5], scale=[0.7, 0.7, 0.7]),
            obj("Oats", [mesh("cylinder", [0.85, 0.72, 0.4, 1])], position=[-15, 0.68, -5], scale=[0.6, 0.04, 0.6]),
            standing_horse("HungryHorse", COATS[0], (-15, -8), 0, [{"class": "Animator"}]),
        ], active=False),
        make_canvas(),
    ]
    imports = ["ui_prefabs.json", "gameplay_prefabs.json"] + [f"../levels/{level_file(n)}" for n in range(1, 21)]
    return {"imports": imports, "objects": objects}


# =================================================================================================
# Writing: one line per leaf object, nested objects indented, so the files read and diff well
# =================================================================================================

def dump(value, indent=0):
    pad = " " * indent
    if isinstance(value, dict) and ("children" in value or "components" in value) and "class" not in value:
        flat = json.dumps(value, separators=(", ", ": "))
        if len(flat) + indent <= 150:
            return flat
        parts = []
        for k, v in value.items():
            if k == "children":
                inner = ",\n".join(pad + "  " + dump(c, indent + 2) for c in v)
                parts.append(f'"children": [\n{inner}\n{pad}]')
            elif k == "components" and len(json.dumps(v)) + indent > 110:
                inner = ",\n".join(pad + "  " + json.dumps(c, separators=(", ", ": ")) for c in v)
                parts.append(f'"components": [\n{inner}\n{pad}]')
            else:
                parts.append(f'"{k}": {json.dumps(v, separators=(", ", ": "))}')
        return "{" + ", ".join(parts) + "}"
    return json.dumps(value, separators=(", ", ": "))


def write(path, doc):
    lines = ["{"]
    keys = list(doc.keys())
    for i, k in enumerate(keys):
        v = doc[k]
        end = "," if i + 1 < len(keys) else ""
        if k == "objects":
            inner = ",\n".join("  " + dump(o, 2) for o in v)
            lines.append(f'  "objects": [\n{inner}\n  ]{end}')
        elif k == "prefabs":
            inner = ",\n".join(f'    "{name}": ' + dump(body, 4) for name, body in v.items())
            lines.append(f'  "prefabs": {{\n{inner}\n  }}{end}')
        else:
            lines.append(f'  "{k}": {json.dumps(v)}{end}')
    lines.append("}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")
    json.load(open(path))  # what was written parses


def check(doc):
    """The layout the gameplay code reaches by child position."""
    top = {o["name"]: o for o in doc["objects"]}
    horse = top["Horse"]["children"]
    assert horse[0]["name"] == "AIDriver" and horse[6]["name"] == "CameraTarget" and len(horse) >= 3
    handler = top["GameManager"]["components"][0]
    assert len(handler["Objectives"]) == 20 and len(handler["PlayerPos"]) == 20 and len(handler["RiderPos"]) == 10
    canvas = {o["name"]: o for o in top["Canvas"]["children"]}
    assert [c["name"] for c in canvas["Tutorial"]["children"]][2:5] == ["JumpBtn", "RunControls", "TextBox"]
    btns = canvas["GameplayButtons"]["children"][1]
    assert btns["name"] == "btns" and btns["children"][1]["name"] == "RunBtn"
    assert canvas["HorseRelaxButton"]["children"][0]["name"] == "RelaxBtn"
    for o in OBJECTIVES:
        assert len(o) <= 44, o  # one line of the objective dialog


def main():
    scene = make_scene()
    check(scene)
    write(os.path.join(SCENES, "gameplay_prefabs.json"), {"prefabs": PREFABS})
    write(os.path.join(SCENES, "horse_scene.json"), scene)
    os.makedirs(LEVELS, exist_ok=True)
    for n, lv in enumerate(make_levels(), 1):
        write(os.path.join(LEVELS, level_file(n)), {"imports": ["../scenes/gameplay_prefabs.json"],
                                                     "prefabs": {f"Level{n}": lv}})


if __name__ == "__main__":
    main()
