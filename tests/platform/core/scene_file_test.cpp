// Scene files: fields filled through the registry, references by path, prefabs and imports, and
// the one message a bad file gets.
#include "core_support.h"

#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <glm/gtc/quaternion.hpp>

namespace hb {
namespace {

using test::Everything;
using test::Recorder;

namespace fs = std::filesystem;

// Turns JSON text into objects and checks either what was built or the error text that comes back
// with an empty object list. Text cases go through load(), which labels them test.json, so that
// name opens their messages. Import cases write real files into a temporary folder and call
// loadSceneFile, because an import is looked up beside the file that names it. Both fixtures
// register the test component classes before each test, since the loader finds a component by its
// class name in the registry. A result is read in a fixed order: ok() first, and the objects only
// after it holds.
const char* kFull = R"({
  "objects": [
    {"name": "Levels", "children": [
      {"name": "Level1"},
      {"name": "Level2", "active": false},
      {"name": "Level3", "children": [{"name": "Start"}]}
    ]},
    {"name": "Handler", "tag": "GameController", "layer": 5,
     "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [
       {"class": "Everything", "count": 7, "speed": 97.5, "tame": true, "title": "Meadow",
        "size": [1920, 1080], "offset": [0.5, -1, 2], "gait": "Gallop",
        "spawn": {"position": [10, 0, 5], "rotation": [0, 180, 0]},
        "prices": [0, 2500, 5000],
        "levels": [{"ref": "/Levels/#0"}, {"ref": "/Levels/Level2"}, "/Levels/#2"],
        "target": {"ref": "/Levels/#2/Start"},
        "sibling": {"ref": "../Levels/#1"},
        "recorder": {"ref": "Rider"}},
       {"class": "Recorder", "enabled": false}
     ],
     "children": [{"name": "Rider", "components": [{"class": "Recorder", "label": "rider"}]}]}
  ]
})";

class SceneFiles : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so this runs many times in one process and the
  // registration has to bear being repeated.
  void SetUp() override { test::registerCoreTestClasses(); }
  // The second argument is only a label for messages, as no file of that name is opened. The error
  // checks below compare against "test.json: ", so changing the label here breaks them.
  SceneLoadResult load(std::string_view text) { return loadSceneText(text, "test.json", Registry::global()); }
};

// Covers each field kind in one load, including the three ways a list entry names an object: a ref
// with an index, a ref with a name, and a bare path string. Indexes count from 0, so "/Levels/#2"
// is Level3.
TEST_F(SceneFiles, EveryKindOfFieldIsFilled) {
  SceneLoadResult r = load(kFull);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.objects.size(), 2u);
  Object& levels = *r.objects[0];
  Object& handler = *r.objects[1];
  EXPECT_EQ(handler.name(), "Handler");
  EXPECT_EQ(handler.tag(), "GameController");
  EXPECT_EQ(handler.layer(), 5);
  EXPECT_EQ(handler.transform().position, glm::vec3(1, 2, 3));
  EXPECT_EQ(handler.transform().scale, glm::vec3(2, 2, 2));
  // Rotations are written as degrees about x, y and z. Turning the z axis by 90 degrees about y
  // gives (sin 90, 0, cos 90) = (1, 0, 0), so x must be close to 1. The check has a tolerance
  // because the quaternion arithmetic rounds.
  glm::vec3 ahead = handler.transform().rotation * glm::vec3(0, 0, 1);
  EXPECT_NEAR(ahead.x, 1.0f, 1e-5f);
  EXPECT_FALSE(levels.child(1)->activeSelf());

  auto* c = handler.get<Everything>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->count, 7);
  EXPECT_FLOAT_EQ(c->speed, 97.5f);
  EXPECT_TRUE(c->tame);
  EXPECT_EQ(c->title, "Meadow");
  EXPECT_EQ(c->size, glm::vec2(1920, 1080));
  EXPECT_EQ(c->offset, glm::vec3(0.5f, -1.0f, 2.0f));
  EXPECT_EQ(c->gait, test::Gait::Gallop);
  EXPECT_EQ(c->spawn.position, glm::vec3(10, 0, 5));
  // A pose keeps its rotation as the degrees that were written, so this can be compared exactly,
  // unlike the object's own rotation above, which has become a quaternion.
  EXPECT_EQ(c->spawn.euler, glm::vec3(0, 180, 0));
  EXPECT_EQ(c->prices, (std::vector<int>{0, 2500, 5000}));
  ASSERT_EQ(c->levels.size(), 3u);
  EXPECT_EQ(c->levels[0].get(), levels.child(0));
  EXPECT_EQ(c->levels[1].get(), levels.child(1));
  EXPECT_EQ(c->levels[2].get(), levels.child(2));
  EXPECT_EQ(c->target.get(), levels.child(2)->child(0));
  // From Handler, ".." climbs to the scene root, "Levels" goes down to the first object and "#1"
  // picks Level2. Starting one level off would find no Levels there.
  EXPECT_EQ(c->sibling.get(), levels.child(1)) << "relative paths start at the object holding the field";
  // The path leads to the object Rider, and the field then holds the Recorder found on it. Handler
  // has a Recorder too, with no label given, so the label shows which of the two was taken.
  ASSERT_NE(c->recorder.get(), nullptr);
  EXPECT_EQ(c->recorder.get()->label, "rider");

  // Components keep the order of the file, so index 1 is the Recorder written with "enabled":
  // false.
  auto& comps = handler.components();
  ASSERT_EQ(comps.size(), 2u);
  EXPECT_FALSE(comps[1]->enabled());
}

TEST_F(SceneFiles, EnumerationsTakeANameOrOneOfTheirNumbers) {
  // The names run Walk, Trot, Canter, Gallop from 0, so 2 is Canter. The object has no name here,
  // which the loader accepts.
  SceneLoadResult r = load(R"({"objects": [{"components": [{"class": "Everything", "gait": 2}]}]})");
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.objects[0]->get<Everything>()->gait, test::Gait::Canter);
}

TEST_F(SceneFiles, ANullReferenceIsLeftEmpty) {
  SceneLoadResult r = load(R"({"objects": [{"components": [{"class": "Everything", "target": null}]}]})");
  ASSERT_TRUE(r.ok()) << r.error;
  // A null in the file is a valid value for a reference that is not required. The load succeeds
  // and the field reads as unset, while a path that leads nowhere fails the load.
  EXPECT_FALSE(r.objects[0]->get<Everything>()->target.isSet());
}

// A fixture around one component, so each bad value stands alone.
std::string withHandler(const std::string& fields) {
  // The error places in the table below depend on this layout. Handler is the second object and
  // Everything its first component, hence "/objects/1/components/0/". Levels has exactly three
  // children, so "#3" is the first index out of range and "L4" the first missing name. Rider has
  // no children, which makes even "#0" fail there.
  return R"({"objects": [
  {"name": "Levels", "children": [{"name": "L1"}, {"name": "L2"}, {"name": "L3"}]},
  {"name": "Handler", "components": [{"class": "Everything", )" +
         fields + R"(}], "children": [{"name": "Rider"}]}
]})";
}

TEST_F(SceneFiles, ABadFileIsRefusedWholeWithOneMessageNamingThePlaceAndWhatWasExpected) {
  // Every string in expected must occur somewhere in the message. A row can therefore check the
  // place and the reason separately and leave out a part, such as a column, that it does not want
  // to fix.
  struct Case {
    std::string text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // syntax
      {"{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}", {"test.json: line 3, column 18", "syntax error"}},
      {"{\"objects\": [", {"test.json: line 1, column", "syntax error"}},
      // the document
      {"[1, 2]", {"test.json: at /: expected an object with \"objects\""}},
      {R"({"objekts": []})", {"at /objekts: unknown key \"objekts\""}},
      {R"({"prefabs": {}})", {"at /objects: expected an array of objects"}},
      // objects
      {R"({"objects": [{"name": "A", "colour": "red"}]})", {"at /objects/0/colour: unknown key \"colour\" in an object"}},
      {R"({"objects": [{"name": 5}]})", {"at /objects/0/name: expected a text, found an integer"}},
      {R"({"objects": [{"layer": 40}]})", {"at /objects/0/layer: expected a layer number 0..31"}},
      {R"({"objects": [{"active": "yes"}]})", {"at /objects/0/active: expected true or false"}},
      {R"({"objects": [{"position": [1, 2]}]})", {"at /objects/0/position: expected an array of 3 numbers"}},
      {R"({"objects": [{"children": [{"name": "A"}, 7]}]})", {"at /objects/0/children/1: expected an object description, found an integer"}},
      // components and fields
      {R"({"objects": [{"components": [{"class": "Horsey"}]}]})", {"at /objects/0/components/0/class: no component class named \"Horsey\""}},
      {R"({"objects": [{"components": [{"label": "x"}]}]})", {"at /objects/0/components/0: expected a component {\"class\": \"Name\""}},
      {R"({"objects": [{"components": [{"class": "Recorder", "enabled": 1}]}]})", {"at /objects/0/components/0/enabled: expected true or false"}},
      {withHandler(R"("colour": 3)"), {"at /objects/1/components/0/colour: Everything has no field \"colour\""}},
      {withHandler(R"("count": "seven")"), {"at /objects/1/components/0/count: Everything.count: expected an integer, found a text"}},
      {withHandler(R"("count": 2.5)"), {"Everything.count: expected an integer, found a number"}},
      {withHandler(R"("count": 3000000000)"), {"at /objects/1/components/0/count", "expected an integer"}},
      {withHandler(R"("speed": true)"), {"Everything.speed: expected a number, found true/false"}},
      {withHandler(R"("tame": 1)"), {"Everything.tame: expected true or false, found an integer"}},
      {withHandler(R"("title": ["a"])"), {"Everything.title: expected a text, found an array"}},
      {withHandler(R"("offset": [1, 2])"), {"Everything.offset: expected an array of 3 numbers, found an array"}},
      {withHandler(R"("size": [1, "2"])"), {"Everything.size: expected an array of 2 numbers"}},
      {withHandler(R"("gait": "Sprint")"), {"Everything.gait: expected one of \"Walk\", \"Trot\", \"Canter\", \"Gallop\", found \"Sprint\""}},
      {withHandler(R"("gait": 9)"), {"at /objects/1/components/0/gait", "Everything.gait: expected one of \"Walk\""}},
      {withHandler(R"("spawn": [0, 0, 0])"), {"Everything.spawn: expected {\"position\": [x, y, z]"}},
      {withHandler(R"("spawn": {"position": [0, 0, 0], "turn": 5})"), {"Everything.spawn: unknown key \"turn\" in a pose"}},
      {withHandler(R"("prices": [1, "x"])"), {"Everything.prices: [1]: expected an integer, found a text"}},
      {withHandler(R"("target": 5)"), {"Everything.target: expected {\"ref\": \"path\"} or null, found an integer"}},
      // references
      {withHandler(R"("target": {"ref": "/Levels/Level9"})"),
       {"at /objects/1/components/0/target: no object at \"/Levels/Level9\" (/Levels has no child \"Level9\")"}},
      {withHandler(R"("target": {"ref": "/Levels/#5"})"),
       {"at /objects/1/components/0/target", "child index 5 out of range: /Levels has 3 children"}},
      {withHandler(R"("target": {"ref": "/Stable/#0"})"), {"no object at \"/Stable/#0\" (the scene root has no child \"Stable\")"}},
      {withHandler(R"("target": {"ref": "Rider/#0"})"), {"child index 0 out of range: /Handler/Rider has 0 children"}},
      {withHandler(R"("sibling": {"ref": "../Levels/L4"})"), {"no object at \"../Levels/L4\""}},
      {withHandler(R"("levels": ["/Levels/#0", "/Levels/#3"])"), {"at /objects/1/components/0/levels", "child index 3 out of range: /Levels has 3 children"}},
      {withHandler(R"("recorder": {"ref": "/Levels"})"), {"expected an object with a Recorder component at /Levels"}},
      {withHandler(R"("target": {"ref": "/"})"), {"no object at \"/\""}},
      // prefabs
      {R"({"objects": [{"prefab": "Fence"}]})", {"at /objects/0/prefab: no prefab named \"Fence\""}},
      {R"({"prefabs": [], "objects": []})", {"at /prefabs: expected an object of named prefabs"}},
      {R"({"prefabs": {"Fence": {"name": "Fence"}}, "objects": [{"prefab": "Fence", "set": {"Rail/Recorder.label": "x"}}]})",
       {"at /objects/0/set/Rail~1Recorder.label: no object \"Rail\" inside Fence"}},
      {R"({"prefabs": {"Fence": {"name": "Fence"}}, "objects": [{"prefab": "Fence", "set": {"label": "x"}}]})",
       {"expected a key of the form \"path/Class.field\""}},
      {R"({"prefabs": {"Fence": {"name": "Fence", "components": [{"class": "Recorder"}]}},
          "objects": [{"prefab": "Fence", "set": {"Recorder.colour": 1}}]})",
       {"at /objects/0/set/Recorder.colour: Recorder has no field \"colour\""}},
      {R"({"prefabs": {"Fence": {"name": "Fence", "components": [{"class": "Recorder", "label": 3}]}},
          "objects": [{"prefab": "Fence"}]})",
       {"at /prefabs/Fence/components/0/label: Recorder.label: expected a text"}},
      // a prefab inside itself ends at once, however it branches
      {R"({"prefabs": {"Loop": {"children": [{"prefab": "Loop"}, {"prefab": "Loop"}]}},
          "objects": [{"prefab": "Loop"}]})",
       {"at /prefabs/Loop", "contains itself"}},
      {R"({"imports": "prefabs.json", "objects": []})", {"at /imports: expected an array of file names"}},
      {R"({"imports": ["missing.json"], "objects": []})", {"at /imports/0: cannot read", "missing.json"}},
      {R"({"imports": ["/dev/zero"], "objects": []})", {"at /imports/0: cannot read /dev/zero (not a plain file)"}},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = load(c.text);
    EXPECT_FALSE(r.ok()) << c.text;
    // One bad value anywhere must leave nothing behind, including objects that came before it. In
    // the withHandler rows, Levels is valid and still must not be returned.
    EXPECT_TRUE(r.objects.empty()) << "no partial scene: " << c.text;
    // rfind with start position 0 can only match at the very beginning, so this is a test for a
    // prefix.
    EXPECT_EQ(r.error.rfind("test.json: ", 0), 0u) << "the message starts with the file: " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    for (const std::string& e : c.expected)
      EXPECT_NE(r.error.find(e), std::string::npos) << "expected \"" << e << "\" in\n  " << r.error << "\nfor\n  " << c.text;
  }
}

// Tells a required reference from an optional one. The error gives the place in the file and also
// the path of the object in the scene, because the two need not look alike.
TEST_F(SceneFiles, ARequiredReferenceThatIsNotSetRefusesTheScene) {
  // Rig is the second object, Horse its first child and Dependent the first component there, which
  // gives the place "/objects/1/children/0/components/0/" used below.
  auto scene = [](const std::string& fields) {
    return R"({"objects": [
      {"name": "Manager", "components": [{"class": "Recorder"}]},
      {"name": "Rig", "children": [{"name": "Horse", "components": [{"class": "Dependent", )" + fields + R"(}]}]}
    ]})";
  };
  struct Case {
    std::string fields;
    std::string expected;  // "" when the scene loads
  };
  const std::string place = "test.json: at /objects/1/children/0/components/0/";
  // The first two rows fix what is allowed: an empty list satisfies the required "stops", and a
  // null "camera" is fine because that field is not required. Within "stops" each entry must be
  // set, and the failing one is named by its index, so ["/Rig", null] is reported at "stops/1". In
  // the last row the path finds Rig, but Rig has no Recorder, so the message is about the missing
  // component and not about an unset field.
  const Case cases[] = {
      {R"("Handler": {"ref": "/Manager"}, "stops": [])", ""},
      {R"("Handler": {"ref": "/Manager"}, "stops": ["/Rig", "/Manager"], "camera": null)", ""},
      {R"("stops": [])",
       place + "Handler: Dependent on /Rig/Horse: the required field \"Handler\" (reference to a Recorder) is not set"},
      {R"("Handler": null, "stops": [])", place + "Handler: Dependent on /Rig/Horse: the required field \"Handler\""},
      {R"("Handler": {"ref": "/Manager"}, "stops": ["/Rig", null])",
       place + "stops/1: Dependent on /Rig/Horse: entry 1 of the required field \"stops\" (object reference) is not set"},
      // A reference that does not resolve is refused as before, whether required or not.
      {R"("Handler": {"ref": "/Rig"}, "stops": [])", place + "Handler: expected an object with a Recorder component at /Rig"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = load(scene(c.fields));
    if (c.expected.empty()) {
      EXPECT_TRUE(r.ok()) << c.fields << ": " << r.error;
    } else {
      EXPECT_FALSE(r.ok()) << c.fields;
      EXPECT_TRUE(r.objects.empty()) << c.fields;
      // Only the start of the message is compared, which lets a row stop short of the full
      // wording, as the one with the null Handler does.
      EXPECT_EQ(r.error.rfind(c.expected, 0), 0u) << "expected\n  " << c.expected << "\nfound\n  " << r.error;
    }
  }
}

// The missing value belongs to the prefab's text, so the place points to "/prefabs/Gate". Both
// copies share that place, and only the object path "/South" says which one is incomplete. North
// is complete because its set supplies the Handler, so the check has to run after sets are
// applied.
TEST_F(SceneFiles, ARequiredReferenceLeftUnsetOnOneCopyOfAPrefabNamesThatCopy) {
  SceneLoadResult r = load(R"({
    "prefabs": {"Gate": {"components": [{"class": "Dependent", "stops": []}]}},
    "objects": [
      {"name": "Manager", "components": [{"class": "Recorder"}]},
      {"name": "North", "prefab": "Gate", "set": {"Dependent.Handler": {"ref": "/Manager"}}},
      {"name": "South", "prefab": "Gate"}
    ]})");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("at /prefabs/Gate/components/0/Handler: Dependent on /South: the required field \"Handler\""),
            std::string::npos)
      << r.error;
}

// The two copies differ on purpose. The first overrides its name, its position and two fields, one
// of them on a child through "Rail/Recorder.label"; the second adds a child and keeps all other
// values. Comparing them shows that an override neither reaches the template nor the other copy.
TEST_F(SceneFiles, PrefabsAreCopiedAndTheirFieldsChangedBySet) {
  SceneLoadResult r = load(R"({
    "prefabs": {
      "Fence": {"name": "Fence", "tag": "Hurdle",
                "components": [{"class": "Everything", "count": 1, "recorder": {"ref": "Rail"}}],
                "children": [{"name": "Rail", "components": [{"class": "Recorder", "label": "rail"}]}]}
    },
    "objects": [
      {"prefab": "Fence", "name": "High", "position": [0, 0, 10],
       "set": {"Everything.count": 5, "Rail/Recorder.label": "top"}},
      {"prefab": "Fence", "children": [{"name": "Flag"}]}
    ]})");
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.objects.size(), 2u);
  Object& high = *r.objects[0];
  Object& plain = *r.objects[1];
  EXPECT_EQ(high.name(), "High");
  // The use of the prefab gives no tag, so the prefab's own stays. Keys written beside "prefab"
  // override one by one and do not reset the rest.
  EXPECT_EQ(high.tag(), "Hurdle");
  EXPECT_EQ(high.transform().position, glm::vec3(0, 0, 10));
  EXPECT_EQ(high.get<Everything>()->count, 5);
  EXPECT_EQ(high.find("Rail")->get<Recorder>()->label, "top");
  EXPECT_EQ(plain.name(), "Fence");
  EXPECT_EQ(plain.get<Everything>()->count, 1) << "a set changes one copy only";
  EXPECT_EQ(plain.find("Rail")->get<Recorder>()->label, "rail");
  // One child from the prefab, Rail, plus the added Flag. Rail keeps index 0, so index paths into
  // a prefab still hold when a copy adds children.
  ASSERT_EQ(plain.childCount(), 2u);
  EXPECT_EQ(plain.child(1)->name(), "Flag") << "children are added after the prefab's own";
  // Each copy's relative reference points into itself.
  EXPECT_EQ(&high.get<Everything>()->recorder.get()->object(), high.find("Rail"));
  EXPECT_EQ(&plain.get<Everything>()->recorder.get()->object(), plain.find("Rail"));
}

TEST_F(SceneFiles, ASetReplacesTheReferencesOfThePrefab) {
  SceneLoadResult r = load(R"({
    "prefabs": {
      "Handler": {"name": "Handler",
                  "components": [{"class": "Everything", "levels": ["/Levels/#2"], "target": "Template/Only"}]}
    },
    "objects": [
      {"name": "Levels", "children": [{"name": "L1"}, {"name": "L2"}, {"name": "L3"}]},
      {"prefab": "Handler",
       "set": {"Everything.levels": ["/Levels/#0", "/Levels/#1", "/Levels/#0"], "Everything.target": "/Levels/#1"}}
    ]})");
  // Nothing in the scene matches "Template/Only". The load succeeds only because the replaced path
  // is dropped before references are looked up.
  ASSERT_TRUE(r.ok()) << r.error;
  auto* c = r.objects[1]->get<Everything>();
  // The list is replaced and not extended: the prefab's one entry plus the three set here would
  // make 4. The same object may be listed twice, and both entries are kept in order.
  ASSERT_EQ(c->levels.size(), 3u);
  EXPECT_EQ(c->levels[0].get(), r.objects[0]->child(0));
  EXPECT_EQ(c->levels[1].get(), r.objects[0]->child(1));
  EXPECT_EQ(c->levels[2].get(), r.objects[0]->child(0));
  EXPECT_EQ(c->target.get(), r.objects[0]->child(1)) << "the prefab's own path, valid only in its template, is replaced";
}

class SceneFileImports : public SceneFiles {
 protected:
  // The base SetUp comes first because it registers the classes that the imported prefabs use. The
  // process id in the folder name keeps test processes running side by side out of each other's
  // files, and creating "shared" also creates its parent.
  void SetUp() override {
    SceneFiles::SetUp();
    dir = fs::temp_directory_path() / fmt::format("hb_scene_files_{}", ::getpid());
    fs::create_directories(dir / "shared");
  }
  // gtest calls this even when an ASSERT ended the test early, so the next test in the process,
  // which uses the same folder name, starts without old files.
  void TearDown() override { fs::remove_all(dir); }
  void write(const fs::path& rel, std::string_view text) {
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before a test loads it. It does not create folders, so rel must lie in the
    // root folder or in "shared".
    std::ofstream(dir / rel) << text;
  }
  fs::path dir;
};

TEST_F(SceneFileImports, PrefabsComeFromImportedFilesNextToTheScene) {
  write("shared/fences.json", R"({"prefabs": {"Fence": {"name": "Fence", "components": [{"class": "Recorder", "label": "fence"}]}}})");
  // "fences.json" is resolved from the folder of all.json and not from that of level.json, where
  // no such file exists. The Fence prefab reaches the scene through two imports, as all.json
  // defines none itself.
  write("shared/all.json", R"({"imports": ["fences.json"]})");
  write("level.json", R"({"imports": ["shared/all.json"], "objects": [{"prefab": "Fence"}, {"prefab": "Fence"}]})");
  SceneLoadResult r = loadSceneFile(dir / "level.json", Registry::global());
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.objects.size(), 2u);
  EXPECT_EQ(r.objects[1]->get<Recorder>()->label, "fence");
}

TEST_F(SceneFileImports, AnErrorInAnImportedPrefabNamesThatFile) {
  write("fences.json", R"({"prefabs": {"Fence": {"components": [{"class": "Recorder", "colour": 1}]}}})");
  write("level.json", R"({"imports": ["fences.json"], "objects": [{"prefab": "Fence"}]})");
  SceneLoadResult r = loadSceneFile(dir / "level.json", Registry::global());
  ASSERT_FALSE(r.ok());
  // The place is counted inside the import's own document, so it has to be paired with that file's
  // path. With level.json in front, the pointer would lead nowhere.
  EXPECT_NE(r.error.find((dir / "fences.json").string() + ": at /prefabs/Fence/components/0/colour"), std::string::npos) << r.error;
}

TEST_F(SceneFileImports, ASyntaxErrorInAnImportNamesTheImport) {
  write("fences.json", "{\"prefabs\": {\n  \"Fence\": {\n}}}}");
  write("level.json", R"({"imports": ["fences.json"], "objects": []})");
  SceneLoadResult r = loadSceneFile(dir / "level.json", Registry::global());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find((dir / "fences.json").string() + ": line 3, column"), std::string::npos) << r.error;
}

// level.json imports a.json, which imports b.json, which imports a.json again. The error is placed
// at the import that closes the circle, the one in b.json, and not at the scene that started it.
TEST_F(SceneFileImports, ImportsThatImportEachOtherAreRefused) {
  write("a.json", R"({"imports": ["b.json"]})");
  write("b.json", R"({"imports": ["a.json"]})");
  write("level.json", R"({"imports": ["a.json"], "objects": []})");
  SceneLoadResult r = loadSceneFile(dir / "level.json", Registry::global());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error.find("imports itself"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("b.json: at /imports/0"), std::string::npos) << r.error;
}

TEST_F(SceneFileImports, AMissingFileIsSaidSo) {
  SceneLoadResult r = loadSceneFile(dir / "nowhere.json", Registry::global());
  ASSERT_FALSE(r.ok());
  // The whole message is compared here: with no document read there is no line and no pointer to
  // give.
  EXPECT_EQ(r.error, (dir / "nowhere.json").string() + ": cannot read the file");
}

}  // namespace
}  // namespace hb

namespace hb {
namespace {

// Wraps a single 0 in depth pairs of brackets: nested(1) is "[0]", and nested(2, "{\"a\":", "}")
// is {"a":{"a":0}}. It builds the text in loops, so depth is not bound by the test's own stack.
std::string nested(int depth, const char* open = "[", const char* close = "]") {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += "0";
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

TEST_F(SceneFiles, NestingPastTheLimitIsRefusedWhereverItIs) {
  // Deep enough to overflow the stack of any recursive reader.
  const std::string deep = nested(100000);
  struct Case {
    std::string text;
    std::string place;
  };
  // The deep value sits in a prefab, a child list, a component field and an unknown key. The last
  // row expects the depth error and not "unknown key", so depth is checked before the keys are
  // looked at.
  const Case cases[] = {
      {R"({"prefabs": {"Deep": )" + deep + R"(}, "objects": []})", "at /prefabs/Deep/0/0/0/"},
      {R"({"objects": [{"name": "A", "children": )" + deep + "}]}", "at /objects/0/children/0/0/"},
      {R"({"objects": [{"components": [{"class": "Recorder", "label": )" + deep + "}]}]}",
       "at /objects/0/components/0/label/0/"},
      {R"({"objects": [], "extra": )" + nested(100000, "{\"a\":", "}") + "}", "at /extra/a/a/a/"},
  };
  for (const Case& c : cases) {
    SceneLoadResult r = load(c.text);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.error.rfind("test.json: " + c.place, 0), 0u) << r.error.substr(0, 300);
    EXPECT_NE(r.error.find("values nest deeper than 128 levels"), std::string::npos) << r.error.substr(0, 300);
    // A pointer through 128 levels at two characters each, such as "/0", would take about 256
    // characters by itself. Staying under 200 is possible only if it is shortened.
    EXPECT_LT(r.error.size(), 200u) << "the place is cut short";
  }
  // Nesting within the limit still loads.
  SceneLoadResult ok = load(R"({"objects": [{"components": [{"class": "Everything", "prices": )" + nested(1) + "}]}]}");
  EXPECT_TRUE(ok.ok()) << ok.error;
}

TEST_F(SceneFileImports, AnImportNestedPastTheLimitIsRefusedNamingTheImport) {
  write("deep.json", R"({"prefabs": {"Deep": )" + nested(5000) + "}}");
  write("level.json", R"({"imports": ["deep.json"], "objects": []})");
  SceneLoadResult r = loadSceneFile(dir / "level.json", Registry::global());
  ASSERT_FALSE(r.ok());
  // The limit holds for imports as well, and the message carries the import's path, although only
  // level.json was passed in.
  EXPECT_NE(r.error.find((dir / "deep.json").string() + ": at /prefabs/Deep/0"), std::string::npos) << r.error;
}

TEST_F(SceneFiles, PrefabsThatMultiplyPastTheObjectLimitAreRefusedBeforeBuilding) {
  // Four copies of the level below, twelve levels deep: 16.7 million objects from a short file.
  std::string prefabs = R"("P0": {"name": "Leaf"})";
  // Each level names the one below it four times, so P1 stands for 4 leaves, P2 for 16 and P12 for
  // 4^12 = 16,777,216. The doubled braces are how fmt writes a single literal brace.
  for (int i = 1; i <= 12; ++i) {
    std::string child = fmt::format(R"({{"prefab": "P{}"}})", i - 1);
    prefabs += fmt::format(R"(, "P{}": {{"children": [{}, {}, {}, {}]}})", i, child, child, child, child);
  }
  SceneLoadResult r = load(R"({"prefabs": {)" + prefabs + R"(}, "objects": [{"name": "Ok"}, {"prefab": "P12"}]})");
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.objects.empty());
  // The place is the second entry, where the total passes the limit. The harmless "Ok" object
  // before it is not returned either.
  EXPECT_EQ(r.error, "test.json: at /objects/1: the scene expands to more than 100000 objects (prefabs inside prefabs multiply)");

  // Seven levels (16,384 leaves and their parents) stay within the limit and load whole.
  SceneLoadResult fits = load(R"({"prefabs": {)" + prefabs + R"(}, "objects": [{"prefab": "P7"}]})");
  // P7 expands to 1 + 4 + 16 + ... + 4^7 = 21,845 objects, well below 100,000. P8 to P12 are still
  // defined in this text, so prefabs count only where they are used.
  ASSERT_TRUE(fits.ok()) << fits.error;
  // Takes the last child at each of seven steps, from P7 down to P0, so the far end of the tree
  // must have been built too.
  EXPECT_EQ(fits.objects[0]->find("#3/#3/#3/#3/#3/#3/#3")->name(), "Leaf");
}

}  // namespace
}  // namespace hb
