#pragma once
// The developer tools: a free-flying camera steered by the pointer and the move keys, the key
// that switches it on and off (F2), and the screenshot key F, which writes "Image" + number +
// ".png" into the data folder.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace hb {

class CameraMove : public Component {
 public:
  float rSpeed = 3.0f;
  float mSpeed = 20.0f;
  float X = 0.0f;
  float Y = 0.0f;
  static void reflect(ClassBuilder<CameraMove>& c);
  void update() override;
};

// Switches the developer's fly camera with a key. On, it starts where the player's view is and
// takes over from the cameras that were on, and the horse's controls rest (the move keys and the
// stick fly the camera); off, the fly camera goes and the view and the controls are handed back.
class FlyCameraSwitch : public Component {
 public:
  std::string key = "F2";
  Ref<Object> flyCamera;  // an object with a CameraMove; unset: the scene's first
  bool flying = false;
  static void reflect(ClassBuilder<FlyCameraSwitch>& c);
  void update() override;
  void onDisable() override;
  void Toggle();

 private:
  void takeOver(Object& fly);
  void handBack();
  std::vector<Ref<Component>> rested_;  // what the fly camera switched off, to switch on again
};

class ScreenShotScript : public Component {
 public:
  int imageName = 0;
  int resolutionX = 2;
  // At most this many numbers are passed over for pictures already there; then the next is
  // written over.
  static constexpr int kMaxSkipped = 1000;
  static void reflect(ClassBuilder<ScreenShotScript>& c);
  void start() override;
  void update() override;
};

}  // namespace hb
