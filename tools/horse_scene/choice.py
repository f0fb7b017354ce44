"""Level 2's horse choice: the shop's horses lined up in the paddock, the shop controller that
browses them with a camera gliding from one to the next, and the choice screen's controls.

The horses, their info panels, prices and the buy dialogs are the main menu's shop
(assets/scenes/main_menu.json, hand data): this module lifts them from there, so horse n is the
same horse with the same coat, story and price in both places and "SelectedBus" means one thing.
Edit the shop in the menu scene and run the generator again.

Layout: /HorseSelectionHandler carries the shop controller (it starts at set-up of level 2, which
shows horse 1); /HorseSelection holds the eight horses and the choice camera, which takes over from
the main camera on acknowledgement; /Canvas/HorseSelectionCanvas has the browse arrows, the info
panels, the price, lock and buy controls, and the pick button, which is the shop's select control:
it shows for a horse the player owns.
"""

import copy
import json
import os

from horse_scene.common import GREEN, SCENES, button, call, hide, obj, ref, v3

HANDLER = "/HorseSelectionHandler"
CANVAS = "/Canvas/HorseSelectionCanvas"
MENU_SHOP = "/Canvas/HorseSelection"

# The line-up along the paddock's north side, facing the camera side-on as in the menu's paddock.
LINE_X0, LINE_DX, LINE_Z = 11.0, 4.0, -7.0
CAMERA_BACK, CAMERA_HEIGHT, CAMERA_PITCH = 6.1, 2.1, 9
INFO_TOP, BOTTOM_ROW = -148, 80  # canvas units from the top and from the bottom
INFO_WIDTH = 720  # clear of the HUD in the top corners


def _menu():
    with open(os.path.join(SCENES, "main_menu.json"), encoding="utf-8") as f:
        return json.load(f)


def _find(node, path):
    """The object at `path` ("/A/B") among a scene's top objects, or under `node`."""
    parts = [p for p in path.split("/") if p]
    level = node
    for part in parts:
        found = next((c for c in level.get("children", level.get("objects", [])) if c.get("name") == part), None)
        if found is None:
            raise SystemExit(f"main_menu.json has no {path} (the horse choice copies the shop from it)")
        level = found
    return level


def _retarget(node):
    """A copy of a menu shop subtree whose controls call the choice's shop controller."""
    node = copy.deepcopy(node)

    def walk(n):
        for c in n.get("components", []):
            for click in c.get("onClick", []):
                if click.get("target") == MENU_SHOP:
                    click["target"] = HANDLER
        for ch in n.get("children", []):
            walk(ch)

    walk(node)
    return node


def _shop():
    menu = _menu()
    shop = _find(menu, MENU_SHOP)
    script = next(c for c in shop["components"] if c["class"] == "CarSelectionScript")
    horses = _find(menu, "/Paddock/Horses")["children"]
    return menu, shop, script, horses


def make_choice_objects():
    """The shop controller and the line-up with its camera."""
    _, _, script, horses = _shop()
    line, points = [], []
    for i, h in enumerate(horses):
        x = LINE_X0 + LINE_DX * i
        horse = copy.deepcopy(h)
        horse["position"] = v3(x, 0, LINE_Z)
        line.append(horse)
        points.append({"position": v3(x, CAMERA_HEIGHT, LINE_Z - CAMERA_BACK), "rotation": [CAMERA_PITCH, 0, 0]})
    camera = obj("ChoiceCamera", [{"class": "Camera", "fieldOfView": 55, "nearClip": 0.3, "farClip": 400}],
                 position=points[0]["position"], rotation=points[0]["rotation"])
    c = CANVAS
    controller = {
        "class": "CarSelectionScript",
        "cashText": ref("/Canvas/HUD/CashBox/Cash"),
        "BuyButton": ref(f"{c}/Bottom/BuyBtn"),
        "Locked": ref(f"{c}/Bottom/Locked"),
        "VehiclePriceText": ref(f"{c}/Bottom/PriceTag/Price"),
        "BuyDialog": ref(f"{c}/BuyDialog"),
        "NotEnoughCashDialog": ref(f"{c}/NotEnoughCashDialog"),
        "WolfPrices": script["WolfPrices"],
        "currentBus": 1,
        "Cam": ref("/HorseSelection/ChoiceCamera"),
        "CamPoints": points,
        "SelectBTN": ref(f"{c}/PickBtn"),
        "HorsePriceIMG": ref(f"{c}/Bottom/PriceTag"),
        "HorseInfo": [ref(f"{c}/Infos/Info{i + 1}") for i in range(len(horses))],
    }
    return [
        obj("HorseSelectionHandler", [controller], active=False),
        obj("HorseSelection", None, line + [camera], active=False),
    ]


def make_choice_controls():
    """The choice screen's controls under its title: the shop's arrows, info panels, price, lock,
    buy control and dialogs, and the pick button in the place of the shop's select control."""
    _, shop, _, _ = _shop()
    infos = _retarget(_find(shop, "Infos"))
    # Under the screen's title, clear of the HUD in the top corners.
    for info in infos["children"]:
        for c in info["components"]:
            if c["class"] == "RectTransform":
                c["anchoredPosition"] = [0, INFO_TOP]
                c["sizeDelta"] = [INFO_WIDTH, c["sizeDelta"][1]]
    bottom = _retarget(_find(shop, "Bottom"))
    select = next(ch for ch in bottom["children"] if ch["name"] == "SelectBtn")
    bottom["children"] = [ch for ch in bottom["children"] if ch["name"] != "SelectBtn"]
    for c in bottom["components"]:
        if c["class"] == "RectTransform":
            c["anchoredPosition"] = [0, BOTTOM_ROW]
    place = next(c for c in select["components"] if c["class"] == "RectTransform")
    pick = pick_button(place)
    return [infos, _retarget(_find(shop, "LeftBtn")), _retarget(_find(shop, "RightBtn")), bottom, pick,
            _retarget(_find(shop, "BuyDialog")), _retarget(_find(shop, "NotEnoughCashDialog"))]


def pick_button(place):
    """The pick: the horse's handler records the choice, then the naming dialog opens. It stands
    where the shop's select control does, in the bottom row's middle."""
    x, y = place["anchoredPosition"]
    w, h = place["sizeDelta"]
    return button("PickBtn", "PICK", [call("/Horse", "PlayerHandlerScript", "PickBtnClicked"),
                                      call("/Canvas/HorseNameDialog", "Object", "SetActive", True), hide(CANVAS)],
                  (0.5, 0), (x, BOTTOM_ROW + 75 + y), (w, h), GREEN, "horse", 56, role="Confirm")
