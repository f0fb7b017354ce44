/*
 * Hands arbitrary bytes to the scene loader, the script parser and the progress store, one
 * function for each. Most results are thrown away, because the aim is to run the code behind them.
 * The scene and store runs share a one-time setup, and each store run starts from an emptied
 * folder.
 */
#include "fuzz/targets.h"

#include "app/script_runner.h"
#include "game/game_classes.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_file.h"
#include "platform/store/progress_store.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

namespace hb::fuzz {
namespace {

namespace fs = std::filesystem;

// Once per process: the game's classes, and a quiet log (refusals are expected by the thousand).
void setUpOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    registerGameClasses(Registry::global());
    log::sink().toStderr = false;
  });
}

std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace

void sceneFile(const uint8_t* data, size_t size) {
  setUpOnce();
  // Imports are looked up next to the file, in a folder that does not exist.
  SceneLoadResult r = loadSceneText(text(data, size), "/nonexistent/hoofbeat-fuzz/scene.json", Registry::global());
  // A refused scene must say why; a failure without a message stops the run.
  if (!r.ok() && r.error.empty()) __builtin_trap();
}

void scenarioScript(const uint8_t* data, size_t size) {
  auto parsed = script::parseScript(text(data, size), "fuzz.hbs");
  // Both outcomes are formatted, so the code that writes commands and errors is exercised along
  // with the parser.
  if (auto* s = std::get_if<script::Script>(&parsed)) {
    for (const script::Command& c : s->commands) (void)script::describe(c);
  } else {
    auto& e = std::get<script::ScriptError>(parsed);
    (void)script::formatFailure("fuzz.hbs", e.line, e.failure);
  }
}

void progressStore(const uint8_t* data, size_t size) {
  setUpOnce();
  // The process id keeps parallel runs out of each other's folder.
  static const fs::path dir = fs::temp_directory_path() / ("hoofbeat-fuzz-store-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  uint32_t dbSize = 0;
  if (size >= 4) {
    std::memcpy(&dbSize, data, 4);
    data += 4;
    size -= 4;
  }
  // Clamped to the bytes left: if 10 remain and the prefix says 100, all 10 go to the database and
  // no log file is written.
  dbSize = static_cast<uint32_t>(std::min<size_t>(dbSize, size));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // store opens.
  std::ofstream(dir / "progress.db", std::ios::binary).write(reinterpret_cast<const char*>(data), dbSize);
  if (size > dbSize)
    std::ofstream(dir / "progress.db-wal", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + dbSize), static_cast<std::streamsize>(size - dbSize));
  {
    StoreOptions options;
    options.powerSafe = false;  // no fsync per run
    ProgressStore::OpenResult opened = ProgressStore::open(dir, options);
    if (ProgressStore* store = opened.store.get()) {
      (void)store->dump();
      (void)store->getInt("CurrentLevel", 1);
      (void)store->getString("HorseName", "");
      store->setInt("Cash", store->getInt("Cash", 0) + 100);
      store->setString("HorseName", "Star");
      store->flush();
      store->close();
    }
  }
  fs::remove_all(dir, ec);
}

}  // namespace hb::fuzz
