/*
 * Turns the JSON text of a scene into top-level object trees, or into one error text that names
 * the file and the place. A load runs in fixed steps: parse, gather prefabs through the imports,
 * count what the scene expands to, build the trees under a temporary root, resolve references,
 * check required fields, then hand the trees over. References wait until the trees exist, so a
 * field may name an object described later. The steps share the state of a single Loader, and a
 * failure in one of them leaves by exception and ends the whole load.
 */
#include "platform/core/scene_file.h"

#include "platform/core/component.h"
#include "platform/core/json_depth.h"
#include "platform/core/registry.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace hb {
namespace {

// Carries a finished message up to run(). It does not derive from std::exception, so run() needs a
// catch of its own for it.
struct LoadError {
  std::string message;
};

// Far beyond the real scenes (they nest 14 levels and expand to under 1,500 objects), and well
// inside what the stack and memory hold.
constexpr int kMaxJsonDepth = 128;
constexpr size_t kMaxObjects = 100'000;

std::string lineColumn(std::string_view text, size_t byte) {
  size_t line = 1, col = 1;
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return fmt::format("line {}, column {}", line, col);
}

// A key as one JSON-pointer segment: "Rail/Button.onClick" is "Rail~1Button.onClick".
std::string seg(std::string_view key) {
  // Escapes in a single pass, so the '~' it writes is not escaped again: a key "a~1/b" becomes
  // "/a~01~1b".
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return "/" + out;
}

// A prefab's description with the place it was written, so an error inside it points at the prefab
// and not at the object that uses it.
struct Prefab {
  Json body;
  std::string file;
  std::string pointer;
};

// A reference read from a field but not yet looked up. It keeps its own file and pointer, because
// the loader's current place has moved on by the time resolve() reports a failure.
struct Pending {
  Json path;
  Object* owner;
  const Component* component;  // with `field`: which field asked, so a later value replaces it
  std::string field;
  std::function<std::string(Object*)> apply;
  std::string file;
  std::string pointer;
};

// Holds the state of one load. The prefab table, the waiting references and the raw component
// pointers all belong to that load.
class Loader : public RefResolver {
 public:
  Loader(const Registry& reg) : registry_(reg) {}

  // Called back while loadField() runs a field's load; the owner, component, field and place come
  // from what loadField() set just before.
  void defer(const Json& path, std::function<std::string(Object*)> apply) override {
    pending_.push_back({path, owner_, component_, field_, std::move(apply), file_, pointer_});
  }
  Object* fieldOwner() const override { return owner_; }

  // An empty pointer means the whole document and is shown as "/".
  [[noreturn]] void fail(const std::string& file, const std::string& pointer, const std::string& what) {
    throw LoadError{fmt::format("{}: at {}: {}", file, pointer.empty() ? "/" : pointer, what)};
  }

  Json parseFile(const std::filesystem::path& path, std::string_view text) {
    // Has to come before Json::parse, which would already build the nested values.
    checkNesting(path, text);
    try {
      return Json::parse(text);
    } catch (const Json::parse_error& e) {
      std::string what = e.what();
      if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
      // The parser counts bytes from 1 and lineColumn() from 0, hence the minus one; a byte of 0
      // stays 0 instead of wrapping around.
      throw LoadError{fmt::format("{}: {}: {}", path.string(), lineColumn(text, e.byte ? e.byte - 1 : 0), what)};
    }
  }

  // Imports are read before the file's own prefabs, and a later definition replaces an earlier one
  // of the same name. So a file can override what it imports, and the last of several imports
  // wins. An imported file's "objects" are accepted but not built.
  void readPrefabs(const Json& doc, const std::filesystem::path& file, std::set<std::string>& visiting) {
    std::string f = file.string();
    if (!doc.is_object()) fail(f, "", "expected an object with \"objects\" (and optionally \"prefabs\", \"imports\")");
    for (auto& [k, v] : doc.items())
      if (k != "imports" && k != "prefabs" && k != "objects")
        fail(f, seg(k), fmt::format("unknown key \"{}\"; expected \"imports\", \"prefabs\" or \"objects\"", k));
    if (doc.contains("imports")) {
      const Json& imp = doc["imports"];
      if (!imp.is_array()) fail(f, "/imports", "expected an array of file names");
      for (size_t i = 0; i < imp.size(); ++i) {
        if (!imp[i].is_string()) fail(f, fmt::format("/imports/{}", i), "expected a file name");
        // Relative to the folder of the importing file, not to the main scene or the working
        // directory.
        std::filesystem::path sub = file.parent_path() / imp[i].get<std::string>();
        std::string key = sub.lexically_normal().string();
        if (visiting.count(key)) fail(f, fmt::format("/imports/{}", i), fmt::format("{} imports itself", key));
        // Only a plain file: a device or a pipe may never end.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(sub, ec))
          fail(f, fmt::format("/imports/{}", i),
               fmt::format("cannot read {} ({})", sub.string(),
                           std::filesystem::exists(sub, ec) ? "not a plain file" : "no such file"));
        std::ifstream in(sub, std::ios::binary);
        if (!in) fail(f, fmt::format("/imports/{}", i), fmt::format("cannot read {}", sub.string()));
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        visiting.insert(key);
        readPrefabs(parseFile(sub, text), sub, visiting);
        // `visiting` holds just the chain of imports now open. Taking the key out again lets two
        // files import the same third one, while a loop back into the chain is still refused.
        visiting.erase(key);
      }
    }
    if (doc.contains("prefabs")) {
      const Json& pf = doc["prefabs"];
      if (!pf.is_object()) fail(f, "/prefabs", "expected an object of named prefabs");
      for (auto& [name, body] : pf.items()) prefabs_[name] = {body, f, "/prefabs" + seg(name)};
    }
  }

  // Refused before the document is built: copying and walking it recurse.
  void checkNesting(const std::filesystem::path& path, std::string_view text) {
    if (auto at = findNestingBeyond(text, kMaxJsonDepth))
      fail(path.string(), *at, fmt::format("values nest deeper than {} levels", kMaxJsonDepth));
  }

  // How many objects a description expands to, prefabs included, counted without building them
  // (a prefab of four copies of a prefab of four copies... grows fast). Stops counting past the
  // limit; what does not build (a missing prefab, a loop) is left for build() to report.
  size_t countObjects(const Json& j, int depth) {
    // The same depth at which build() gives up, so a description nested too deeply ends the count
    // here and gets its error there.
    if (depth > 64 || !j.is_object()) return 1;
    size_t n = 1;
    if (auto p = j.find("prefab"); p != j.end() && p->is_string()) {
      std::string name = p->get<std::string>();
      auto it = prefabs_.find(name);
      if (it != prefabs_.end()) {
        if (auto known = prefabCounts_.find(name); known != prefabCounts_.end()) {
          // Replaces the 1 instead of adding to it, since build() reuses the prefab's top object
          // as this object. A prefab with two plain children counts 3; an object that names it and
          // adds one child counts 4.
          n = known->second;
        } else if (std::find(building_.begin(), building_.end(), name) == building_.end()) {
          // Marks the prefab as open, as build() does, so one that contains itself is not entered
          // twice. The stack is empty again before building starts.
          building_.push_back(name);
          n = countObjects(it->second.body, depth + 1);
          building_.pop_back();
          prefabCounts_[name] = n;
        }
      }
    }
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
      for (const Json& c : *ch) {
        n += countObjects(c, depth + 1);
        if (n > kMaxObjects) return n;
      }
    return std::min(n, kMaxObjects + 1);
  }

  // Runs before any object is made. Take a prefab of one object, then a chain in which each holds
  // four of the one before: 5, 21, 85 and so on, 87,381 at the eighth. The ninth passes the limit
  // at its second child, and the scene is refused.
  void checkObjectCount(const Json& objs, const std::string& file) {
    size_t total = 0;
    for (size_t i = 0; i < objs.size(); ++i) {
      total += countObjects(objs[i], 0);
      if (total > kMaxObjects)
        fail(file, fmt::format("/objects/{}", i),
             fmt::format("the scene expands to more than {} objects (prefabs inside prefabs multiply)", kMaxObjects));
    }
    prefabCounts_.clear();
  }

  // Builds one object from its description (and its prefab, if it names one).
  std::unique_ptr<Object> build(const Json& j, const std::string& file, const std::string& ptr, int depth) {
    // Depth grows by one for a child and for a prefab alike, so the limit covers both together.
    if (depth > 64) fail(file, ptr, "objects nest too deeply (a prefab that contains itself?)");
    if (!j.is_object()) fail(file, ptr, fmt::format("expected an object description, found {}", jsonKind(j)));
    std::unique_ptr<Object> o;
    if (j.contains("prefab")) {
      if (!j["prefab"].is_string()) fail(file, ptr + "/prefab", "expected a prefab name");
      std::string name = j["prefab"].get<std::string>();
      auto it = prefabs_.find(name);
      if (it == prefabs_.end()) fail(file, ptr + "/prefab", fmt::format("no prefab named \"{}\"", name));
      if (std::find(building_.begin(), building_.end(), name) != building_.end())
        fail(file, ptr + "/prefab", fmt::format("prefab \"{}\" contains itself", name));
      building_.push_back(name);
      // The prefab is built first, and the keys below are then applied on top: given ones replace
      // its name, tag or pose, missing ones leave them. Its own file and pointer go along for its
      // errors.
      o = build(it->second.body, it->second.file, it->second.pointer, depth + 1);
      building_.pop_back();
    } else {
      o = std::make_unique<Object>();
    }
    static const std::set<std::string> keys = {"name", "tag", "layer", "active", "position", "rotation",
                                               "scale", "prefab", "set", "components", "children"};
    // A misspelt key stops the load here instead of being silently ignored.
    for (auto& [k, v] : j.items())
      if (!keys.count(k)) fail(file, ptr + seg(k), fmt::format("unknown key \"{}\" in an object", k));

    auto str = [&](const char* key) {
      if (!j[key].is_string()) fail(file, ptr + "/" + key, fmt::format("expected a text, found {}", jsonKind(j[key])));
      return j[key].get<std::string>();
    };
    if (j.contains("name")) o->setName(str("name"));
    if (j.contains("tag")) {
      std::string tag;
      std::string e = registry_.readTag(j["tag"], tag);
      if (!e.empty()) fail(file, ptr + "/tag", e);
      o->setTag(std::move(tag));
    }
    if (j.contains("layer")) {
      if (!j["layer"].is_number_integer() || j["layer"].get<int>() < 0 || j["layer"].get<int>() > 31)
        fail(file, ptr + "/layer", "expected a layer number 0..31");
      o->setLayer(j["layer"].get<int>());
    }
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) fail(file, ptr + "/active", "expected true or false");
      o->setActive(j["active"].get<bool>());
    }
    auto vec3 = [&](const char* key) {
      glm::vec3 v;
      std::string e = FieldTraits<glm::vec3>::load(v, j[key], *this);
      if (!e.empty()) fail(file, ptr + "/" + key, e);
      return v;
    };
    if (j.contains("position")) o->transform().position = vec3("position");
    // The file gives degrees about x, y and z; glm wants radians. A y of 90 becomes about 1.571, a
    // quaternion with w and y near 0.707.
    if (j.contains("rotation")) o->transform().rotation = glm::quat(glm::radians(vec3("rotation")));
    if (j.contains("scale")) o->transform().scale = vec3("scale");

    if (j.contains("components")) {
      const Json& cs = j["components"];
      if (!cs.is_array()) fail(file, ptr + "/components", "expected an array of components");
      // Added to the components the prefab brought; to change one of those, "set" is used.
      for (size_t i = 0; i < cs.size(); ++i) addComponent(*o, cs[i], file, fmt::format("{}/components/{}", ptr, i));
    }
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array()) fail(file, ptr + "/children", "expected an array of objects");
      for (size_t i = 0; i < ch.size(); ++i)
        o->addChild(build(ch[i], file, fmt::format("{}/children/{}", ptr, i), depth + 1));
    }
    // Comes last, so its paths reach the prefab's children as well as those added just above. With
    // nested prefabs the outermost "set" runs last and wins.
    if (j.contains("set")) applySets(*o, j["set"], file, ptr + "/set");
    return o;
  }

  void addComponent(Object& o, const Json& cj, const std::string& file, const std::string& ptr) {
    if (!cj.is_object() || !cj.contains("class") || !cj["class"].is_string())
      fail(file, ptr, "expected a component {\"class\": \"Name\", ...}");
    std::string cls = cj["class"].get<std::string>();
    auto c = registry_.make(cls);
    if (!c) fail(file, ptr + "/class", fmt::format("no component class named \"{}\"", cls));
    Component& comp = o.addComponent(std::move(c));
    // The raw pointer holds until checkRequired(): the object owns the component, and moving an
    // object's unique_ptr does not move the object.
    built_.push_back({&comp, file, ptr});
    for (auto& [k, v] : cj.items()) {
      if (k == "class") continue;
      if (k == "enabled") {
        if (!v.is_boolean()) fail(file, ptr + "/enabled", "expected true or false");
        comp.setEnabled(v.get<bool>());
        continue;
      }
      loadField(o, comp, k, v, file, ptr + seg(k));
    }
  }

  void loadField(Object& o, Component& comp, const std::string& name, const Json& v, const std::string& file,
                 const std::string& ptr) {
    const ClassInfo* info = comp.classInfo();
    const FieldInfo* f = info->field(name);
    if (!f) fail(file, ptr, fmt::format("{} has no field \"{}\"", info->name, name));
    // A "set" over a prefab's field replaces its value, references and all: the prefab's own
    // deferred references would otherwise land in the replaced value later.
    std::erase_if(pending_, [&](const Pending& p) { return p.component == &comp && p.field == name; });
    // Must be set before the load below, because defer() copies these into each reference the
    // field asks for.
    owner_ = &o;
    component_ = &comp;
    field_ = name;
    file_ = file;
    pointer_ = ptr;
    std::string e = f->load(comp, v, *this);
    if (!e.empty()) fail(file, ptr, fmt::format("{}.{}: {}", info->name, name, e));
  }

  // "child/path/Class.field": value, applied after a prefab was built.
  void applySets(Object& o, const Json& sets, const std::string& file, const std::string& ptr) {
    if (!sets.is_object()) fail(file, ptr, "expected an object of \"path/Class.field\": value");
    for (auto& [key, v] : sets.items()) {
      std::string p = ptr + seg(key);
      // The last slash ends the object path, and the first dot after it ends the class.
      // "Rail/Button.onClick" gives object "Rail", class "Button", field "onClick"; without a
      // slash the key means this object itself. Dots in the object path do no harm.
      size_t slash = key.rfind('/');
      std::string objPath = slash == std::string::npos ? "" : key.substr(0, slash);
      std::string cf = slash == std::string::npos ? key : key.substr(slash + 1);
      size_t dot = cf.find('.');
      if (dot == std::string::npos) fail(file, p, "expected a key of the form \"path/Class.field\"");
      Object* target = objPath.empty() ? &o : o.find(objPath);
      if (!target) fail(file, p, fmt::format("no object \"{}\" inside {}", objPath, o.name()));
      Component* comp = target->getByClass(cf.substr(0, dot));
      if (!comp) fail(file, p, fmt::format("{} has no {} component", target->name(), cf.substr(0, dot)));
      loadField(*target, *comp, cf.substr(dot + 1), v, file, p);
    }
  }

  void resolve(Object& root) {
    for (auto& p : pending_) {
      if (!p.path.is_string()) fail(p.file, p.pointer, "expected a path text");
      std::string path = p.path.get<std::string>();
      Object* target = nullptr;
      if (!path.empty() && path[0] == '/') target = root.find(path.substr(1));
      else target = p.owner->find(path);
      // The root is refused as a target because it is a local of run(); a field pointing at it
      // would outlive it.
      if (!target || target == &root) {
        fail(p.file, p.pointer, fmt::format("no object at \"{}\"{}", path, explainMissing(root, *p.owner, path)));
      }
      std::string e = p.apply(target);
      if (!e.empty()) fail(p.file, p.pointer, e);
    }
  }

  // Every reference a class requires is set once the whole scene is resolved: a scene without its
  // level controller or a dialog would otherwise load and then do nothing when it is needed.
  void checkRequired() {
    for (const BuiltComponent& b : built_) {
      const ClassInfo* info = b.component->classInfo();
      for (const FieldInfo& f : info->fields) {
        if (!f.required) continue;
        std::vector<Object*> targets = f.objects(*b.component);
        // With no entries there is nothing to report, so an empty reference list passes.
        for (size_t i = 0; i < targets.size(); ++i) {
          if (targets[i]) continue;
          // For entry 2 of a list "doors" this ends as "/objects/0/components/1/doors/2".
          std::string place = b.pointer + seg(f.name);
          std::string what = fmt::format("the required field \"{}\" ({})", f.name, f.targetName);
          if (f.referenceList) {
            place += fmt::format("/{}", i);
            what = fmt::format("entry {} of {}", i, what);
          }
          fail(b.file, place, fmt::format("{} on {}: {} is not set", info->name, b.component->object().path(), what));
        }
      }
      // Looked at only after everything is built, so the order of components on an object does not
      // matter.
      for (const ClassInfo::Companion& c : info->companions)
        if (!c.present(b.component->object()))
          fail(b.file, b.pointer,
               fmt::format("{} on {}: needs a {} on the same object", info->name, b.component->object().path(), c.name));
    }
  }

  // Says where a path stops matching: "(/Levels has 20 children)" or "(/Canvas has no child "X")".
  std::string explainMissing(Object& root, Object& owner, const std::string& path) {
    // Repeats the failed lookup one segment at a time, from the same start as resolve(), until a
    // step finds nothing.
    Object* o = path.size() && path[0] == '/' ? &root : &owner;
    std::string_view rest = path;
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    std::string walked = o == &root ? "" : o->path();
    while (!rest.empty()) {
      size_t s = rest.find('/');
      std::string seg(rest.substr(0, s));
      rest = s == std::string_view::npos ? std::string_view{} : rest.substr(s + 1);
      Object* next = o->find(seg);
      if (!next) {
        std::string where = walked.empty() ? "the scene root" : walked;
        // "/Levels/#20" under 20 children reports index 20 out of range. A lone "#" is treated as
        // a name.
        if (seg.size() > 1 && seg[0] == '#')
          return fmt::format(" (child index {} out of range: {} has {} children)", seg.substr(1), where, o->childCount());
        return fmt::format(" ({} has no child \"{}\")", where, seg);
      }
      o = next;
      walked = o->path();
    }
    // Each segment matched, as with "/", which leads to the root itself; there is no missing step
    // to name.
    return "";
  }

  SceneLoadResult run(std::string_view text, const std::filesystem::path& file) {
    SceneLoadResult r;
    try {
      Json doc = parseFile(file, text);
      // The main file counts as open from the start, so an import that leads back to it is caught.
      std::set<std::string> visiting{file.lexically_normal().string()};
      readPrefabs(doc, file, visiting);
      std::string f = file.string();
      if (!doc.contains("objects") || !doc["objects"].is_array()) fail(f, "/objects", "expected an array of objects");
      Object root("");
      const Json& objs = doc["objects"];
      checkObjectCount(objs, f);
      for (size_t i = 0; i < objs.size(); ++i) root.addChild(build(objs[i], f, fmt::format("/objects/{}", i), 0));
      resolve(root);
      checkRequired();
      while (root.childCount()) r.objects.push_back(root.detachChild(0));
    } catch (const LoadError& e) {
      // An error comes with no objects, even if some were already handed over.
      r.objects.clear();
      r.error = e.message;
    } catch (const std::exception& e) {
      r.objects.clear();
      r.error = fmt::format("{}: {}", file.string(), e.what());
    }
    return r;
  }

 private:
  const Registry& registry_;
  std::map<std::string, Prefab> prefabs_;
  std::vector<Pending> pending_;
  struct BuiltComponent {
    Component* component;
    std::string file, pointer;
  };
  std::vector<BuiltComponent> built_;
  std::vector<std::string> building_;  // the prefabs being built, outermost first
  std::map<std::string, size_t> prefabCounts_;  // objects each prefab expands to
  Object* owner_ = nullptr;
  const Component* component_ = nullptr;
  std::string field_;
  std::string file_, pointer_;
};

}  // namespace

SceneLoadResult loadSceneText(std::string_view text, const std::filesystem::path& fileName, const Registry& registry) {
  // A fresh loader for each call, so no prefab or reference carries over.
  Loader l(registry);
  return l.run(text, fileName);
}

// An unreadable file is reported through the result's error, like a fault in the text.
SceneLoadResult loadSceneFile(const std::filesystem::path& file, const Registry& registry) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    SceneLoadResult r;
    r.error = fmt::format("{}: cannot read the file", file.string());
    return r;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return loadSceneText(ss.str(), file, registry);
}

}  // namespace hb
