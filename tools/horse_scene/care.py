"""The horse-care sets the gameplay scene shares: the care controller (feeding and whistling),
the whistle horse, the feeding set with its controls, and the heart and bubble templates that
pop up while a horse is stroked.

Layout the care controller relies on: /WhistleHorse has the trot-over as child 0; the feed
dialog's message is the part after the horse's name.
"""

from horse_scene.actors import COATS, standing_horse
from horse_scene.common import (BLUE, GOLD, GREEN, GREY, L_PROPS, ORANGE, PANEL, WHITE, button, call, fill_rect, hide, icon,
                     image, label, mesh, obj, rect, ref, text, v3)

CARE = "/CareScene"


def care_call(op):
    return call(CARE, "PlayerScript", op)


# Bucket stations by the barn, in a row in front of the hungry horse (level 9's view).
STATIONS = [(-16.6, -5.2), (-15.0, -5.2), (-13.4, -5.2)]
BUCKET_Y = 0.0


def cuddling(handler2=CARE):
    return {"class": "HorseCuddling", "Handler": ref("/GameManager"), "Handler2": ref(handler2),
            "heart": ref("/CareTemplates/Heart"), "Bubbles": ref("/CareTemplates/Bubble")}


def stroke_collider():
    # What a finger meets on the horse: its body from chest to rump, a trigger so nothing bumps into it.
    return {"class": "BoxCollider", "size": [1.1, 1.6, 2.6], "center": [0, 1.25, 0], "isTrigger": True}


def make_templates():
    return obj("CareTemplates", None, [
        obj("Heart", [mesh("heart", [1, 0.3, 0.45, 1])], scale=[0.32, 0.32, 0.32]),
        obj("Bubble", [mesh("bubble", [0.9, 0.96, 1, 1])], scale=[0.28, 0.28, 0.28]),
    ], active=False)


def make_whistle_horse():
    horse = standing_horse("WhistleHorse", COATS[3], (26, -14), 250,
                           [{"class": "Animator"}, stroke_collider(), cuddling()])
    # Whistled, it trots to the gate where the player stands and turns to them.
    horse["children"] = [obj("TrotOver", [{"class": "TrotOver", "target": v3(10, 0, -18), "faceTowards": v3(8, 0, -10)}],
                             active=False)]
    horse["active"] = False
    return horse


def grain_pour(name, station):
    x, z = station
    return obj(name, [{"class": "ParticleEffect", "kind": "Grain", "playing": False, "rate": 60, "size": 0.7}],
               position=v3(x, 1.9, z))


def make_feeding():
    x, z = STATIONS[0]
    layers = [obj(f"Layer{i + 1}", [mesh("grains", c)], position=[0, 0.2 + 0.16 * i, 0], active=False)
              for i, c in enumerate([[1, 0.86, 0.36, 1], [0.86, 0.74, 0.52, 1], [0.74, 0.56, 0.3, 1]])]
    food = obj("Food", [{"class": "Animation", "clip": "Mix", "enabled": False}], layers)
    bucket = obj("Bucket", [mesh("bucket", WHITE, shadow=True)], [food], layer=L_PROPS, position=v3(x, BUCKET_Y, z))
    station_marks = [obj(f"Station{i + 1}", [mesh("cylinder", [0.55, 0.45, 0.32, 1], "wood")],
                         position=v3(sx, 0.01, sz), scale=[1.3, 0.02, 1.3], layer=L_PROPS)
                     for i, (sx, sz) in enumerate(STATIONS)]
    world = [bucket, grain_pour("Corn", STATIONS[0]), grain_pour("Oats", STATIONS[1]), grain_pour("Barley", STATIONS[2])]
    world += station_marks
    world.append(standing_horse("HungryHorse", COATS[0], (-15, -8.4), 0, [{"class": "Animator"}]))

    def grain_button(name, caption, op, pos, color, usable):
        b = button(name, caption, [care_call(op)], (1, 0), pos, (330, 120), color, "star", 46)
        b["set"]["Button.interactable"] = usable
        return b

    def hint(name, pos):
        return obj(name, [rect((1, 0), pos, (120, 120)), image([1, 1, 1, 0.95], "Icon", sprite="star", raycast=False)],
                   active=False)

    dialog_panel = obj("Panel", prefab="DialogPanel", set={
        "RectTransform.sizeDelta": [1100, 560], "Header/Image.color": GREEN, "Title/Text.text": "FEEDING TIME"})
    dialog_panel["children"] = [
        icon("Heart", "heart", (0.5, 1), (0, -220), (110, 110), [1, 0.45, 0.55, 1]),
        obj("Message", [rect((0.5, 0.5), (0, -20), (1000, 90)), text(" enjoyed every bite!", 50, WHITE, True)]),
        button("OkBtn", "OK", [care_call("okbtnclicked"), hide("/Horsefeeding/FeedCanvas/FeedDialog")], (0.5, 0), (0, 100),
               (380, 130), GREEN, "run", 56),
    ]
    controls = obj("FeedCanvas", [{"class": "Canvas", "sortingOrder": 1}, {"class": "RectTransform"}], [
        obj("Title", [rect((0.5, 1), (0, -40), (980, 100), pivot=(0.5, 1)), image(PANEL, radius=40, raycast=False)], [
            label("Text", "Pour the feed, move the bucket, then mix", (0.5, 0.5), (0, 0), (960, 90), 44, WHITE, True)]),
        grain_button("CornBtn", "CORN", "CornBtnClicked", (-230, 640), GOLD, True),
        grain_button("OatsBtn", "OATS", "OatsBtnClicked", (-230, 500), ORANGE, False),
        grain_button("BarleyBtn", "BARLEY", "BarleyBtnClicked", (-230, 360), [0.7, 0.5, 0.3, 1], False),
        button("MoveBtn", "MOVE BUCKET", [care_call("dragbucket")], (0.5, 0), (0, 170), (440, 120), BLUE, "run", 44,
               active=False),
        button("Move2Btn", "MOVE BUCKET", [care_call("dragbucket1")], (0.5, 0), (0, 170), (440, 120), BLUE, "run", 44,
               active=False),
        button("MixBtn", "MIX", [care_call("mixbtnclicked"), hide("/Horsefeeding/FeedCanvas/MixBtn")], (0.5, 0), (0, 170),
               (360, 130), GREEN, "restart", 54, active=False),
        hint("Hand2", (-470, 500)),
        hint("Hand3", (-470, 360)),
        obj("FeedDialog", [fill_rect()], [obj("Shade", prefab="Shade"), dialog_panel], active=False),
    ])
    return obj("Horsefeeding", None, world + [controls], active=False)


def make_care_controller():
    fc = "/Horsefeeding/FeedCanvas"
    return obj("CareScene", [{
        "class": "PlayerScript", "Handler": ref("/GameManager"),
        "Corn": ref("/Horsefeeding/Corn"), "Oats": ref("/Horsefeeding/Oats"), "Barley": ref("/Horsefeeding/Barley"),
        "cornbtn": ref(f"{fc}/CornBtn"), "oatsbtn": ref(f"{fc}/OatsBtn"), "barleybtn": ref(f"{fc}/BarleyBtn"),
        "mixbtn": ref(f"{fc}/MixBtn"), "movebtn": ref(f"{fc}/MoveBtn"), "move2btn": ref(f"{fc}/Move2Btn"),
        "feedailoge": ref(f"{fc}/FeedDialog"), "feedtext": ref(f"{fc}/FeedDialog/Panel/Message"),
        "HandIMG": ref("/Canvas/StrokeHint"), "Hand2": ref(f"{fc}/Hand2"), "Hand3": ref(f"{fc}/Hand3"),
        "Horse": ref("/WhistleHorse"), "Bucket": ref("/Horsefeeding/Bucket"), "Food": ref("/Horsefeeding/Bucket/Food"),
        "food1": ref("/Horsefeeding/Bucket/Food/Layer1"), "food2": ref("/Horsefeeding/Bucket/Food/Layer2"),
        "food3": ref("/Horsefeeding/Bucket/Food/Layer3"),
        "pos1": v3(STATIONS[1][0], BUCKET_Y, STATIONS[1][1]), "pos2": v3(STATIONS[2][0], BUCKET_Y, STATIONS[2][1]),
    }])


def stroke_hint():
    """The hand hint of the whistle levels: shown 5 s after the whistle until the first stroke."""
    return obj("StrokeHint", [rect((0.5, 0.5), (0, -60), (150, 150)),
                              image([1, 1, 1, 0.95], "Icon", sprite="heart", raycast=False)],
               [label("Text", "Stroke your horse: drag across it", (0.5, 0), (0, -44), (760, 60), 42, WHITE, True)],
               active=False)


def make_care_objects():
    return [make_care_controller(), make_templates(), make_whistle_horse(), make_feeding()]


STORY = "Meet your new horse!\nFrom today you ride together:\nthe meadows, the lake and the forest trail are waiting."


def make_naming():
    """The naming dialog of level 2 (and later levels), with the story cut-scene it leads to."""
    d = "/Canvas/HorseNameDialog"
    field = obj("NameField", [rect((0.5, 0.5), (0, 20), (800, 110)), image([1, 1, 1, 0.95], radius=26),
                              {"class": "InputField", "textComponent": ref("Text"), "placeholder": ref("Placeholder"),
                               "characterLimit": 24}], [
        obj("Text", [fill_rect(30), text("", 52, [0.1, 0.12, 0.18, 1], True, "Left")]),
        obj("Placeholder", [fill_rect(30), text("Type a name", 48, [0.45, 0.48, 0.55, 1], False, "Left")]),
    ])
    panel = obj("Panel", prefab="DialogPanel", set={
        "RectTransform.sizeDelta": [1100, 600], "Header/Image.color": GOLD, "Title/Text.text": "NAME YOUR HORSE",
        "Title/Text.color": [0.16, 0.12, 0.05, 1]})
    panel["children"] = [
        field,
        button("OkBtn", "OK", [call(d, "HorseName", "OkBtnClicked")], (0.5, 0), (120, 100), (360, 130), GREEN, "run", 56),
        button("CloseBtn", "LATER", [call(d, "HorseName", "crossbtnclicked")], (0.5, 0), (-250, 100), (300, 130), GREY,
               None, 46),
    ]
    dialog = obj("HorseNameDialog", [fill_rect(), {
        "class": "HorseName", "InputField": ref(f"{d}/Panel/NameField"), "OKBtn": ref(f"{d}/Panel/OkBtn"),
        "Handler": ref("/GameManager"), "Level2Cutscene": ref("/Canvas/Level2Cutscene"),
        "Level2CutsceneText": ref("/Canvas/Level2Cutscene/Story"), "Gameplay": ref("/Canvas/GameplayButtons")}],
        [obj("Shade", prefab="Shade"), panel], active=False)
    cutscene = obj("Level2Cutscene", [fill_rect(), image([0.03, 0.05, 0.1, 0.9], "Rect")], [
        icon("Horse", "horse", (0.5, 0.5), (0, 230), (200, 200), GOLD),
        obj("Story", [rect((0.5, 0.5), (0, -20), (1400, 300)), text(STORY, 54, WHITE, True),
                      {"class": "TextTyper", "letterPause": 0.03}], active=False),
    ], active=False)
    return [dialog, cutscene]
