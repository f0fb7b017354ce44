/*
 * Builds a game from the command-line options and steps it frame by frame until something asks it
 * to stop. setUp must succeed before step is called, because it creates the store, services and
 * engine that step dereferences. It works from the outside in: folder, log, lock, store, services,
 * then the engine, which is handed plain pointers to the store and services. step advances one
 * frame, and runHeadless is a paced loop around it. shutDown saves the progress and also runs from
 * the destructor.
 */
#include "app/game_app.h"

#include "game/game_classes.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/scene/dump.h"
#include "platform/scene/install_physics.h"
#include "platform/store/folder_lock.h"
#include "platform/store/quit_signal.h"

#include <fmt/core.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifndef HOOFBEAT_ASSETS_DIR
#define HOOFBEAT_ASSETS_DIR "assets"
#endif

namespace hb {

std::filesystem::path resolveDataDir(const std::string& fromOptions) {
  if (!fromOptions.empty()) return fromOptions;
  // A variable that is set but empty counts as unset. With neither of the two, the data goes under
  // the working directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "hoofbeat";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "hoofbeat";
  return std::filesystem::current_path() / "hoofbeat-data";
}

std::filesystem::path resolveAssetsDir(const std::string& fromOptions, const std::filesystem::path& binary) {
  if (!fromOptions.empty()) return fromOptions;
  if (!binary.empty()) {
    // For /usr/bin/hoofbeat this gives /usr/share/hoofbeat/assets. It counts only if it holds a
    // scenes folder; a failed check falls through to the built-in path instead of throwing.
    std::filesystem::path installed = binary.parent_path().parent_path() / "share" / "hoofbeat" / "assets";
    std::error_code ec;
    if (std::filesystem::is_directory(installed / "scenes", ec)) return installed;
  }
  return HOOFBEAT_ASSETS_DIR;
}

std::filesystem::path ownBinary() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

GameApp::GameApp(AppOptions options) : options_(std::move(options)) {}

GameApp::~GameApp() { shutDown(); }

std::string GameApp::setUp() {
  dataDir_ = resolveDataDir(options_.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (ec || !std::filesystem::is_directory(dataDir_, ec)) {
    return fmt::format("cannot use the data folder {}: {}",
                       dataDir_.string(), ec ? ec.message() : "it is not a folder");
  }
  // The log first, so whatever the store finds at start (a damaged file kept aside) is in it.
  if (!log::openFile((dataDir_ / "hoofbeat.log").string()))
    log::warn("app", "cannot write the log file in {}", dataDir_.string());
  log::info("app", "data folder {}", dataDir_.string());

  // Taken before the store opens, so a second game is turned away before it touches the progress.
  folderLock_ = FolderLock::take(dataDir_);
  if (folderLock_.outcome() == FolderLock::Outcome::Taken) {
    log::error("app", "another game holds the lock on {}", dataDir_.string());
    return "Hoofbeat is already running with this data folder";
  }
  if (folderLock_.outcome() == FolderLock::Outcome::Failed) {
    // A folder that cannot be locked (a network share without locks) is still played in.
    log::warn("app", "{}; a second game on this folder would not be stopped", folderLock_.error());
  }

  auto opened = ProgressStore::open(dataDir_);
  if (!opened.error.empty()) {
    log::error("app", "{}", opened.error);
    return opened.error;
  }
  store_ = std::move(opened.store);

  // Nobody can see or close an ad in a headless run or a script, so nothing is ready there
  // unless asked for.
  bool unattended = options_.headless || !options_.script.empty();
  // The result of parseAdMode is dereferenced unchecked, so this must be a mode it knows; the
  // command line accepts only sim, ready and off.
  std::string adMode = !options_.ads.empty() ? options_.ads : unattended ? "off" : "sim";
  ads_ = std::make_unique<LocalAdService>(*parseAdMode(adMode));
  // A store with nothing in it is a player who has never run the game here.
  firstLaunch_ = store_->dump().empty();
  // Reads store_ and firstLaunch_, so both must be set by now.
  tellAdsWhoPlays();
  analytics_ = std::make_unique<LocalAnalyticsService>(dataDir_ / "analytics.jsonl");
  links_ = std::make_unique<XdgLinkOpener>();

  registerGameClasses(Registry::global());
  engine_ = std::make_unique<Engine>();
  Engine& e = *engine_;
  installPhysics(e);
  e.store = store_.get();
  e.ads = ads_.get();
  e.analytics = analytics_.get();
  e.links = links_.get();
  e.dataDir = dataDir_;
  e.random.reseed(options_.seed.value_or(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
  std::filesystem::path assets = resolveAssetsDir(options_.assetsDir, ownBinary());
  log::info("app", "scenes from {}", assets.string());
  e.setSceneList(scenes::buildList(assets));
  installQuitSignalHandlers();
  std::string err = e.openScene(0);
  if (!err.empty()) return err;
  return {};
}

bool GameApp::step(float dt) {
  // Checked before the frame, so none runs after a signal. The saving itself happens in shutDown,
  // once the loop has ended.
  if (int sig = quitSignal()) {
    log::info("app", "signal {}: saving and quitting", sig);
    return false;
  }
  tellAdsWhoPlays();
  engine_->frame(dt);
  ++frames_;
  if (options_.dumpScene && !dumped_ && engine_->sceneName() == scenes::kMainMenu && engine_->scene()) {
    dumped_ = true;
    std::fputs(dumpScene(*engine_->scene()).c_str(), stdout);
    return false;
  }
  if (engine_->quitRequested()) return false;
  // frames_ already counts this frame: with --frames 3 the third call runs its frame and then
  // returns false.
  if (options_.frames >= 0 && frames_ >= options_.frames) return false;
  return true;
}

int GameApp::runHeadless() {
  using clock = std::chrono::steady_clock;
  const float dt = 1.0f / 60.0f;
  auto next = clock::now();
  while (step(dt)) {
    if (!options_.fast) {
      // Counted from the previous deadline, not from now, so a late frame is made up by shorter
      // sleeps and the pace does not drift.
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
  }
  return 0;
}

// A returning player counts as past the first level whatever the store says. step repeats this
// before each frame, so a level finished in the previous one is noticed.
void GameApp::tellAdsWhoPlays() {
  // The first level is done once a completion moved the stored level or the unlocked count on.
  const bool levelDone = keys::get(*store_, keys::totalLevels) > 1 || keys::get(*store_, keys::CurrentLevel) > 1;
  ads_->setAudience({.firstLaunch = firstLaunch_, .firstLevelDone = !firstLaunch_ || levelDone});
}

// Can run twice or after a failed setUp: a null store_ skips the flush. The engine goes first
// because it points to the other two.
void GameApp::shutDown() {
  if (store_) {
    if (!store_->flush()) log::error("app", "the last progress could not be saved in {}", dataDir_.string());
  }
  engine_.reset();
  analytics_.reset();
  store_.reset();
}

}  // namespace hb
