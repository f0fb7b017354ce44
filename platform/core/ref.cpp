#include "platform/core/ref.h"

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

#include <set>
#include <string>
#include <unordered_map>

namespace hb {
namespace {
// Every live object and component by id. Ids only grow, so a stale id never finds a newcomer.
std::unordered_map<uint64_t, Identified*>& liveTable() {
  static std::unordered_map<uint64_t, Identified*> table;
  return table;
}
uint64_t nextId = 1;
}  // namespace

Identified::Identified() : id_(nextId++) { liveTable().emplace(id_, this); }
Identified::~Identified() { liveTable().erase(id_); }

Object* objectOf(Identified* i) { return static_cast<Object*>(i); }
Component* componentOf(Identified* i) { return static_cast<Component*>(i); }

namespace detail {
Identified* lookupLive(uint64_t id) {
  auto& t = liveTable();
  auto it = t.find(id);
  return it == t.end() ? nullptr : it->second;
}
}  // namespace detail
}  // namespace hb
