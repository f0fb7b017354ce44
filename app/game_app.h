#pragma once
// The app: data folder, log, progress store, services, the engine with the game's scenes, and
// the frame loop in its headless form. The window and the scenario runner build on it.
#include "app/options.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics.h"
#include "platform/services/links.h"
#include "platform/services/local_ads.h"
#include "platform/store/folder_lock.h"
#include "platform/store/progress_store.h"

#include <filesystem>
#include <memory>
#include <string>

namespace hb {

// $HOOFBEAT_DATA_DIR or --data-dir (the command line wins), else $XDG_DATA_HOME/hoofbeat, else
// ~/.local/share/hoofbeat.
std::filesystem::path resolveDataDir(const std::string& fromOptions);

// The folder of the scene files: --assets if given, else share/hoofbeat/assets beside the
// binary's own folder (an installed game: PREFIX/bin/hoofbeat), else the source tree's assets
// folder the binary was built from. `binary` is the running program's path.
std::filesystem::path resolveAssetsDir(const std::string& fromOptions, const std::filesystem::path& binary);
// The running program's own path (/proc/self/exe), or an empty path when it cannot be read.
std::filesystem::path ownBinary();

class GameApp {
 public:
  explicit GameApp(AppOptions options);
  ~GameApp();
  // Opens everything; returns "" or a message for the player.
  std::string setUp();
  Engine& engine() { return *engine_; }
  const AppOptions& options() const { return options_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  LocalAdService& ads() { return *ads_; }

  // One frame of the game: quit signals, the engine, and --dump-scene.
  // Returns false when the game should stop.
  bool step(float dt);
  int runHeadless();
  // Flushes the store and closes the log: the end of every run.
  void shutDown();

 private:
  AppOptions options_;
  std::filesystem::path dataDir_;
  // Held for the whole run, released after the store has closed.
  FolderLock folderLock_;
  std::unique_ptr<ProgressStore> store_;
  std::unique_ptr<LocalAdService> ads_;
  std::unique_ptr<LocalAnalyticsService> analytics_;
  std::unique_ptr<XdgLinkOpener> links_;
  std::unique_ptr<Engine> engine_;
  // Keeps the ad network's picture of the player (first launch, first level done) current.
  void tellAdsWhoPlays();
  bool firstLaunch_ = false;
  long frames_ = 0;
  bool dumped_ = false;
};

}  // namespace hb
