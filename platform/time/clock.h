#pragma once
// The one game clock. Frame time is scaled by the clock speed (0 paused, 1 running); timers that
// must run while the game is paused (fades, ad countdowns) read the unscaled times explicitly.
namespace hb {

struct GameClock {
  float speed = 1.0f;           // 0 stops game time, 1 runs it
  double time = 0.0;            // game time in seconds since the app started
  float deltaTime = 0.0f;       // game time of the current frame
  double realTime = 0.0;        // unscaled time since the app started
  float realDeltaTime = 0.0f;   // unscaled time of the current frame
  long frame = 0;

  void advance(float realDt) {
    realDeltaTime = realDt;
    realTime += realDt;
    deltaTime = realDt * speed;
    time += deltaTime;
    ++frame;
  }
};

}  // namespace hb
