// The component lifecycle as the frame loop drives it: awake, enable, start, update,
// after-update, disable, destroy; and changes to the tree while it is walked.
#include "core_support.h"

#include "platform/scene/engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>

namespace hb {
namespace {

using test::journal;
using test::Recorder;

// Builds small object trees in a real Engine, runs frames with a fixed step and compares the text
// that components leave in the shared journal, where the order of entries is the order of the
// callbacks. The journal is one static shared by the tests, so the fixture clears it first, and
// many tests clear it again after a warm-up frame so that awake, enable and start do not mix with
// the step being checked. Small helper components make their changes from inside update, which is
// how a test alters the tree while the frame is walking it.
constexpr float kDt = 1.0f / 60.0f;

// gtest builds a new fixture for each test, so the engine and its scene start fresh, while the
// registry and the journal carry over. A test that opens another scene and goes on using it has to
// store the new address in scene.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    test::registerCoreTestClasses();
    // Entries left by an earlier test would stand in front of the expected text in joined()
    // comparisons.
    journal().clear();
    scene = &engine.openEmptyScene("Test");
  }
  Engine engine;
  Scene* scene = nullptr;
};

TEST_F(Lifecycle, FirstFrameRunsStartBeforeUpdateAndStartOnlyOnce) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  // The object is already active in a scene, so awake and enable come from this call and need no
  // frame.
  o.add<Recorder>("a");
  EXPECT_EQ(journal().joined(), "a:awake a:enable") << "awake and enable run when the component arrives";
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "a:awake a:enable a:start a:update a:late");
  // With the first frame wiped, a start that ran again would show up as an extra a:start in the
  // next comparison.
  journal().clear();
  engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "a:update a:late a:update a:late");
}

// The steps share one parent, child and component, and each begins in the state the step before
// left, so their order is part of the test.
TEST_F(Lifecycle, UpdatesRunOnlyWhileEnabledAndActive) {
  Object& parent = scene->attach(std::make_unique<Object>("Parent"));
  Object& child = parent.addChild("Child");
  auto& r = child.add<Recorder>("a");
  // Uses up the one start, so the steps below see plain updates.
  engine.frame(kDt);  // started
  journal().clear();

  struct Step {
    const char* what;
    std::function<void()> change;
    bool updates;
  };
  // After the parent goes off and the component is disabled too, two things hold it back.
  // Switching the parent on removes one of them, so updates stay false until the last step enables
  // the component.
  const Step steps[] = {
      {"component disabled", [&] { r.setEnabled(false); }, false},
      {"component enabled again", [&] { r.setEnabled(true); }, true},
      {"own object off", [&] { child.setActive(false); }, false},
      {"own object on", [&] { child.setActive(true); }, true},
      {"parent off", [&] { parent.setActive(false); }, false},
      {"component disabled under an inactive parent", [&] { r.setEnabled(false); }, false},
      {"parent on, component still disabled", [&] { parent.setActive(true); }, false},
      {"component enabled", [&] { r.setEnabled(true); }, true},
  };
  for (const Step& s : steps) {
    s.change();
    // Drops the callbacks of the change and the frame of the step before, so a count of 1 means
    // one update in this frame.
    journal().clear();
    engine.frame(kDt);
    EXPECT_EQ(journal().count("a:update"), s.updates ? 1 : 0) << s.what;
    EXPECT_EQ(journal().count("a:late"), s.updates ? 1 : 0) << s.what;
  }
  EXPECT_EQ(journal().count("a:start"), 0) << "start ran once, on the first frame";
}

// The journal is not cleared here, so the counts cover the whole life of the component. Arrival
// gives 1 enable and the three rounds add 3, making 4; the rounds give 3 disables and the final
// switch-off makes 4.
TEST_F(Lifecycle, TogglingTheParentCallsEnableAndDisableEveryTimeAndAwakeOnce) {
  Object& parent = scene->attach(std::make_unique<Object>("Parent"));
  Object& child = parent.addChild("Child");
  child.add<Recorder>("a");
  engine.frame(kDt);
  for (int i = 0; i < 3; ++i) {
    parent.setActive(false);
    engine.frame(kDt);
    parent.setActive(true);
    engine.frame(kDt);
  }
  parent.setActive(false);
  parent.setActive(false);  // no change: no callback
  EXPECT_EQ(journal().count("a:awake"), 1);
  EXPECT_EQ(journal().count("a:start"), 1);
  EXPECT_EQ(journal().count("a:enable"), 4);
  EXPECT_EQ(journal().count("a:disable"), 4);
}

TEST_F(Lifecycle, AComponentOnAnInactiveObjectWaitsForItsFirstActivation) {
  auto made = std::make_unique<Object>("Dialog");
  // Switched off before it joins the scene; an active object would have its recorder awakened on
  // attach.
  made->setActive(false);
  made->add<Recorder>("a");
  Object& dialog = scene->attach(std::move(made));
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "") << "nothing runs on an object that was never active";

  // Awake was put off, not lost: the first activation runs it and then enable at once, while start
  // still waits for the frame.
  dialog.setActive(true);
  EXPECT_EQ(journal().joined(), "a:awake a:enable");
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "a:awake a:enable a:start a:update a:late");
}

// A disabled component differs from one on an inactive object: awake still runs on arrival, and
// enable and start are what is held back.
TEST_F(Lifecycle, ADisabledComponentIsAwakenedButNotStartedUntilEnabled) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  // Made by hand because it has to be disabled before the object receives it; add would run enable
  // before setEnabled(false) could be called.
  auto r = std::make_unique<Recorder>("a");
  r->setEnabled(false);
  // The pointer is empty after the move, so the component is reached through the returned
  // reference, cast back to the type that was passed in.
  auto& rec = static_cast<Recorder&>(o.addComponent(std::move(r)));
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "a:awake");
  rec.setEnabled(true);
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "a:awake a:enable a:start a:update a:late");
}

// Adds a recorder to its own object during its first update.
class Spawner : public Component {
 public:
  // Grows the component list of the very object the walk is visiting. Without the flag the second
  // frame would add another recorder, and its awake and enable would spoil the second comparison.
  void update() override {
    if (!spawned) object().add<Recorder>("new");
    spawned = true;
  }
  bool spawned = false;
};

// Awake and enable run inside the add call, in the middle of the walk, while the phases driven by
// the frame wait for the next one.
TEST_F(Lifecycle, AComponentAddedDuringUpdateStartsNextFrame) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  o.add<Spawner>();
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "new:awake new:enable") << "no start, update or after-update in the frame it came";
  journal().clear();
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "new:start new:update new:late");
}

// Makes a copy of a template object during its first update (hearts, bubbles).
class Copier : public Component {
 public:
  void update() override {
    if (done) return;
    done = true;
    auto copy = std::make_unique<Object>("Heart");
    copy->add<Recorder>("heart");
    // The recorder is already on the copy, so attaching is what wakes it. The copy goes under the
    // scene root, not under this object, which is why the test finds it at /Heart.
    object().scene()->attach(std::move(copy));
  }
  bool done = false;
};

TEST_F(Lifecycle, AnObjectMadeDuringUpdateIsAwakeAtOnceAndStartsNextFrame) {
  scene->attach(std::make_unique<Object>("Spawner")).add<Copier>();
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "heart:awake heart:enable");
  ASSERT_NE(scene->find("/Heart"), nullptr);
  journal().clear();
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "heart:start heart:update heart:late");
}

// Destroys a component or an object from its update.
class Destroyer : public Component {
 public:
  Component* victim = nullptr;
  Object* victimObject = nullptr;
  bool self = false;
  // The requests are cleared so that a later frame does not ask again for something already
  // removed. The writes after destroyComponent(this) still touch this object, so they depend on
  // removal waiting for the end of the frame.
  void update() override {
    if (victim) object().destroyComponent(victim);
    if (victimObject) object().scene()->destroy(victimObject);
    if (self) object().destroyComponent(this);
    victim = nullptr;
    victimObject = nullptr;
    self = false;
  }
};

TEST_F(Lifecycle, DestroyingALaterComponentDuringUpdateSkipsItAndRemovesItAtTheEndOfTheFrame) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  auto& d = o.add<Destroyer>();
  // Added after the destroyer, so its turn in the walk is still to come when it is destroyed.
  auto& victim = o.add<Recorder>("v");
  engine.frame(kDt);
  journal().clear();
  // Taken while the victim lives; after the frame the plain reference may no longer be used, but
  // the Ref can still be asked.
  Ref<Recorder> ref(victim);

  d.victim = &victim;
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "v:disable v:destroy") << "no update after it was destroyed";
  EXPECT_FALSE(ref) << "removed at the end of the frame";
  EXPECT_EQ(o.components().size(), 1u);
  // One more frame shows that the removed component is neither walked nor destroyed a second time.
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "v:disable v:destroy");
}

TEST_F(Lifecycle, AComponentMayDestroyItselfDuringItsUpdate) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  auto& d = o.add<Destroyer>();
  // Stands behind the destroyer in the list, so its update and late entries prove that the walk
  // got past the component that removed itself.
  o.add<Recorder>("after");
  engine.frame(kDt);
  journal().clear();
  d.self = true;
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "after:update after:late") << "the rest of the walk goes on";
  ASSERT_EQ(o.components().size(), 1u);
  EXPECT_EQ(o.get<Destroyer>(), nullptr);
}

// Unlike a destroyed component, which is skipped, a destroyed object still gets its update and
// late update in this frame. At the end the whole tree is disabled, parent first, before destroy
// runs on any of it.
TEST_F(Lifecycle, DestroyingAnObjectDuringUpdateEndsItsTreeAtTheEndOfTheFrame) {
  Object& a = scene->attach(std::make_unique<Object>("A"));
  auto& d = a.add<Destroyer>();
  Object& b = scene->attach(std::make_unique<Object>("B"));
  b.add<Recorder>("b");
  b.addChild("Inner").add<Recorder>("inner");
  engine.frame(kDt);
  journal().clear();
  Ref<Object> bRef(b);

  d.victimObject = &b;
  engine.frame(kDt);
  // The walk had already taken B in: it finishes its frame, then ends with the frame.
  EXPECT_EQ(journal().joined(),
            "b:update inner:update b:late inner:late b:disable inner:disable b:destroy inner:destroy");
  EXPECT_FALSE(bRef);
  EXPECT_EQ(scene->find("/B"), nullptr);
  EXPECT_EQ(scene->root().childCount(), 1u);
  engine.frame(kDt);  // nothing of B is touched again
}

// Inner is asked for by itself and also goes as part of B, and B is asked for twice, yet
// inner:destroy must appear once. The requests are made between frames and the next frame carries
// them out.
TEST_F(Lifecycle, DestroyingAnObjectTwiceInOneFrameEndsItOnce) {
  Object& a = scene->attach(std::make_unique<Object>("A"));
  Object& b = scene->attach(std::make_unique<Object>("B"));
  Object& inner = b.addChild("Inner");
  inner.add<Recorder>("inner");
  engine.frame(kDt);
  journal().clear();
  scene->destroy(&inner);
  scene->destroy(&b);
  scene->destroy(&b);
  engine.frame(kDt);
  EXPECT_EQ(journal().count("inner:destroy"), 1);
  EXPECT_EQ(scene->root().childCount(), 1u);
  EXPECT_EQ(scene->root().child(0), &a);
}

// Runs a change from its update, once.
class Changer : public Component {
 public:
  std::function<void()> change;
  void update() override {
    // The exchange empties the member before the call, so the function runs once and stays alive
    // as a temporary while it runs, even if it were to assign a new change.
    if (change) std::exchange(change, nullptr)();
  }
};

TEST_F(Lifecycle, ChangesMadeDuringTheWalkTakeEffectAsTheyHappen) {
  // Tree order A, B, C, D; A's update changes the later ones.
  Object& a = scene->attach(std::make_unique<Object>("A"));
  auto& changer = a.add<Changer>();
  auto& b = scene->attach(std::make_unique<Object>("B")).add<Recorder>("b");
  Object& c = scene->attach(std::make_unique<Object>("C"));
  c.add<Recorder>("c");
  auto& d = scene->attach(std::make_unique<Object>("D")).add<Recorder>("d");
  // Disabled after it arrived but before any frame, so it has been awakened and enabled but never
  // started; that is why d:start turns up later.
  d.setEnabled(false);
  engine.frame(kDt);
  journal().clear();

  // Captures locals by reference and runs inside the next frame call, while they are still in
  // scope.
  changer.change = [&] {
    b.setEnabled(false);
    b.setEnabled(true);  // back on before its turn: it still runs
    c.setActive(false);  // switched off before its turn: skipped
    d.setEnabled(true);  // was off when the walk began: joins next frame
  };
  engine.frame(kDt);
  // The first four entries are written by the change itself during A's update. Of the later three,
  // b alone is still walked: c is off and d waits.
  EXPECT_EQ(journal().joined(), "b:disable b:enable c:disable d:enable b:update b:late");
  journal().clear();
  engine.frame(kDt);
  // d:start comes before b:update although B is earlier in the tree, because starts are done
  // before the first update, just as updates are done before the first late update.
  EXPECT_EQ(journal().joined(), "d:start b:update d:update b:late d:late");
  c.setActive(true);
  // Cleared after the switch so that c:enable stays out. There is no c:start either, since c
  // started in the first frame.
  journal().clear();
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "b:update c:update d:update b:late c:late d:late");
}

// Even links carry a second recorder, so the order within an object is checked along with the
// order down the tree: 0, 0+, 1, 2, 2+, 3 and so on.
TEST_F(Lifecycle, ADeepChainUpdatesInTreeOrderOncePerFrame) {
  Object* at = &scene->attach(std::make_unique<Object>("Top"));
  constexpr int kDepth = 2000;
  std::vector<Recorder*> links;
  for (int i = 0; i < kDepth; ++i) {
    at = &at->addChild("Link");
    links.push_back(&at->add<Recorder>(std::to_string(i)));
    if (i % 2 == 0) at->add<Recorder>(std::to_string(i) + "+");  // a second on every other link
  }
  engine.frame(kDt);
  journal().clear();
  // Links 0 to 999 stay active and link 1000 takes everything below it along. That leaves 1000
  // first recorders and 500 second ones, so 1500 updates are expected.
  links[kDepth / 2]->object().setActive(false);  // cuts off the lower half
  engine.frame(kDt);
  std::vector<std::string> expected;
  for (int i = 0; i < kDepth / 2; ++i) {
    expected.push_back(std::to_string(i) + ":update");
    if (i % 2 == 0) expected.push_back(std::to_string(i) + "+:update");
  }
  auto& e = journal().entries;
  std::vector<std::string> updates;
  // The journal also holds the disables of the lower half and the late updates, so the updates are
  // picked out in order before comparing.
  std::copy_if(e.begin(), e.end(), std::back_inserter(updates), [](auto& x) { return x.ends_with(":update"); });
  EXPECT_EQ(updates, expected);
}

// Still branches (nothing under them updates) are passed over by the frame's walk once it has
// seen them; whatever then changes deep inside one must still reach the walk.
TEST_F(Lifecycle, AChangeDeepInAStillBranchIsWalkedTheNextFrame) {
  struct Case {
    const char* what;
    std::function<void(Object& deep)> change;
  } cases[] = {
      {"a component added", [](Object& deep) { deep.add<Recorder>("r"); }},
      {"a disabled one enabled",
       [this](Object& deep) {
         // The recorder is switched off before it has seen a frame; the two frames that follow let
         // the walk find the branch still again before it is enabled.
         auto& r = deep.add<Recorder>("r");
         r.setEnabled(false);
         engine.frame(kDt);
         engine.frame(kDt);
         journal().clear();
         r.setEnabled(true);
       }},
      {"a child made", [](Object& deep) { deep.addChild("New").add<Recorder>("r"); }},
      {"switched on while a branch above was off",
       [this](Object& deep) {
         Object& hidden = deep.addChild("Hidden");
         hidden.add<Recorder>("r");
         hidden.setActive(false);
         engine.frame(kDt);
         engine.frame(kDt);
         // This is Deeper, the parent of Deep, so the object switched off and the one switched on
         // below it both lie inside the still branch. The change has to be remembered until Deeper
         // is active again.
         Object* still = deep.parent();
         still->setActive(false);
         hidden.setActive(true);  // under an inactive branch: nothing is walked yet
         engine.frame(kDt);
         still->setActive(true);
         journal().clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal().clear();
    // A new scene for each case keeps recorders of the earlier cases from being counted as r.
    scene = &engine.openEmptyScene("Test");
    Object& top = scene->attach(std::make_unique<Object>("Top"));
    // Keeps updating, so the walk has a reason to visit Top each frame while it passes over the
    // branch beneath.
    top.add<Recorder>("top");
    Object& deep = top.addChild("Still").addChild("Deeper").addChild("Deep");
    engine.frame(kDt);
    engine.frame(kDt);  // the branch has been walked and found still
    c.change(deep);
    journal().clear();
    engine.frame(kDt);
    // Exactly one: zero would mean the change was missed, two that the branch was walked twice.
    EXPECT_EQ(journal().count("r:update"), 1) << journal().joined();
    EXPECT_EQ(journal().count("top:update"), 1);
  }
}

// The frame calls a phase only on components whose class does something in it; a class that
// takes its update from a base between it and Component is still called.
class LateOnly : public Component {
 public:
  static void reflect(ClassBuilder<LateOnly>&) {}
  void start() override { journal().entries.push_back("late-only:start"); }
  void lateUpdate() override { journal().entries.push_back("late-only:late"); }
};
// Overrides no callback. It is placed between the others so that passing over it must not disturb
// their turns.
class Quiet : public Component {
 public:
  static void reflect(ClassBuilder<Quiet>&) {}
};
// Declares no callback of its own, so a check that looked at this class alone would wrongly leave
// it out of the update walk.
class TakesItsBasesUpdate : public Recorder {
 public:
  TakesItsBasesUpdate() : Recorder("inherited") {}
  static void reflect(ClassBuilder<TakesItsBasesUpdate>&) {}
};

TEST_F(Lifecycle, EachPhaseReachesEveryClassThatHasItWhateverTheOthersDo) {
  Registry::global().add<LateOnly>("LateOnlyForTest");
  Registry::global().add<Quiet>("QuietForTest");
  Registry::global().add<TakesItsBasesUpdate>("TakesItsBasesUpdateForTest");
  Object& o = scene->attach(std::make_unique<Object>("Mixed"));
  o.add<Quiet>();
  o.add<LateOnly>();
  o.add<Quiet>();
  o.add<TakesItsBasesUpdate>();
  o.add<Recorder>("own");
  engine.frame(kDt);
  journal().clear();
  engine.frame(kDt);
  // The two updates come first, then the three late updates, each group in the order the
  // components were added. LateOnly stands before the others yet leaves nothing in the update
  // phase.
  EXPECT_EQ(journal().joined(), "inherited:update own:update late-only:late inherited:late own:late");
  // A component the walk passed over for its phase still counts once it is switched on later.
  o.get<LateOnly>()->setEnabled(false);
  engine.frame(kDt);
  journal().clear();
  o.get<LateOnly>()->setEnabled(true);
  engine.frame(kDt);
  EXPECT_EQ(journal().joined(), "inherited:update own:update late-only:late inherited:late own:late");
}

TEST_F(Lifecycle, TheSceneListOfAClassFollowsAddsAndRemovals) {
  // Asks the scene again on each call and strings the labels together in list order, so one short
  // text checks both membership and order.
  auto labels = [&] {
    std::string s;
    for (Recorder* r : scene->each<Recorder>()) s += r->label;
    return s;
  };
  Object& a = scene->attach(std::make_unique<Object>("A"));
  a.add<Recorder>("a");
  EXPECT_EQ(labels(), "a");
  auto made = std::make_unique<Object>("B");
  made->setActive(false);
  made->addChild("Inner").add<Recorder>("i");
  Object& b = scene->attach(std::move(made));
  EXPECT_EQ(labels(), "ai") << "inactive ones are listed too, in tree order";
  // A comes before B in the tree, so l lands between a and i although it was added last.
  auto& late = a.add<Recorder>("l");
  EXPECT_EQ(labels(), "ali");
  // Both removals wait for the frame, so the list is read again after it has run.
  a.destroyComponent(&late);
  scene->destroy(&b);
  engine.frame(kDt);
  EXPECT_EQ(labels(), "a") << "gone once the frame removed them";
  EXPECT_EQ(scene->single<Recorder>(), a.get<Recorder>());
}

TEST_F(Lifecycle, TheSceneEndingDisablesThenDestroysEverything) {
  Object& o = scene->attach(std::make_unique<Object>("Horse"));
  o.add<Recorder>("a");
  auto off = std::make_unique<Object>("Off");
  off->setActive(false);
  off->add<Recorder>("off");
  scene->attach(std::move(off));
  engine.frame(kDt);
  journal().clear();
  // Opening the next scene ends the current one, so scene and o must not be used after this call.
  engine.openEmptyScene("Next");
  auto& e = journal().entries;
  // Gives the position of the first match, or the size of the journal when there is none. The
  // counts are asserted first so that a missing entry cannot pass as an order.
  auto at = [&](const char* x) { return std::find(e.begin(), e.end(), x) - e.begin(); };
  ASSERT_EQ(journal().count("a:disable"), 1) << journal().joined();
  ASSERT_EQ(journal().count("a:destroy"), 1) << journal().joined();
  EXPECT_LT(at("a:disable"), at("a:destroy"));
  EXPECT_EQ(journal().count("off:disable"), 0) << "what was never enabled is not disabled";
}

}  // namespace
}  // namespace hb
