// Hoofbeat: set-up, the frame loop (headless, offscreen or in a window), tear-down.
#include "app/game_app.h"
#include "app/options.h"

#include <cstdio>

int main(int argc, char** argv) {
  hb::AppOptions options;
  if (auto code = hb::parseOptions(argc, argv, options)) return *code;

  hb::GameApp app(options);
  if (std::string err = app.setUp(); !err.empty()) {
    std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    return 1;
  }
  int code = app.runHeadless();
  app.shutDown();
  return code;
}
