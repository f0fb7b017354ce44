"""The gameplay canvas: HUD, controls, tutorial overlay, dialogs and overlays."""

from horse_scene.care import make_naming, stroke_hint
from horse_scene.choice import make_choice_controls
from horse_scene.common import *  # noqa: F401,F403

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
    return obj("HUD", [fill_rect()], [vitals, cash] + make_guide())


def dot(name, size, color, sprite=None):
    shape = [rect((0.5, 0.5), (0, 0), (size, size)), image(color, "Icon" if sprite else "Circle", sprite=sprite, raycast=False)]
    return obj(name, shape)


def make_guide():
    """Wayfinding (RideGuide): checkpoints taken, the arrow to the next one and the minimap."""
    progress = obj("Progress", [rect((0, 1), (28, -392), (260, 84), pivot=(0, 1)), image(PANEL_SOFT, radius=42, raycast=False)], [
        icon("Icon", "flag", (0, 0.5), (52, 0), (58, 58), GOLD),
        label("Count", "0 / 0", (0, 0.5), (160, 0), (170, 76), 50, WHITE, True, "Left"),
    ], active=False)
    # At the bottom between the joystick and the run button: the beacon over the next goal shows
    # near the top of the view, and a pill there would cover it.
    pointer = obj("Pointer", [rect((0.5, 0), (0, 36), (250, 96), pivot=(0.5, 0)), image(PANEL_SOFT, radius=48, raycast=False)], [
        icon("Arrow", "arrow0", (0, 0.5), (56, 0), (84, 84), GOLD),
        label("Distance", "0 m", (0, 0.5), (160, 0), (160, 76), 44, WHITE, True, "Left"),
    ], active=False)
    map_kids = [
        obj("Disc", [fill_rect(14), image([0.07, 0.12, 0.09, 0.8], "Circle", raycast=False)]),
        obj("Route", [fill_rect()], [dot(f"D{i}", 16, GOLD) for i in range(24)]),
        obj("Markers", [fill_rect()], [dot(f"D{i}", 20, [1, 0.3, 0.25, 1]) for i in range(16)]),
        dot("Goal", 44, [0.35, 0.95, 0.45, 1], "flag"),
        dot("Next", 30, [1, 0.9, 0.3, 1]),
        dot("Horse", 40, WHITE, "arrow0"),
    ]
    # A light rim round a dark, nearly opaque disc, so the markers read over any ground.
    minimap = obj("Map", [rect((1, 1), (-40, -152), (280, 280), pivot=(1, 1)), image([0.93, 0.9, 0.8, 0.92], "Circle", raycast=False)],
                  map_kids, active=False)
    # The race: the horse's place among the riders and, past one lap, the lap (RaceStanding).
    # In a row with the ring count, clear of the joystick on a wide phone.
    race = obj("Race", [rect((0, 1), (304, -392), (260, 84), pivot=(0, 1)), image(PANEL_SOFT, radius=42, raycast=False)], [
        icon("Icon", "trophy", (0, 0.5), (52, 0), (58, 58), GOLD),
        label("Position", "1st / 2", (0, 0.5), (160, 0), (170, 76), 46, WHITE, True, "Left"),
        obj("Lap", [rect((1, 0.5), (16, 0), (260, 84), pivot=(0, 0.5)), image(PANEL_SOFT, radius=42, raycast=False)], [
            label("Text", "LAP 1 / 1", (0.5, 0.5), (0, 0), (240, 70), 42, WHITE, True),
        ], active=False),
    ], active=False)
    return [progress, pointer, minimap, race]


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
        round_button("RunBtn", "run", "RUN", [gm("Run")], (1, 0), RUN_POS, 200, ORANGE, role="Run"),
    ])
    # the label's box clear of the icon and wide enough for the word at every screen size
    speed = obj("SpeedHighlight", [rect((0, 1), (28, -308), (310, 70), pivot=(0, 1)), image(ORANGE, radius=35, raycast=False)], [
        icon("Icon", "run", (0, 0.5), (40, 0), (52, 52)),
        label("Label", "RUNNING", (0, 0.5), (183, 0), (226, 64), 38, WHITE, True),
    ], active=False)
    top = [
        # In the top row left of the cash pill: below it they would crowd the minimap on a wide phone.
        round_button("PauseBtn", "pause", "", [gm("PauseBtnClicked")], (1, 1), (-510, -76), 112, [0.25, 0.3, 0.4, 0.92],
                     role="Pause"),
        round_button("ScreenshotBtn", "camera", "", [gm("GACall")], (1, 1), (-646, -76), 112, [0.25, 0.3, 0.4, 0.92]),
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
        round_button("RunBtn", "run", "RUN", [gm("Run")], (1, 0), RUN_POS, 200, ORANGE, role="Run"),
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
        button("OkBtn", "START", [gm("ObjectiveOkBtnClicked")], (0.5, 0), (110, 110), (420, 130), GREEN, "run", 56,
               role="Confirm"),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0.5, 0), (-270, 110), (300, 130), GREY, "home", 46, role="Back"),
    ], active=True))

    def second(name, title, color, line1, line2):
        return dialog(name, title, color, [
            label("Line1", line1, (0.5, 0.5), (0, 90), (1120, 80), 50, WHITE, True),
            label("Line2", line2, (0.5, 0.5), (0, 10), (1120, 70), 40, [0.85, 0.9, 0.97, 1]),
            button("OkBtn", "GO!", [gm("OkBtnClicked"), hide(f"/Canvas/{name}")], (0.5, 0), (0, 110), (440, 130), GREEN,
                   "run", 60, role="Confirm"),
        ], size=(1240, 640))

    out.append(second("CheckpointDialoge", "CHECKPOINTS", GOLD, "Ride through every golden ring.",
                      "Each one pays 100 cash. You start at full gallop!"))
    out.append(second("RaceDialoge", "RACE", RED, "Get ready to race!",
                      "Beat your rivals to the finish line."))
    out.append(second("EmergencyDialog", "EMERGENCY", [0.9, 0.42, 0.16, 1], "Someone needs help, fast!",
                      "Gallop there before it is too late."))

    out.append(dialog("PauseDialog", "PAUSED", GREY, [
        button("ResumeBtn", "RESUME", [gm("ResumeBtnClicked")], (0.5, 0.5), (0, 10), (520, 130), GREEN, "run", 56,
               role="Resume"),
        button("RestartBtn", "RESTART", [gm("RestartBtnClicked")], (0.5, 0.5), (-170, -160), (400, 120), ORANGE, "restart", 46),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0.5, 0.5), (230, -160), (320, 120), BLUE, "home", 46),
    ], size=(1000, 620)))

    out.append(dialog("CompleteDialog", "LEVEL COMPLETE!", GREEN, [
        icon("StarL", "star", (0.5, 1), (-150, -235), (110, 110), GOLD),
        icon("StarM", "star", (0.5, 1), (0, -215), (150, 150), GOLD),
        icon("StarR", "star", (0.5, 1), (150, -235), (110, 110), GOLD),
        label("StarsCaption", "", (0.5, 1), (0, -312), (1120, 44), 34, [0.85, 0.9, 0.97, 1]),
        label("Reward", "Reward  +1000", (0.5, 0.5), (-40, 10), (600, 80), 56, GOLD, True),
        icon("Coin", "coin", (0.5, 0.5), (235, 10), (60, 60), GOLD),
        label("CashLabel", "Total cash", (0.5, 0.5), (-190, -72), (360, 60), 40, [0.82, 0.88, 0.96, 1], False, "Right"),
        label("Cash", "0", (0.5, 0.5), (170, -72), (300, 60), 44, WHITE, True, "Left"),
        button("HomeBtn", "", [gm("HomeBtnClicked")], (0.5, 0), (-420, 110), (170, 130), BLUE, "home", role="Back"),
        button("RestartBtn", "", [gm("RestartBtnClicked")], (0.5, 0), (-230, 110), (170, 130), ORANGE, "restart"),
        button("NextBtn", "NEXT", [gm("NextBtnClicked")], (0.5, 0), (40, 110), (320, 130), GREEN, "run", 56, role="Confirm"),
        button("DoubleRewardBtn", "x2", [gm("doublereward")], (0.5, 0), (370, 110), (290, 130), PURPLE, "video", 56),
    ], size=(1240, 760)))

    out.append(dialog("FailDialog", "LEVEL FAILED", RED, [
        icon("Heart", "heart", (0.5, 1), (0, -235), (120, 120), [1, 0.5, 0.5, 1]),
        label("Line1", "Don't give up, try again!", (0.5, 0.5), (0, 20), (1000, 80), 52, WHITE, True),
        label("Line2", "Watch a video for 500 cash.", (0.5, 0.5), (0, -55), (1000, 60), 38, [0.85, 0.9, 0.97, 1]),
        button("HomeBtn", "", [gm("HomeBtnClicked")], (0.5, 0), (-380, 110), (170, 130), BLUE, "home", role="Back"),
        button("RestartBtn", "RETRY", [gm("RestartBtnClicked")], (0.5, 0), (-60, 110), (380, 130), ORANGE, "restart", 54,
               role="Confirm"),
        button("VideoBtn", "+500", [gm("VideoButtonClicked")], (0.5, 0), (320, 110), (300, 130), PURPLE, "video", 52),
    ], size=(1240, 700)))
    return out


def make_canvas():
    relax = obj("HorseRelaxButton", [fill_rect()], [
        button("RelaxBtn", "CALM", [gm("relaxbuttonclicked")], (0.5, 0), (0, 170), (420, 150), [0.3, 0.62, 0.86, 1], "heart", 60,
               active=False),
    ])
    whistle = button("WhistleBtn", "WHISTLE", [call("/CareScene", "PlayerScript", "whistlebtnclicked"), hide("/Canvas/WhistleBtn")],
                     (0.5, 0), (0, 170), (460, 150), GOLD, "horse", 58, active=False)
    hand = obj("HandAnimImage", [rect((0.5, 0.5), (120, -80), (160, 160)), image([1, 1, 1, 0.9], "Icon", sprite="heart", raycast=False)],
               [label("Text", "Stroke your horse", (0.5, 0), (0, -40), (520, 60), 42, WHITE, True)], active=False)
    choose = obj("HorseSelectionCanvas", [fill_rect()], [
        # Between the HUD's corners, with the horse's info panel under it and the horse below both.
        obj("Title", [rect((0.5, 1), (0, -24), (720, 110), pivot=(0.5, 1)), image(PANEL, radius=44, raycast=False)], [
            label("Text", "CHOOSE YOUR HORSE", (0.5, 0.5), (0, 0), (680, 100), 54, WHITE, True)]),
        button("HomeBtn", "HOME", [gm("HomeBtnClicked")], (0, 0), (200, 110), (300, 120), GREY, "home", 46, role="Back"),
        *make_choice_controls(),
    ], active=False)
    race_start = obj("RaceStartAnimation", [rect((0.5, 0.5), (0, 140), (900, 200)), {"class": "Animation", "clip": "RaceStart"}], [
        obj("Text", [fill_rect(), text("GET READY...", 90, GOLD, True)]),
    ], active=False)
    damage = obj("DamageEffect", [fill_rect(), image([0.9, 0.05, 0.05, 0.3], "Rect", raycast=False)], active=False)
    black = obj("BlackImg", [fill_rect(), image([0, 0, 0, 1], "Rect", raycast=False), {"class": "FadeOut"}], active=False)
    kids = [make_hud(), make_controls(), make_tutorial(), relax, whistle, hand, stroke_hint(), choose, race_start, damage]
    kids += make_naming()  # under the outcome dialogs: the complete dialog opens over the story
    kids += make_dialogs()
    kids.append(black)
    return obj("Canvas", [{"class": "Canvas"}, {"class": "RectTransform"}], kids)
