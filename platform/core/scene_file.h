#pragma once
// Scene files: JSON describing the object tree, each object's components and field values, and
// references by path. A bad file is refused whole, with one message that names the file, the
// place in it and what was expected.
//
//   { "imports": ["prefabs.json"],            files whose "prefabs" this file may use
//     "prefabs": { "Name": <object> },
//     "objects": [ <object>, ... ] }
//   <object> = { "name", "tag", "layer", "active", "position", "rotation" (degrees), "scale",
//                "prefab": "Name"  (start from a prefab, then apply the keys here),
//                "set": { "child/path/Class.field": value }  (change a field inside a prefab),
//                "components": [ { "class": "Name", "enabled": true, "<field>": value, ... } ],
//                "children": [ <object>, ... ] }
// References are {"ref": "/Absolute/Path"} or {"ref": "relative/path"} from the object that holds
// the field; a path segment "#N" is the child at position N.
#include "platform/core/object.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hb {

class Registry;

struct SceneLoadResult {
  std::vector<std::unique_ptr<Object>> objects;  // the top-level objects, references resolved
  std::string error;                             // empty when the file loaded
  bool ok() const { return error.empty(); }
};

SceneLoadResult loadSceneFile(const std::filesystem::path& file, const Registry& registry);
// `fileName` names the text in messages; imports are looked up next to it.
SceneLoadResult loadSceneText(std::string_view text, const std::filesystem::path& fileName, const Registry& registry);

}  // namespace hb
