// Hoofbeat: set-up, the frame loop (headless, offscreen or in a window) or a scenario script,
// tear-down.
#include "app/bench_mode.h"
#include "app/game_app.h"
#include "app/options.h"
#include "app/script_runner.h"
#include "app/window_app.h"

#include <cstdio>

int main(int argc, char** argv) {
  hb::AppOptions options;
  if (auto code = hb::parseOptions(argc, argv, options)) return *code;

  if (options.bench) return hb::runBench(options);

  hb::GameApp app(options);
  if (std::string err = app.setUp(); !err.empty()) {
    std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    return 1;
  }
  const bool scripted = !options.script.empty();
  int code = 0;
  if (options.headless) {
    code = scripted ? hb::playScript(app, hb::headlessScriptHooks()) : app.runHeadless();
  } else {
    hb::WindowApp window(app);
    if (std::string err = window.open(); !err.empty()) {
      std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
      return 1;
    }
    if (scripted) {
      // The script steps the game; the window draws each frame and takes the screenshots.
      hb::ScriptHooks hooks;
      hooks.presentFrame = [&window] { window.present(hb::ScriptRunner::kFrame); };
      hooks.screenshot = [&window](const std::filesystem::path& png, std::string& error) { return window.screenshot(png, error); };
      code = hb::playScript(app, std::move(hooks));
    } else {
      code = window.run();
    }
  }
  app.shutDown();
  return code;
}
