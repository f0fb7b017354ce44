/*
 * Renders a scene's tree as indented text by walking the children depth first. The root itself
 * gets no line; its children start at depth 1.
 */
#include "platform/scene/dump.h"

#include "platform/core/component.h"
#include "platform/core/scene.h"

#include <fmt/format.h>

namespace hb {

static void dumpObject(const Object& o, int depth, size_t index, std::string& out) {
  // The empty string padded to depth * 2 makes the indent: two spaces at depth 1, four at depth 2.
  // The number is the position among siblings, not an id.
  out += fmt::format("{:{}}#{} {}", "", depth * 2, index, o.name().empty() ? "(unnamed)" : o.name());
  if (o.tag() != "Untagged") out += fmt::format(" [{}]", o.tag());
  if (o.layer() != 0) out += fmt::format(" layer {}", o.layer());
  if (!o.activeSelf()) out += " (inactive)";
  for (auto& c : o.components()) out += fmt::format(" <{}{}>", c->className(), c->enabled() ? "" : " off");
  out += "\n";
  for (size_t i = 0; i < o.childCount(); ++i) dumpObject(*o.children()[i], depth + 1, i, out);
}

std::string dumpScene(Scene& scene) {
  std::string out = fmt::format("scene \"{}\"\n", scene.name());
  const Object& root = scene.root();
  for (size_t i = 0; i < root.childCount(); ++i) dumpObject(*root.children()[i], 1, i, out);
  return out;
}

}  // namespace hb
