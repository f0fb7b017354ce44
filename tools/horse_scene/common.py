"""Building blocks of the gameplay scene's JSON: objects, references, operation calls, components
and UI widgets, the layers the level controller gives culling distances, and the colours."""

import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCENES = os.path.join(ROOT, "assets", "scenes")
LEVELS = os.path.join(ROOT, "assets", "levels")
LEVEL_COUNT = 20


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


# A unit box that blocks only the camera's sight (on an object whose scale makes its size).
SIGHT_BOX = {"class": "BoxCollider", "size": [1, 1, 1], "sightOnly": True}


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
           sprite=None, font=48, active=None, role=None):
    """A rounded text button (gameplay_prefabs.json "PillButton"), optionally with an icon.
    `role` ("Confirm", "Back", "Pause", "Resume", "Run") is what the shortcut keys press it for."""
    s = {"RectTransform.anchorMin": list(anchor), "RectTransform.anchorMax": list(anchor),
         "RectTransform.anchoredPosition": list(pos), "RectTransform.sizeDelta": list(size),
         "Image.color": color, "Label/Text.text": caption, "Label/Text.fontSize": font,
         "Button.onClick": clicks}
    if role:
        s["Button.role"] = role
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
                 active=None, role=None):
    """A round control button (gameplay_prefabs.json "RoundButton") with an icon and a caption."""
    s = {"RectTransform.anchorMin": list(anchor), "RectTransform.anchorMax": list(anchor),
         "RectTransform.anchoredPosition": list(pos), "RectTransform.sizeDelta": [diameter, diameter],
         "Image.color": color, "Icon/Image.sprite": sprite, "Caption/Text.text": caption,
         "Button.onClick": clicks}
    if role:
        s["Button.role"] = role
    return obj(name, prefab="RoundButton", set=s, active=active)
