// Horse care: feeding, whistling and stroking, naming, and typed story text.
#include "game/care/horse_cuddling.h"
#include "game/care/horse_name.h"
#include "game/care/player_script.h"
#include "game/care/text_typer.h"
#include "game/gameplay/gameplay_fixture.h"
#include "game/state/names.h"

#include <cmath>
#include <limits>

namespace hb::test {
namespace {

// The care scene's pieces, added to the gameplay fixture's scene after it opened.
struct CareRig {
  // These pointers refer to parts of the open scene and do not own them. Opening another scene
  // leaves them stale until openCare fills them again.
  PlayerScript* care = nullptr;
  HorseCuddling* cuddling = nullptr;
  HorseName* naming = nullptr;
  Object* horse = nullptr;
};

// Builds the care objects in code on top of an opened gameplay level, then drives them by calling
// their handlers and stepping frames. Times given to runTo count from the last mark, while runFor
// adds to the present time. Tests that look at two delays in a row therefore mark again between
// them.
class CareTest : public GameplayTest {
 protected:
  CareRig rig;

  Object& obj(std::string_view path) const { return must(engine.scene()->find(path)); }
  bool shownAt(std::string_view path) const { return shown(obj(path)); }

  // The name becomes a step in the paths that obj looks up, so it must match them exactly.
  Object& put(Object& parent, const std::string& name, bool active) {
    Object& o = parent.addChild(name);
    o.setActive(active);
    return o;
  }

  // Feeding controls and the whistle horse, wired as the gameplay scene wires them.
  void buildCare() {
    Object& root = engine.scene()->root();
    Object& feeding = put(root, "Feeding", true);
    auto& care = feeding.add<PlayerScript>();
    care.Handler = &handler();
    care.Corn = &put(feeding, "Corn", true).add<ParticleEffect>();
    care.Oats = &put(feeding, "Oats", true).add<ParticleEffect>();
    care.Barley = &put(feeding, "Barley", true).add<ParticleEffect>();
    // Stopped here so that an effect found playing after a press shows that the press started it.
    for (auto* p : {&care.Corn, &care.Oats, &care.Barley}) p->get()->Stop();
    care.cornbtn = &put(feeding, "CornBtn", true).add<Button>();
    care.oatsbtn = &put(feeding, "OatsBtn", true).add<Button>();
    care.barleybtn = &put(feeding, "BarleyBtn", true).add<Button>();
    // Only corn can be poured at first. The first bucket move opens oats and the second opens
    // barley.
    care.oatsbtn.get()->interactable = false;
    care.barleybtn.get()->interactable = false;
    care.mixbtn = &put(feeding, "MixBtn", false);
    care.movebtn = &put(feeding, "MoveBtn", false);
    care.move2btn = &put(feeding, "Move2Btn", false);
    Object& dialog = put(feeding, "FeedDialog", false);
    care.feedailoge = &dialog;
    care.feedtext = &dialog.add<Text>();
    // The horse's name goes in front of this text, so the leading space is needed.
    care.feedtext.get()->text = " loves the feed!";
    care.HandIMG = &put(feeding, "HandIMG", false);
    care.Hand2 = &put(feeding, "Hand2", false);
    care.Hand3 = &put(feeding, "Hand3", false);
    Object& bucket = put(feeding, "Bucket", true);
    care.Bucket = &bucket;
    Object& food = put(feeding, "Food", true);
    // Off until the mix button enables it, which the feeding test checks.
    food.add<Animation>().setEnabled(false);
    care.Food = &food;
    care.food1 = &put(feeding, "Food1", false);
    care.food2 = &put(feeding, "Food2", false);
    care.food3 = &put(feeding, "Food3", false);
    // The first station lies along x and the second adds only z, so each glide can be seen on its
    // own axis.
    care.pos1 = {10.0f, 0.0f, 0.0f};
    care.pos2 = {10.0f, 0.0f, 10.0f};

    Object& horse = put(root, "CareHorse", true);
    horse.transform().position = {5.0f, 0.0f, 5.0f};
    horse.add<Animator>();
    // Must be the horse's first child: the whistle shows child 0, and pressHorse uses it as the
    // part that is touched.
    put(horse, "Trot", false);
    care.Horse = &horse;
    auto& cuddling = horse.add<HorseCuddling>();
    cuddling.Handler = &handler();
    cuddling.Handler2 = &care;
    // The parent is hidden while the two templates are active themselves, so the templates stay
    // out of sight but copies placed under the root show.
    Object& templates = put(root, "Templates", false);
    cuddling.heart = &put(templates, "Heart", true);
    cuddling.Bubbles = &put(templates, "Bubble", true);

    // This clears the naming pointer, so buildNaming has to run after buildCare.
    rig = {&care, &cuddling, nullptr, &horse};
  }

  // The naming dialog with its field, OK button and the level 2 cut-scene.
  void buildNaming() {
    Object& root = engine.scene()->root();
    Object& dialog = put(root, "NameDialog", true);
    auto& naming = dialog.add<HorseName>();
    naming.inputField = &put(dialog, "Field", true).add<InputField>();
    naming.OKBtn = &put(dialog, "OK", true).add<Button>();
    naming.Handler = &handler();
    // The three screens start hidden, so one that shows later was opened by the naming decision.
    naming.Level2Cutscene = &put(root, "Cutscene", false);
    naming.Level2CutsceneText = &put(root, "CutsceneText", false);
    naming.Gameplay = &put(root, "GameplayScreen", false);
    rig.naming = &naming;
  }

  // The level opens first because the parts are added to its scene. The mark comes after the start
  // frame, so the tests' times leave that frame out.
  void openCare(int level) {
    play(level);
    buildCare();
    buildNaming();
    engine.frame(kDt);  // the new components start
    mark();
  }

  // Counts active direct children of the root with the given name, bubbles as well as hearts. The
  // templates sit one level deeper and are not counted.
  int heartsInScene(const char* name) const {
    int n = 0;
    for (auto& o : engine.scene()->root().children())
      if (o->name() == name && o->activeSelf()) ++n;
    return n;
  }

  // Only presses. The stroke goes on through the following frames until release is called.
  void pressHorse() {
    PointerEvent e;
    e.worldObject = rig.horse->child(0);  // a part of the horse: the press lands on the horse
    rig.cuddling->onPointerDown(e);
  }
  // The event names no object, so a stroke must end wherever the pointer is let go.
  void release() { rig.cuddling->onPointerUp(PointerEvent{}); }
  Button& button(const Ref<Button>& b) const { return *b.get(); }
};

// ---- feeding ------------------------------------------------------------------------------------

TEST_F(CareTest, FeedingRunsStageByStageAndCompletesOnce) {
  openCare(9);
  // Stored after the scene has started, so the dialog can show it only if the name is read late.
  keys::set(*store, keys::HorseName, "Star");
  PlayerScript& care = *rig.care;

  care.CornBtnClicked();
  EXPECT_TRUE(care.Corn.get()->playing);
  // Each delay is checked from both sides. The pour ends at 6 s, so it still runs at 5.99 and is
  // over at 6.02, with room for the frame that the timer falls on.
  runTo(5.99);
  EXPECT_TRUE(care.Corn.get()->playing);
  runTo(6.02);
  EXPECT_FALSE(care.Corn.get()->playing);
  runTo(7.49);
  EXPECT_TRUE(button(care.cornbtn).interactable);
  EXPECT_FALSE(care.movebtn.get()->activeSelf());
  // The lock comes at 7.5 s, a second and a half after the pour ended. The same step brings up the
  // move button and the first food.
  runTo(7.52);
  EXPECT_FALSE(button(care.cornbtn).interactable);
  EXPECT_TRUE(care.movebtn.get()->activeSelf());
  EXPECT_TRUE(care.food1.get()->activeSelf());

  // A move acts once; the second press of the same button is ignored.
  EXPECT_FALSE(button(care.oatsbtn).interactable);
  care.dragbucket();
  care.dragbucket();
  EXPECT_TRUE(care.isdrag1);
  EXPECT_TRUE(button(care.oatsbtn).interactable);
  EXPECT_TRUE(care.Hand2.get()->activeSelf());
  care.OatsBtnClicked();
  // Just past the 7.5 s lock, counted from the oats press.
  runFor(7.6);
  EXPECT_FALSE(button(care.oatsbtn).interactable);
  EXPECT_TRUE(care.move2btn.get()->activeSelf());
  care.dragbucket1();
  EXPECT_TRUE(button(care.barleybtn).interactable);
  EXPECT_TRUE(care.Hand3.get()->activeSelf());
  care.BarleyBtnClicked();
  runFor(7.6);
  EXPECT_TRUE(care.mixbtn.get()->activeSelf());
  EXPECT_TRUE(care.food3.get()->activeSelf());

  mark();
  care.mixbtnclicked();
  EXPECT_TRUE(care.Food.get()->get<Animation>()->enabled());
  runTo(1.0);
  care.mixbtnclicked();  // a second mix opens nothing more
  // The dialog opens 4 s after the first mix. A timer started by the second mix would fire at 5.0.
  runTo(3.99);
  EXPECT_FALSE(care.feedailoge.get()->activeSelf());
  runTo(4.02);
  EXPECT_TRUE(care.feedailoge.get()->activeSelf());
  // Waits past 5.0, so a second opening that put the name in front again would show in the text.
  runTo(6.0);
  EXPECT_EQ(care.feedtext.get()->text, "Star loves the feed!");

  mark();
  care.okbtnclicked();
  runTo(0.5);
  // A second OK half a second later must neither delay the completion at 5.5 s nor add another at
  // 6.0.
  care.okbtnclicked();
  EXPECT_FALSE(level(9).child(1)->activeSelf());
  EXPECT_TRUE(level(9).child(2)->activeSelf());
  runTo(5.49);
  EXPECT_FALSE(shown(handler().CompleteDialog));
  runTo(5.52);
  EXPECT_TRUE(shown(handler().CompleteDialog));
  // Runs well past 6.0 before reading the store, so a second completion would already have changed
  // the level or the cash.
  runFor(8.0);
  EXPECT_EQ(stored(keys::CurrentLevel), 10);
  EXPECT_EQ(stored(keys::Cash), 1000);
}

TEST_F(CareTest, FeedDialogNamesTheDefaultHorseWhenNoneIsStored) {
  openCare(9);
  // Called directly, without the feeding stages. With no stored name the dialog falls back to
  // "abc".
  rig.care->feedialooge();
  EXPECT_EQ(rig.care->feedtext.get()->text, "abc loves the feed!");
}

// Pressing a grain again before it locks pours again and locks again later; the button still
// locks 7.5 s after the first press.
TEST_F(CareTest, SecondPourBeforeTheLockLocksOnTime) {
  openCare(9);
  rig.care->CornBtnClicked();
  runTo(3.0);
  rig.care->CornBtnClicked();
  runTo(6.02);
  EXPECT_FALSE(rig.care->Corn.get()->playing);  // the first stop ends the pour
  runTo(7.49);
  EXPECT_TRUE(button(rig.care->cornbtn).interactable);
  runTo(7.52);
  EXPECT_FALSE(button(rig.care->cornbtn).interactable);
  // The second press has its own lock at 3.0+7.5=10.5 s. Running past it shows that the late lock
  // leaves the button locked and the move button up.
  runTo(10.6);
  EXPECT_FALSE(button(rig.care->cornbtn).interactable);
  EXPECT_TRUE(rig.care->movebtn.get()->activeSelf());
}

TEST_F(CareTest, BucketGlidesTowardsItsStationAndThenOnlyTheSecond) {
  openCare(9);
  Object& bucket = *rig.care->Bucket.get();
  rig.care->dragbucket();
  engine.frame(kDt);
  // One frame closes a sixtieth of the way.
  EXPECT_NEAR(bucket.worldPosition().x, 10.0f / 60.0f, 1e-3f);
  // Each frame leaves 59/60 of the gap. After about 300 frames the 10 units have shrunk to roughly
  // 0.06, so the bucket is close to its station but not exactly on it.
  runFor(5.0);
  EXPECT_GT(bucket.worldPosition().x, 9.9f);
  rig.care->dragbucket1();
  engine.frame(kDt);
  // The first glide ends when the second begins; otherwise both stations would pull at the bucket.
  EXPECT_FALSE(rig.care->isdrag1);
  runFor(5.0);
  EXPECT_NEAR(bucket.worldPosition().z, 10.0f, 0.1f);
  EXPECT_NEAR(bucket.worldPosition().x, 10.0f, 0.1f);
}

// ---- whistle and stroking -------------------------------------------------------------------------

TEST_F(CareTest, WhistleBringsTheHorseAndTheHintFiveSecondsLater) {
  openCare(3);
  rig.care->whistlebtnclicked();
  // The horse part shows at once, with no frame in between. Only the hint waits.
  EXPECT_TRUE(rig.horse->child(0)->activeSelf());
  runTo(4.99);
  EXPECT_FALSE(rig.care->HandIMG.get()->activeSelf());
  runTo(5.02);
  EXPECT_TRUE(rig.care->HandIMG.get()->activeSelf());
  pressHorse();
  engine.frame(kDt);
  EXPECT_FALSE(rig.care->HandIMG.get()->activeSelf());
}

TEST_F(CareTest, HintStaysAwayOnceStrokingHasBegun) {
  openCare(20);
  rig.care->whistlebtnclicked();
  pressHorse();
  runTo(1.0);
  release();
  // Past the 5 s at which the whistle would have shown the hint. The stroke had already begun and
  // ended by then.
  runTo(6.0);
  EXPECT_FALSE(rig.care->HandIMG.get()->activeSelf());
}

TEST_F(CareTest, StrokingFillsInFourSecondsOfDragAndCompletesOnce) {
  openCare(3);
  Image& bar = *handler().StaminaBar.get();
  // The level has to start with an empty bar, since the fills below are counted from zero.
  EXPECT_EQ(bar.fillAmount(), 0.0f);
  pressHorse();
  // The bar gains a quarter each second, so 2 s of holding fill half of it.
  runTo(2.0);
  release();
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.01f);
  // Letting go returns the horse to its idle state.
  EXPECT_EQ(rig.horse->get<Animator>()->state, "Idle 02");
  runTo(10.0);  // a pause keeps the fill
  EXPECT_NEAR(bar.fillAmount(), 0.5f, 0.01f);
  mark();
  pressHorse();
  // From 0.5, another 1.95 s give 0.9875, just short of full, so the component is still on. At
  // 2.05 s the bar has filled and the component has switched itself off.
  runTo(1.95);
  EXPECT_TRUE(rig.cuddling->enabled());
  runTo(2.05);
  EXPECT_FALSE(rig.cuddling->enabled());
  // Completion sets the bar to 0.9, so a finished stroke does not read as 1.
  EXPECT_FLOAT_EQ(bar.fillAmount(), 0.9f);
  runFor(3.0);
  release();
  // The handler is called directly and so reaches the component although it is disabled. The bar
  // and the stored rewards must not change again.
  pressHorse();
  runFor(2.0);
  EXPECT_FLOAT_EQ(bar.fillAmount(), 0.9f);
  EXPECT_TRUE(shown(handler().CompleteDialog));
  EXPECT_EQ(stored(keys::CurrentLevel), 4);
  EXPECT_EQ(stored(keys::Cash), 1000);
}

TEST_F(CareTest, PressesBesideTheHorseDoNotStroke) {
  openCare(3);
  PointerEvent e;
  // An object that is neither the horse nor a part of it.
  e.worldObject = zones_;
  rig.cuddling->onPointerDown(e);
  runFor(1.0);
  EXPECT_EQ(handler().StaminaBar.get()->fillAmount(), 0.0f);
}

TEST_F(CareTest, HeartsPopAroundTheHorseAndGoAfterASecond) {
  openCare(3);
  pressHorse();
  engine.frame(kDt);
  release();
  // A single frame of stroking is enough for the first heart, and releasing right away keeps a
  // second from joining it.
  ASSERT_EQ(heartsInScene("Heart"), 1);
  EXPECT_EQ(heartsInScene("Bubble"), 0);
  for (auto& o : engine.scene()->root().children()) {
    if (o->name() != "Heart") continue;
    glm::vec3 d = o->worldPosition() - rig.horse->worldPosition();
    // Hearts appear at varying offsets from the horse, so the check is a box around its position
    // rather than one point.
    EXPECT_TRUE(d.x >= 0.2f && d.x <= 2.2f && d.y >= 1.8f && d.y <= 2.25f && d.z >= 0.1f && d.z <= 0.7f);
  }
  runFor(0.9);
  EXPECT_EQ(heartsInScene("Heart"), 1);
  // Together with the 0.9 s before, this passes the heart's life of one second.
  runFor(0.2);
  EXPECT_EQ(heartsInScene("Heart"), 0);
}

TEST_F(CareTest, BathingMakesBubblesAndHidesTheLevelHint) {
  openCare(17);
  // The hint must be up first, or finding it hidden after the press would prove nothing.
  ASSERT_TRUE(shown(handler().HandAnimImage));
  pressHorse();
  engine.frame(kDt);
  release();
  EXPECT_FALSE(shown(handler().HandAnimImage));
  EXPECT_EQ(heartsInScene("Bubble"), 1);
  EXPECT_EQ(heartsInScene("Heart"), 0);
}

TEST_F(CareTest, NothingPopsWhileTheClockIsStopped) {
  openCare(3);
  // Frames still run at speed 0, but no game time passes, so a held press neither fills the bar
  // nor makes hearts.
  engine.clock.speed = 0.0f;
  pressHorse();
  runFor(1.0);
  EXPECT_EQ(heartsInScene("Heart"), 0);
  EXPECT_EQ(handler().StaminaBar.get()->fillAmount(), 0.0f);
}

// ---- naming -------------------------------------------------------------------------------------

TEST_F(CareTest, NamingContinuesByTheLevelPlayed) {
  struct Case {
    int level;
    bool ok;
    bool cutscene;
    bool gameplay;
  };
  // Level 1 opens neither screen, level 2 opens the cut-scene, and the later levels go on to
  // gameplay. OK and close lead to the same screen and differ only in what they store.
  for (Case c : {Case{1, true, false, false}, Case{1, false, false, false}, Case{2, true, true, false},
                 Case{2, false, true, false}, Case{3, true, false, true}, Case{12, false, false, true}}) {
    SCOPED_TRACE(fmt::format("level {} {}", c.level, c.ok ? "OK" : "close"));
    openCare(c.level);
    rig.naming->inputField.get()->setText("Pepper");
    if (c.ok) rig.naming->OkBtnClicked();
    else rig.naming->crossbtnclicked();
    EXPECT_FALSE(obj("/NameDialog").activeSelf());
    EXPECT_EQ(shownAt("/Cutscene"), c.cutscene);
    EXPECT_EQ(shownAt("/CutsceneText"), c.cutscene);
    EXPECT_EQ(shownAt("/GameplayScreen"), c.gameplay);
    // The same text is typed in both cases, so closing must drop it and keep "abc".
    EXPECT_EQ(handler().HorseName.get()->text, c.ok ? "Pepper" : "abc");
    EXPECT_EQ(keys::get(*store, keys::HorseName), c.ok ? "Pepper" : "abc");
    EXPECT_EQ(stored(keys::NameSelected), c.ok ? 1 : 0);
    store = ProgressStore::inMemory();  // the next case starts from a fresh store
    // The engine holds a plain pointer, and the assignment above destroyed the store it pointed
    // to.
    engine.store = store.get();
  }
}

// OK completes level 2 5.5 s after the press, close 4.5 s after it.
TEST_F(CareTest, NamingCompletesLevelTwoAfterItsCutScene) {
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "close");
    openCare(2);
    rig.naming->inputField.get()->setText("Pepper");
    ok ? rig.naming->OkBtnClicked() : rig.naming->crossbtnclicked();
    const double at = ok ? 5.5 : 4.5;
    // Looks 0.02 s to either side of the expected time, more than one frame each way.
    runTo(at - 0.02);
    EXPECT_FALSE(shown(handler().CompleteDialog));
    runTo(at + 0.02);
    EXPECT_TRUE(shown(handler().CompleteDialog));
  }
}

// The horse pick has already stored level 3; the cut-scene of level 2 still plays.
TEST_F(CareTest, NamingBranchesOnThePlayedLevelNotTheStoredOne) {
  openCare(2);
  // Written after the level was opened, so the stored level and the played one differ.
  keys::set(*store, keys::CurrentLevel, 3);
  rig.naming->crossbtnclicked();
  EXPECT_TRUE(shownAt("/Cutscene"));
  EXPECT_FALSE(shownAt("/GameplayScreen"));
}

// An OK and a close a second apart: the first decision wins, the level completes once.
TEST_F(CareTest, FirstNamingDecisionWins) {
  openCare(2);
  rig.naming->inputField.get()->setText("Pepper");
  rig.naming->OkBtnClicked();
  runTo(1.0);
  rig.naming->crossbtnclicked();
  rig.naming->OkBtnClicked();
  // The close at 1.0 would complete at 1.0+4.5=5.5 s, the same moment as the first OK, and the
  // second OK at 6.5. Ten more seconds cover them all.
  runFor(10.0);
  EXPECT_EQ(stored(keys::CurrentLevel), 3);
  EXPECT_EQ(stored(keys::totalLevels), 2);
  EXPECT_EQ(stored(keys::Cash), 1000);
  EXPECT_EQ(analyticsCount("Level Complete 2"), 2);  // one progression event and one named event
}

TEST_F(CareTest, OkWaitsForANameAndStoresItTrimmed) {
  openCare(3);
  keys::set(*store, keys::HorseName, "Old");
  Button& ok = *rig.naming->OKBtn.get();
  InputField& field = *rig.naming->inputField.get();
  field.setText("   ");
  // The button follows the field once a frame, so a frame must run before its state is read.
  engine.frame(kDt);
  EXPECT_FALSE(ok.interactable);
  rig.naming->OkBtnClicked();  // an OK that reaches it anyway stores nothing
  EXPECT_EQ(keys::get(*store, keys::HorseName), "Old");
  EXPECT_TRUE(obj("/NameDialog").activeSelf());
  // The spaces around the name count neither against the button nor in what is stored.
  field.setText("  Moonlight  ");
  engine.frame(kDt);
  EXPECT_TRUE(ok.interactable);
  rig.naming->OkBtnClicked();
  EXPECT_EQ(keys::get(*store, keys::HorseName), "Moonlight");
  EXPECT_EQ(handler().HorseName.get()->text, "Moonlight");
}

TEST(StoredName, TrimsAndCutsWholeCharacters) {
  struct Case {
    const char* typed;
    const char* kept;
  };
  // The limit is 24 characters, not bytes: 26 letters are cut to 24, while 23 letters and a
  // four-byte character are kept at 27 bytes. A sequence cut short at the end is dropped.
  for (Case c : {Case{"  Star \t", "Star"}, Case{"", ""}, Case{" \n ", ""},
                 Case{"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrstuvwx"},
                 // 23 letters and a horse: the horse is the 24th character and stays whole
                 Case{"abcdefghijklmnopqrstuvw\xF0\x9F\x90\xB4xyz", "abcdefghijklmnopqrstuvw\xF0\x9F\x90\xB4"},
                 Case{"Zo\xC3\xAB", "Zo\xC3\xAB"}, Case{"ab\xF0\x9F", "ab"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(names::storedName(c.typed), c.kept);
  }
}

// ---- story text -----------------------------------------------------------------------------------

class StoryTest : public CareTest {
 protected:
  TextTyper* typer = nullptr;
  Text* widget = nullptr;
  Object* ok = nullptr;

  // Opens the level without the care objects, so rig stays empty in these tests. The message is
  // set on the text widget before the typer's first frame, because that is where the typer takes
  // it from.
  void openStory(const std::string& message, float pause) {
    open(4);
    Object& root = engine.scene()->root();
    Object& screen = put(root, "Story", true);
    widget = &screen.add<Text>();
    widget->text = message;
    typer = &screen.add<TextTyper>();
    typer->letterPause = pause;
    ok = &put(root, "StoryOk", false);
    typer->okbutton = ok;
    engine.frame(kDt);  // the typer starts
    mark();
  }
};

TEST_F(StoryTest, TypesOneWholeCharacterPerStep) {
  openStory("Zo\xC3\xAB \xF0\x9F\x90\xB4", 0.1f);
  EXPECT_EQ(widget->text, "Zo\xC3\xAB \xF0\x9F\x90\xB4");  // whole until typing starts
  const std::vector<std::string> steps = {"Z", "Zo", "Zo\xC3\xAB", "Zo\xC3\xAB ", "Zo\xC3\xAB \xF0\x9F\x90\xB4"};
  // Character k shows 0.01 + k * 0.1 s after the start.
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE(k);
    // Looks 0.03 s after a character is due, long before the next. Character 2 is due at 0.21, is
    // checked at 0.24, and its successor comes at 0.31.
    runTo(0.01 + 0.1 * static_cast<double>(k) + 0.03);
    EXPECT_EQ(widget->text, steps[k]);
  }
}

TEST_F(StoryTest, OkButtonShowsEightSecondsAfterTypingBegan) {
  // More than 50 characters at half a second each take over 25 s, so the button cannot be waiting
  // for the typing to end.
  openStory("A long story that is still typing when the button shows.", 0.5f);
  runTo(7.99);
  EXPECT_FALSE(ok->activeSelf());
  runTo(8.04);
  EXPECT_TRUE(ok->activeSelf());
}

TEST_F(StoryTest, PausesThatAreNotSecondsCountAsNone) {
  // NaN fails every ordered comparison, so testing for a negative pause alone would not catch it.
  for (float pause : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(pause);
    openStory("abc", pause);
    // With no pause, all three characters are out well within a tenth of a second.
    runTo(0.1);
    EXPECT_EQ(widget->text, "abc");
  }
}

TEST_F(StoryTest, ScreenHiddenWhileTypingShowsTheWholeMessageAgain) {
  openStory("Once upon a time", 0.2f);
  runTo(0.5);
  // At 0.5 s only the characters due at 0.01, 0.21 and 0.41 are out. This makes sure that typing
  // really was interrupted.
  ASSERT_NE(widget->text, "Once upon a time");
  widget->object().setActive(false);
  runTo(1.0);
  widget->object().setActive(true);
  // No frame runs between showing the screen and this check, so the whole text must be back at
  // once.
  EXPECT_EQ(widget->text, "Once upon a time");
}

TEST_F(StoryTest, EmptyMessageStaysEmpty) {
  openStory("", 0.1f);
  runTo(1.0);
  EXPECT_EQ(widget->text, "");
}

// ---- the cut-scene button -------------------------------------------------------------------------

TEST_F(CareTest, CutSceneButtonStartsTheLevelOnce) {
  open(5);
  Object& cut = engine.scene()->root().addChild("Cutscene");
  auto& button = cut.add<CutSceneScript>();
  // The one press closes the objective, starts the level and brings up the checkpoint dialog.
  button.ObjectiveVuttonClicked();
  EXPECT_FALSE(shown(handler().ObjectiveDialog));
  EXPECT_TRUE(handler().isGameStart);
  EXPECT_EQ(handler().RunBtnVal, 1);
  EXPECT_TRUE(shown(handler().checkpointDialog));
  // Closing the checkpoint dialog is what frees the horse.
  handler().OkBtnClicked();
  EXPECT_TRUE(controller().enabled());
  button.ObjectiveVuttonClicked();
  // The level can also be started from the objective dialog, so that way is tried again too.
  handler().ObjectiveOkBtnClicked();
  EXPECT_EQ(handler().RunBtnVal, 1);         // the run is not toggled back
  EXPECT_TRUE(controller().enabled());       // nor is the horse frozen again
}

TEST_F(CareTest, RelaxTimerIsScheduledOncePerScene) {
  play(16);
  handler().ObjectiveOkBtnClicked();
  runFor(2.1);
  Object& relax = child(handler().HorseRelaxButton, 0);
  EXPECT_TRUE(shown(relax));
  relax.setActive(false);
  // Longer than the roughly 2 s the button first took, so a timer that ran again would have shown
  // it.
  runFor(3.0);
  EXPECT_FALSE(shown(relax));
}

}  // namespace
}  // namespace hb::test
