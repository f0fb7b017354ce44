#pragma once
// The game in a window (or offscreen): SDL events to the game's input, the frame loop with focus
// handling, drawing and sound.
#include "app/game_app.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hb {
namespace fe {
struct FrameStats;
}

class WindowApp {
 public:
  explicit WindowApp(GameApp& game);
  ~WindowApp();
  // Opens the window, GL and sound; returns "" or a message for the player.
  std::string open();
  // Handles events, steps the game (unless the window is in the background), draws.
  // Returns false when the game should stop.
  bool frame();
  int run();
  bool screenshot(const std::filesystem::path& png, std::string& error);
  // Draws the current state without stepping (scripts present after their own steps).
  void present(float dt);
  // Milliseconds of the last frame spent in game logic and in drawing.
  double lastLogicMs() const;
  double lastRenderMs() const;
  // What the last drawn frame cost the GL: draws, instances, triangles, items culled.
  const fe::FrameStats& lastStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hb
