/*
 * Keeps the enabled flag in step with the activation callbacks, passes delayed calls to the
 * scene's engine, and finds the registered class from the component's dynamic type, caching the
 * result.
 */
#include "platform/core/component.h"

#include "platform/core/engine_services.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

#include <cassert>
#include <typeinfo>

namespace hb {

void Component::setEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (object_) object_->unquietWalk();
  if (object_ && object_->scene()) object_->scene()->walkChanged();
  // The new flag is already stored by now; an inactive object just gets no callback from this
  // call.
  if (!object_ || !object_->scene() || !object_->activeInHierarchy() || destroyPending_) return;
  if (e) {
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    // enabledCalled_ pairs the callbacks, so onDisable runs only after an onEnable.
    if (!enabledCalled_) {
      enabledCalled_ = true;
      onEnable();
    }
  } else if (enabledCalled_) {
    enabledCalled_ = false;
    onDisable();
  }
}

EngineServices& Component::engine() const { return *object_->scene()->engine(); }

void Component::invoke(std::string_view op, float seconds) {
  if (!object_ || !object_->scene() || !object_->scene()->engine()) return;
  engine().invokeLater(*this, std::string(op), seconds);
}

const ClassInfo* Component::classInfo() const {
  if (info_) return info_;
  // A class that is not registered is looked for again only once more classes are.
  const Registry& registry = Registry::global();
  const size_t known = registry.classCount();
  // infoMissedAt_ starts at SIZE_MAX, so the first call does search; a miss at 40 classes then
  // returns null until the count changes.
  if (infoMissedAt_ == known) return nullptr;
  info_ = registry.find(typeid(*this));
  if (!info_) infoMissedAt_ = known;
  return info_;
}

std::string_view Component::className() const {
  const ClassInfo* i = classInfo();
  return i ? std::string_view(i->name) : std::string_view(typeid(*this).name());
}

}  // namespace hb
