#pragma once
// Two developer tools: a free-flying camera steered by the pointer and the move keys, and the
// screenshot key F, which writes "Image" + number + ".png" into the data folder.
#include "platform/core/component.h"
#include "platform/core/registry.h"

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

class ScreenShotScript : public Component {
 public:
  int imageName = 0;
  int resolutionX = 2;
  static void reflect(ClassBuilder<ScreenShotScript>& c);
  void start() override;
  void update() override;
};

}  // namespace hb
