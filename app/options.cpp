/*
 * Binds command-line flags straight to the fields of AppOptions, so a field whose option is absent
 * keeps its default. Values are checked during parsing: an ad mode that is given is one of the
 * listed ones, a level lies between 1 and 20, and a script file exists. The result is empty when
 * the program should go on, and an exit code when it should stop.
 */
#include "app/options.h"

#include <hoofbeat/build_config.h>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

namespace hb {

std::optional<int> parseOptions(int argc, char** argv, AppOptions& o) {
  CLI::App app{"Hoofbeat: ride and care for a horse through twenty levels."};
  app.add_flag("--headless", o.headless, "run without a window, GL or sound device");
  app.add_flag("--offscreen", o.offscreen, "draw without a visible window (screenshots in CI)");
  app.add_flag("--fast", o.fast, "step fixed 1/60 s frames as fast as the machine allows");
  app.add_flag("--dump-scene", o.dumpScene, "print the active scene's object tree after boot and exit");
  app.add_option("--data-dir", o.dataDir, "folder for progress.db, analytics.jsonl, screenshots and the log")
      ->envname("HOOFBEAT_DATA_DIR");
  app.add_option("--seed", o.seed, "seed of the random generator");
  app.add_option("--ads", o.ads, "ad simulation: sim, ready or off")->check(CLI::IsMember({"sim", "ready", "off"}));
  app.add_option("--frames", o.frames, "stop after N frames");
  app.add_option("--script", o.script, "play a scenario script")->check(CLI::ExistingFile);
  app.add_option("--size", o.size, "window size WxH");
  app.add_flag("--bench", o.bench, "benchmark mode: print frame-time statistics");
  app.add_option("--level", o.level, "level to benchmark (1..20)")->check(CLI::Range(1, 20));
  app.add_option("--scene", o.benchScene, "benchmark scene: boxes, menu (the start to the main menu) or freeride (the free ride past its herds)")
      ->check(CLI::IsMember({"boxes", "menu", "freeride"}));
  app.add_option("--frame-log", o.frameLog, "with --bench: write each ridden frame's times and draws to a CSV file");
  app.add_option("--shots", o.shotsDir, "with --bench: save the ridden frames 20, 70, 120 ... as PNGs in a folder");
  app.add_option("--assets", o.assetsDir, "folder of the scene files");
  app.set_version_flag("--version", fmt::format("hoofbeat {}", hoofbeat::build::kVersion), "print the version and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for help and version requests too, so they leave the same way as a bad option.
    // exit prints the text or the error and returns the code, which is 0 for help and version.
    return app.exit(e);
  }
  return std::nullopt;
}

}  // namespace hb
