// Hoofbeat: set-up, the frame loop (headless, offscreen or in a window), tear-down.
#include "app/bench_mode.h"
#include "app/game_app.h"
#include "app/options.h"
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
  int code = 0;
  if (options.headless) {
    code = app.runHeadless();
  } else {
    hb::WindowApp window(app);
    if (std::string err = window.open(); !err.empty()) {
      std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
      return 1;
    }
    code = window.run();
  }
  app.shutDown();
  return code;
}
