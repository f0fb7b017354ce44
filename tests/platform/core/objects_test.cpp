// Objects: the active flag and how it follows the parents, children by position, paths.
#include "core_support.h"

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace hb {
namespace {

using test::LogCapture;

// Level/
//   Start
//   Track/
//     Ring0
//     Ring1
//     Ring2
//   Goal
std::unique_ptr<Object> makeLevel() {
  // The tests rely on these names and positions: Track is child 1 of Level and Ring2 is child 2 of
  // Track. The tree belongs to the caller and is in no scene until a test attaches it.
  auto level = std::make_unique<Object>("Level");
  level->addChild("Start");
  Object& track = level->addChild("Track");
  track.addChild("Ring0");
  track.addChild("Ring1");
  track.addChild("Ring2");
  level->addChild("Goal");
  return level;
}

// The own flag and the effective one are read side by side: switching a parent changes the second
// for everything below and leaves the first alone.
TEST(Objects, ActiveInHierarchyFollowsEveryParent) {
  auto level = makeLevel();
  Object* ring = level->find("Track/Ring1");
  ASSERT_NE(ring, nullptr);
  EXPECT_TRUE(ring->activeInHierarchy());

  level->setActive(false);
  EXPECT_TRUE(ring->activeSelf()) << "a parent's flag does not change the child's own flag";
  EXPECT_FALSE(ring->activeInHierarchy());

  level->setActive(true);
  level->find("Track")->setActive(false);
  EXPECT_FALSE(ring->activeInHierarchy());
  EXPECT_TRUE(level->find("Goal")->activeInHierarchy()) << "a sibling of the switched-off branch stays on";

  // Set while Track is still off, so nothing visible changes yet. When Track comes back, Ring0
  // turns on and Ring1 does not.
  ring->setActive(false);
  level->find("Track")->setActive(true);
  EXPECT_FALSE(ring->activeInHierarchy()) << "the child's own flag still holds it off";
  EXPECT_TRUE(level->find("Track/Ring0")->activeInHierarchy());
}

// The flag is kept rather than worked out: it must follow a branch moved under another parent,
// and be right everywhere below before the first activation callback looks at it.
TEST(Objects, ActiveInHierarchyFollowsAMovedBranchAndIsRightInsideCallbacks) {
  auto shelf = std::make_unique<Object>("Shelf");
  shelf->setActive(false);
  // The level arrives fully built with its own flags on, so joining an inactive parent has to push
  // the new state down to Ring2, three levels below Shelf.
  shelf->addChild(makeLevel());
  EXPECT_FALSE(shelf->find("Level/Track/Ring2")->activeInHierarchy()) << "built under an inactive parent";
  // Hands the branch back to the caller and must work the state out again, this time without
  // Shelf.
  std::unique_ptr<Object> level = shelf->detachChild(0);
  EXPECT_TRUE(level->find("Track/Ring2")->activeInHierarchy()) << "taken out, it answers to its own flags";

  // What a callback sees while a branch is switched on and off inside a running scene.
  struct Watcher : Component {
    std::vector<std::string>* seen = nullptr;
    void onEnable() override { note("on"); }
    void onDisable() override { note("off"); }
    // Looks at a ring two levels below the component's own object, to see whether the flags down
    // there were already right when the callback ran.
    void note(const char* what) {
      Object* ring = object().find("Track/Ring0");
      seen->push_back(std::string(what) + (ring && ring->activeInHierarchy() ? " ring on" : " ring off"));
    }
  };
  std::vector<std::string> seen;
  Scene scene("Test", nullptr);
  // Off before the watcher is added and the level attached, so onEnable first fires at the
  // setActive(true) below.
  level->setActive(false);
  level->add<Watcher>().seen = &seen;
  Object& placed = scene.attach(std::move(level));
  placed.setActive(true);
  placed.setActive(false);
  // Both entries show the new state: the ring is already on when onEnable runs and already off
  // when onDisable runs, so flags change throughout the branch before the callbacks.
  EXPECT_EQ(seen, (std::vector<std::string>{"on ring on", "off ring off"}));
}

TEST(Objects, ChildrenAreReachedByPositionInTheOrderTheyWereAdded) {
  auto level = makeLevel();
  ASSERT_EQ(level->childCount(), 3u);
  EXPECT_EQ(level->child(0)->name(), "Start");
  EXPECT_EQ(level->child(1)->name(), "Track");
  EXPECT_EQ(level->child(2)->name(), "Goal");
  EXPECT_EQ(level->child(1)->child(2)->name(), "Ring2");
  // Checks the link upwards as well, since paths and world transforms depend on it.
  EXPECT_EQ(level->child(1)->child(0)->parent(), level->child(1));
}

TEST(Objects, AChildPositionOutOfRangeGivesNullAndSaysHowManyChildrenThereAre) {
  // The level sits in a scene so that the warnings can name it as /Level; an object without a
  // parent is its own root.
  auto scene = std::make_unique<Scene>("Test", nullptr);
  Object& level = scene->attach(makeLevel());
  // Capturing starts after the tree is built, so the two warnings counted come from the two
  // lookups below.
  LogCapture log;
  EXPECT_EQ(level.child(3), nullptr);
  EXPECT_EQ(level.find("Track")->child(7), nullptr);
  ASSERT_EQ(log.count(log::Level::Warn), 2) << log.all();
  EXPECT_TRUE(log.contains("/Level has no child 3 (it has 3)")) << log.all();
  EXPECT_TRUE(log.contains("/Level/Track has no child 7 (it has 3)")) << log.all();
}

TEST(Objects, FindWalksNamesAndChildPositions) {
  auto level = makeLevel();
  struct Case {
    const char* path;
    const char* found;  // nullptr: nothing there
  };
  // A step is a child's name, a # with a position counted from 0, a single dot for staying or two
  // dots for going up. In #1/#2, child 1 of Level is Track and child 2 of Track is Ring2. The
  // empty path gives the object itself.
  const Case cases[] = {
      {"Track/Ring1", "Ring1"},
      {"#1/#2", "Ring2"},
      {"Track/#0", "Ring0"},
      {"#2", "Goal"},
      {"Track/../Goal", "Goal"},
      {"./Start", "Start"},
      {"", "Level"},
      {"#3", nullptr},           // past the last child
      {"Track/#3", nullptr},
      {"#-1", nullptr},
      {"#1x", nullptr},          // not a number
      {"Ring1", nullptr},        // a grandchild is not a child
      {"Track/Ring1/Deeper", nullptr},
      {"Nowhere/Ring1", nullptr},
  };
  for (const Case& c : cases) {
    Object* o = level->find(c.path);
    if (!c.found) {
      EXPECT_EQ(o, nullptr) << "path \"" << c.path << "\" found " << (o ? o->name() : "");
    } else {
      // Asserted, not just expected, because the next line reads the name through the pointer.
      ASSERT_NE(o, nullptr) << "path \"" << c.path << "\"";
      EXPECT_EQ(o->name(), c.found) << "path \"" << c.path << "\"";
    }
  }
}

TEST(Objects, ScenePathsAreAbsoluteAndRoundTrip) {
  Scene scene("Test", nullptr);
  Object& level = scene.attach(makeLevel());
  // Found by position but reported by name: path() gives /Level/Track/Ring2, and looking that up
  // leads back to the same object.
  Object* ring = scene.find("/Level/#1/#2");
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->path(), "/Level/Track/Ring2");
  EXPECT_EQ(scene.find(ring->path()), ring);
  EXPECT_EQ(scene.find("Level"), nullptr) << "scene paths start at the root";
  // The top object here is the one attached to the scene, not the scene's own root object.
  EXPECT_EQ(&ring->root(), &level);
}

// Find goes by the current name, so a renamed object answers to the new one at once and no longer
// to the old. The tag is separate and survives the renaming.
TEST(Objects, TagsAndNamesAreWhatTriggerCodeCompares) {
  auto level = makeLevel();
  Object* goal = level->find("Goal");
  EXPECT_EQ(goal->tag(), "Untagged");
  goal->setTag("Complete");
  goal->setName("Finish");
  EXPECT_EQ(level->find("Finish"), goal);
  EXPECT_EQ(level->find("Goal"), nullptr);
  EXPECT_EQ(goal->tag(), "Complete");
}

TEST(Objects, WorldTransformsComposeThroughTheParents) {
  auto level = std::make_unique<Object>("Level");
  level->transform().position = {10.0f, 0.0f, 0.0f};
  level->transform().rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  Object& rider = level->addChild("Rider");
  rider.transform().position = {1.0f, 2.0f, 0.0f};

  // A quarter turn about y takes the rider's (1, 2, 0) to (0, 2, -1), and the level's position
  // adds 10 to x, giving (10, 2, -1).
  glm::vec3 w = rider.worldPosition();
  EXPECT_NEAR(w.x, 10.0f, 1e-5f);
  EXPECT_NEAR(w.y, 2.0f, 1e-5f);
  EXPECT_NEAR(w.z, -1.0f, 1e-5f);

  // The world position has to be turned back into the parent's space. The offset from the level is
  // (2, 0, 3), which the inverse quarter turn makes (-3, 0, 2) as the local position.
  rider.setWorldPosition({12.0f, 0.0f, 3.0f});
  w = rider.worldPosition();
  EXPECT_NEAR(w.x, 12.0f, 1e-4f);
  EXPECT_NEAR(w.z, 3.0f, 1e-4f);

  glm::quat facing = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
  rider.setWorldRotation(facing);
  glm::quat back = rider.worldRotation();
  // A quaternion and its negative are the same rotation, so the dot product may come out as 1 or
  // -1; its absolute value accepts both.
  EXPECT_NEAR(std::abs(glm::dot(back, facing)), 1.0f, 1e-5f);
}

TEST(Objects, AKeptWorldMatrixFollowsEveryChangeAboveIt) {
  // Farm / Paddock / Horse / Rider: each change, at any level, moves the rider; asking twice
  // without a change gives the same answer.
  auto farm = std::make_unique<Object>("Farm");
  Object& paddock = farm->addChild("Paddock");
  Object& horse = paddock.addChild("Horse");
  Object& rider = horse.addChild("Rider");
  rider.transform().position = {0.0f, 1.5f, 0.0f};
  // Multiplies the four local matrices afresh on each call and keeps nothing, so it can serve as
  // the measure for the kept world matrix.
  auto expected = [&] {
    return farm->transform().matrix() * paddock.transform().matrix() * horse.transform().matrix() *
           rider.transform().matrix() * glm::vec4(0, 0, 0, 1);
  };
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  // The changes add up from step to step. After the horse gallops on, the farm is at x 100 and the
  // turned paddock maps the horse's (0, 0, 5) to (5, 0, 0), so the rider stands at (105, 1.5, 0).
  const Step steps[] = {
      {"nothing changed yet", [] {}},
      {"the farm moves", [&] { farm->transform().position = {100, 0, 0}; }},
      {"the paddock turns (the horse between is unchanged)", [&] { paddock.transform().rotation = turn; }},
      {"the horse gallops on", [&] { horse.transform().position = {0, 0, 5}; }},
      {"the farm grows", [&] { farm->transform().scale = {2, 2, 2}; }},
      {"the rider stands in the stirrups", [&] { rider.transform().position.y = 1.8f; }},
      {"the farm moves back where it was", [&] { farm->transform().position = {0, 0, 0}; }},
      {"the paddock turns and turns back between two looks", [&] {
         // The identity rotation. The look that follows makes the rider's matrix be worked out
         // with it, so turning back afterwards has to be noticed too, though the paddock ends up
         // as it was before the step.
         paddock.transform().rotation = glm::quat(1, 0, 0, 0);
         (void)rider.worldPosition();
         paddock.transform().rotation = turn;
       }},
  };
  for (const Step& s : steps) {
    s.change();
    (void)horse.worldMatrix();  // a middle link asked first must not hide the change from below
    // The first look may have to work the matrix out again; the second finds nothing changed and
    // must agree with it.
    for (int look = 0; look < 2; ++look) {
      glm::vec3 w = rider.worldPosition(), e = glm::vec3(expected());
      EXPECT_NEAR(glm::distance(w, e), 0.0f, 1e-4f) << s.what << ", look " << look;
    }
  }
}

// Thousands of ids, made and ended in turns as scenes come and go: each Ref reads its own target
// while it lives and empty after, whatever else was made or ended around it.
TEST(Objects, RefsKeepToTheirOwnTargetsAcrossManyObjectsMadeAndEnded) {
  // The objects are in no scene, so the refs are tested by themselves. Each object gets a Ref at
  // the same index, and each seventh also gets a component with a Ref of its own.
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<Ref<Object>> refs;
  std::vector<Ref<Component>> compRefs;
  for (int i = 0; i < 5000; ++i) {
    objects.push_back(std::make_unique<Object>(std::string("O").append(std::to_string(i))));
    refs.emplace_back(objects.back().get());
    if (i % 7 == 0) compRefs.emplace_back(&objects.back()->add<Component>());
  }
  // The first half ends (a scene torn down), then every third of the rest.
  for (size_t i = 0; i < objects.size(); ++i)
    if (i < 2500 || i % 3 == 0) objects[i].reset();
  // Made after the others ended, so an id handed out twice would let an old Ref find one of these.
  std::vector<std::unique_ptr<Object>> newcomers;
  for (int i = 0; i < 3000; ++i) newcomers.push_back(std::make_unique<Object>("N"));
  // One comparison covers both cases: a living object must be the very one referred to, and an
  // ended one has left a null pointer that the Ref must match.
  for (size_t i = 0; i < objects.size(); ++i)
    ASSERT_EQ(refs[i].get(), objects[i].get()) << "object " << i;
  for (const Ref<Component>& r : compRefs) {
    if (Component* c = r.get()) {
      EXPECT_EQ(c->object().components().front().get(), c);
    }
  }
  size_t liveComponents = std::count_if(compRefs.begin(), compRefs.end(), [](auto& r) { return r.get() != nullptr; });
  size_t expected = 0;
  // Steps through the same indexes that were given a component. From 2500 up there are 357
  // multiples of 7, and 119 of them also divide by 3 and were ended, so 238 are left.
  for (size_t i = 0; i < objects.size(); i += 7) expected += objects[i] ? 1 : 0;
  EXPECT_EQ(liveComponents, expected);
  EXPECT_EQ(Ref<Object>(newcomers.back().get()).get(), newcomers.back().get());
}

TEST(Objects, ARefReadsEmptyOnceItsObjectIsGone) {
  Ref<Object> ref;
  auto horse = std::make_unique<Object>("Horse");
  ref = horse.get();
  EXPECT_EQ(ref.get(), horse.get());
  horse.reset();
  // A Ref remembers that it was given a target, which tells a lost one from one never set; get()
  // and the bool test report whether the target still lives.
  EXPECT_TRUE(ref.isSet());
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_FALSE(ref);
  Object newcomer("Newcomer");
  EXPECT_EQ(ref.get(), nullptr) << "ids are not reused";
}

}  // namespace
}  // namespace hb
