#pragma once
// Components sit on objects. The lifecycle, in order:
//   created -> awake (first time the object is active) -> enabled (every activation)
//   -> start (once, before its first frame) -> update / lateUpdate (every frame while enabled
//   and active) -> disabled (every deactivation) -> destroyed.
#include "platform/core/events.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hb {

class EngineServices;
struct ClassInfo;

class Component : public Identified {
 public:
  Component() : Identified(Kind::Component) {}
  ~Component() override = default;

  Object& object() const { return *object_; }
  bool hasObject() const { return object_ != nullptr; }
  bool enabled() const { return enabled_; }
  // Enabling or disabling runs the activation callbacks when the object is active.
  void setEnabled(bool e);
  bool isActiveAndEnabled() const { return enabled_ && !destroyPending_ && object_ && object_->activeInHierarchy(); }
  bool started() const { return started_; }
  // Destruction was asked for: the component is still in memory until the end of the frame,
  // but nothing may call it any more.
  bool destroyRequested() const { return destroyPending_; }

  // The class as registered (name, fields, operations); set when the component is made.
  const ClassInfo* classInfo() const;
  std::string_view className() const;

  // The engine services of the running scene (clock, store, ads, input...).
  EngineServices& engine() const;

  // Runs operation `op` of this component after `seconds` of game time.
  void invoke(std::string_view op, float seconds);

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(const TriggerInfo&) {}
  // Pointer handlers; a component that overrides them says so, so UI routing can find it.
  virtual bool handlesPointer() const { return false; }
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  virtual void onPointerClick(const PointerEvent&) {}

 private:
  friend class Object;
  friend class Scene;
  friend class Registry;
  Object* object_ = nullptr;
  mutable const ClassInfo* info_ = nullptr;
  mutable size_t infoMissedAt_ = SIZE_MAX;  // the registry's class count when the lookup found nothing
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool destroyPending_ = false;
};

}  // namespace hb
