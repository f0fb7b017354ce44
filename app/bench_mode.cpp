#include "app/bench_mode.h"

#include "app/game_app.h"
#include "app/window_app.h"
#include "frontend/renderer.h"
#include "frontend/window.h"
#include "game/gameplay/ride_rating.h"
#include "game/state/keys.h"
#include "game/state/scene_list.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/store/quit_signal.h"
#include "platform/ui/controls.h"
#include "platform/world/locomotion.h"
#include "tools/render_demo/boxes_benchmark.h"

#include <fmt/format.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace hb {
namespace {

using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point kProcessStart = SteadyClock::now();

double msSince(SteadyClock::time_point t) { return std::chrono::duration<double, std::milli>(SteadyClock::now() - t).count(); }

struct Series {
  std::vector<double> v;
  double pct(double p) const {
    if (v.empty()) return 0;
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(s.size()))) - 1;
    return s[std::min(i, s.size() - 1)];
  }
  double max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
  std::string line(const char* name) const {
    return fmt::format("{:<8} median {:7.3f} ms   p99 {:7.3f} ms   max {:7.3f} ms", name, pct(0.5), pct(0.99), max());
  }
};

// Time the calling thread spent running: beside the wall clock it tells work from waiting for a core.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where the game step's time goes: each phase of the engine's frame, and the thread's own CPU time.
struct LogicBreakdown {
  std::array<Series, Engine::PhaseCount> phases;
  Series cpu;
  void add(const Engine& e, double cpuMs) {
    for (int p = 0; p < Engine::PhaseCount; ++p) phases[static_cast<size_t>(p)].v.push_back(e.phaseMs[static_cast<size_t>(p)]);
    cpu.v.push_back(cpuMs);
  }
  void print() const {
    if (cpu.v.empty()) return;
    std::printf("%s\n", cpu.line("logic cpu").c_str());
    std::string med = "logic phases median:", p99 = "logic phases p99:   ";
    for (int p = 0; p < Engine::PhaseCount; ++p) {
      med += fmt::format(" {} {:.3f}", Engine::phaseName(p), phases[static_cast<size_t>(p)].pct(0.5));
      p99 += fmt::format(" {} {:.3f}", Engine::phaseName(p), phases[static_cast<size_t>(p)].pct(0.99));
    }
    std::printf("%s\n%s\n", med.c_str(), p99.c_str());
  }
};

// CPU time of the whole process (every thread: the game's and the software rasteriser's): the work
// a frame costs, whatever else the machine is running meanwhile.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double peakRssMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// What the frames gave the GL, per frame.
struct DrawSeries {
  Series draws, triangles, culled, far;
  void add(const fe::FrameStats& s) {
    draws.v.push_back(s.drawCalls + s.uiDrawCalls);
    triangles.v.push_back(static_cast<double>(s.triangles));
    culled.v.push_back(s.culled);
    far.v.push_back(s.farCreatures);
  }
  void print() const {
    if (draws.v.empty()) return;
    std::printf("drawn    median %.0f triangles in %.0f draws, %.0f items culled, %.0f creatures at low detail (up to %.0f; max %.0f triangles)\n",
                triangles.pct(0.5), draws.pct(0.5), culled.pct(0.5), far.pct(0.5), far.max(), triangles.max());
  }
};

// What the memory is now: anonymous (heap, driver buffers, stacks) and mapped files (code).
std::string rssSplit() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return {};
  char line[256];
  long anon = -1, file = -1;
  while (std::fgets(line, sizeof line, f)) {
    std::sscanf(line, "RssAnon: %ld kB", &anon);
    std::sscanf(line, "RssFile: %ld kB", &file);
  }
  std::fclose(f);
  if (anon < 0 || file < 0) return {};
  return fmt::format(" (at the end: {:.1f} MiB anonymous, {:.1f} MiB of mapped files)", anon / 1024.0, file / 1024.0);
}

void report(const std::string& what, int frames, const Series& frame, const Series& logic, const Series& render,
            double firstFrameMs, const DrawSeries& drawn) {
  std::printf("%s, %d frames\n", what.c_str(), frames);
  std::printf("%s\n%s\n%s\n", frame.line("frame").c_str(), logic.line("logic").c_str(), render.line("render").c_str());
  drawn.print();
  if (firstFrameMs >= 0) std::printf("first drawn frame %.1f ms after start\n", firstFrameMs);
  std::printf("peak RSS %.1f MiB%s\n", peakRssMiB(), rssSplit().c_str());
  double fps = frame.pct(0.5) > 0 ? 1000.0 / frame.pct(0.5) : 0;
  std::printf("summary: %s median %.2f ms (%.1f fps) p99 %.2f ms max %.2f ms logic p99 %.3f ms render p99 %.2f ms first %.0f ms rss %.0f MiB\n",
              what.c_str(), frame.pct(0.5), fps, frame.pct(0.99), frame.max(), logic.pct(0.99), render.pct(0.99),
              firstFrameMs, peakRssMiB());
}

int benchBoxes(const AppOptions& o, int frames) {
  fe::Window window;
  fe::WindowOptions wo;
  wo.offscreen = o.offscreen;
  wo.vsync = false;
  if (auto s = fe::parseWindowSize(o.size)) {
    wo.width = s->x;
    wo.height = s->y;
  }
  std::string err;
  fe::Renderer renderer;
  if (!window.open(wo, err) || !renderer.init(window.gles(), err)) {
    std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    return 1;
  }
  fe::FrameScene scene = fe::makeBoxesScene();
  Series frame, logic, render;
  DrawSeries drawn;
  double first = -1;
  float t = 0;
  installQuitSignalHandlers();
  for (int i = 0; i < frames && quitSignal() == 0; ++i) {
    auto f0 = SteadyClock::now();
    fe::animateBoxesScene(scene, t);
    t += 1.0f / 60.0f;
    double l = msSince(f0);
    auto r0 = SteadyClock::now();
    renderer.render(scene, nullptr, window.drawableSize(), 1.0f / 60.0f);
    window.swap();
    if (first < 0) first = msSince(kProcessStart);
    render.v.push_back(msSince(r0));
    logic.v.push_back(l);
    frame.v.push_back(msSince(f0));
    drawn.add(renderer.stats());
  }
  report(fmt::format("boxes {}", o.size), static_cast<int>(frame.v.size()), frame, logic, render, first, drawn);
  renderer.shutdown();
  window.close();
  return 0;
}

// Objects a field of the level's handler names (its dialogs, its horse).
std::vector<Object*> objectsOf(Component* handler, std::initializer_list<const char*> fields) {
  std::vector<Object*> out;
  const ClassInfo* info = handler ? handler->classInfo() : nullptr;
  for (const char* name : fields)
    if (const FieldInfo* f = info ? info->field(name) : nullptr; f && f->objects)
      for (Object* o : f->objects(*handler)) out.push_back(o);
  return out;
}

// From the start to the main menu and on: the first drawn frame, the first frame of the menu.
void benchMenu(GameApp& game, WindowApp* window, int frames) {
  Series frame, logic, render;
  DrawSeries drawn;
  double first = -1, firstMenu = -1;
  for (int i = 0; i < frames; ++i) {
    auto f0 = SteadyClock::now();
    if (!game.step(1.0f / 60.0f)) break;
    double l = msSince(f0), r = 0;
    if (window) {
      auto r0 = SteadyClock::now();
      window->present(1.0f / 60.0f);
      r = msSince(r0);
      drawn.add(window->lastStats());
    }
    if (first < 0) first = msSince(kProcessStart);
    if (firstMenu < 0 && game.engine().sceneName() == scenes::kMainMenu) firstMenu = msSince(kProcessStart);
    logic.v.push_back(l);
    render.v.push_back(r);
    frame.v.push_back(msSince(f0));
  }
  if (firstMenu >= 0) std::printf("first frame of the main menu %.1f ms after start\n", firstMenu);
  report(window ? "menu" : "menu headless", static_cast<int>(frame.v.size()), frame, logic, render, first, drawn);
}

int benchLevel(AppOptions o, int frames) {
  // The bench rides in a folder of its own, never in the player's progress.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("hoofbeat-bench-{}", ::getpid());
  o.dataDir = dir.string();
  o.fast = true;
  o.ads = "off";
  o.frames = -1;  // the bench counts its own frames
  // Every run meets the same herds and rivals, so runs compare: one seed unless --seed says otherwise.
  if (!o.seed) o.seed = 1;
  log::sink().minLevel = log::Level::Warn;
  GameApp game(o);
  if (std::string err = game.setUp(); !err.empty()) {
    std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    return 1;
  }
  Engine& e = game.engine();
  const bool menu = o.benchScene == "menu";  // the start as a player sees it: boot, then the menu
  const bool freeRide = o.benchScene == "freeride";
  keys::set(*e.store, keys::CurrentLevel, o.level);
  keys::set(*e.store, keys::totalLevels, std::max(o.level, 1));
  if (std::string err = menu ? std::string() : e.openScene(freeRide ? 3 : 2); !err.empty()) {
    std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    return 1;
  }
  std::unique_ptr<WindowApp> window;
  if (!o.headless) {
    window = std::make_unique<WindowApp>(game);
    if (std::string err = window->open(); !err.empty()) {
      std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
      return 1;
    }
  }
  auto stopped = [&] {
    std::printf("stopped before the ride began\n");
    window.reset();
    game.shutDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return quitSignal() != 0 ? 0 : 1;
  };
  // Start the ride the way a player does: Enter on every dialog that offers its OK (the
  // objective, the second dialog, a pause), then the horse's AI driver rides the level's route.
  const float dt = 1.0f / 60.0f;
  if (menu) {
    benchMenu(game, window.get(), frames);
    window.reset();
    game.shutDown();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
  }
  if (!game.step(dt)) return stopped();
  Component* handler = e.scene() ? e.scene()->singleByClass(freeRide ? "FreeRideMode" : "GameplayHandlerScript") : nullptr;
  int dismissed = 0;
  // Enter is pressed only when a button it could press is up: a player does not hit a key every
  // frame, and a key press lays out the whole UI, which would warm the caches the frame is measured on.
  auto confirmUp = [&] {
    if (e.ui.focusedField()) return true;
    for (const Button* b : e.scene()->each<Button>())
      if ((b->role == ControlRole::Confirm || b->role == ControlRole::Resume) && b->interactable && b->isActiveAndEnabled())
        return true;
    return false;
  };
  auto dismissDialogs = [&] {
    for (int pressed = 0; pressed < 8 && e.scene() && confirmUp() && pressShortcut(*e.scene(), e.ui, "Return"); ++pressed) {
      ++dismissed;
      if (!game.step(dt)) return false;
    }
    return true;
  };
  if (!dismissDialogs()) return stopped();
  // The free ride's horse carries its AI driver switched off, for rides like this one.
  if (freeRide) {
    if (AIDriver* driver = e.scene() ? e.scene()->single<AIDriver>() : nullptr) driver->object().setActive(true);
  } else if (handler) {
    Registry::call(*handler, "PlayerAiStart");
  }
  // The ride is over once the complete or the fail dialog shows (the free ride's end dialog).
  const std::vector<Object*> endDialogs =
      freeRide ? objectsOf(handler, {"EndDialog"}) : objectsOf(handler, {"CompleteDialog", "FailDialog"});
  const std::vector<Object*> horse = objectsOf(handler, {"Player"});
  Ref<Object> player(horse.empty() ? nullptr : horse.front());
  auto horseAt = [&] {
    Object* p = player.get();
    return p ? p->worldPosition() : glm::vec3(0.0f);
  };
  glm::vec3 last = horseAt();
  double ridden = 0;
  auto levelOver = [&] {
    return std::any_of(endDialogs.begin(), endDialogs.end(), [](Object* d) { return d && d->activeInHierarchy(); });
  };
  const std::string what = freeRide ? std::string("the free ride") : fmt::format("level {}", o.level);
  std::printf("riding %s for %d frames\n", what.c_str(), frames);
  std::fflush(stdout);
  Series frame, logic, render, work;
  DrawSeries drawn;
  LogicBreakdown breakdown;
  e.timePhases = true;
  double first = -1;
  int rode = 0;
  // Each frame on a line, to tell which frames are slow and what they drew.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> frameLogFile(nullptr, std::fclose);
  if (!o.frameLog.empty()) {
    frameLogFile.reset(std::fopen(o.frameLog.c_str(), "w"));
    if (!frameLogFile) std::fprintf(stderr, "hoofbeat: cannot write the frame log %s\n", o.frameLog.c_str());
    else std::fprintf(frameLogFile.get(), "frame,total_ms,logic_ms,render_ms,cpu_ms,draws,ui_draws,triangles\n");
  }
  std::FILE* frameLog = frameLogFile.get();
  bool over = false;
  for (; rode < frames; ++rode) {
    // A dialog that comes up on the way is dismissed as a player would; the ride ends with the
    // level's complete or fail dialog.
    if ((over = levelOver())) break;
    if (!dismissDialogs()) break;
    // HOOFBEAT_BENCH_COLD=1: a headless run sweeps 32 MiB between frames, so the game step meets
    // its data as cold as a drawn frame leaves it (the window's logic figure without a window).
    static std::vector<char> sweep(std::getenv("HOOFBEAT_BENCH_COLD") ? 32u << 20 : 0);
    for (size_t k = 0; k < sweep.size(); k += 64) sweep[k]++;
    auto f0 = SteadyClock::now();
    double c0 = threadCpuMs(), p0 = processCpuMs();
    bool going = game.step(dt);
    double l = msSince(f0);
    breakdown.add(e, threadCpuMs() - c0);
    if (!going) break;
    double r = 0;
    if (window) {
      auto r0 = SteadyClock::now();
      window->present(dt);
      r = msSince(r0);
      if (first < 0) first = msSince(kProcessStart);
      drawn.add(window->lastStats());
    }
    logic.v.push_back(l);
    render.v.push_back(r);
    frame.v.push_back(msSince(f0));
    work.v.push_back(processCpuMs() - p0);
    if (window && !o.shotsDir.empty() && rode % 50 == 20) {
      std::string err;
      std::error_code ec;
      std::filesystem::create_directories(o.shotsDir, ec);
      if (!window->screenshot(std::filesystem::path(o.shotsDir) / fmt::format("frame{:03}.png", rode), err))
        std::fprintf(stderr, "hoofbeat: %s\n", err.c_str());
    }
    if (frameLog) {
      const fe::FrameStats& st = window ? window->lastStats() : fe::FrameStats{};
      std::fprintf(frameLog, "%d,%.3f,%.3f,%.3f,%.3f,%d,%d,%ld\n", rode, frame.v.back(), l, r, work.v.back(), st.drawCalls,
                   st.uiDrawCalls, st.triangles);
    }
    glm::vec3 now = horseAt();
    ridden += glm::length(now - last);
    last = now;
  }
  std::printf("the horse rode %.0f m; %d dialogs dismissed\n", ridden, dismissed);
  if (over) {
    const bool completed = !endDialogs.empty() && endDialogs.front() && endDialogs.front()->activeInHierarchy();
    std::printf("the level ended %s after %d frames\n", completed ? "completed" : "failed", rode);
  }
  // The riding time the complete dialog's stars are given for, beside the level's par.
  if (auto* rating = e.scene() ? dynamic_cast<RideRating*>(e.scene()->singleByClass("RideRating")) : nullptr) {
    const RideRecord& ride = rating->record();
    std::printf("ride time %.1f s (par %.0f s), %d hurdles or fires touched%s\n", ride.seconds, ride.parTime, ride.mishaps,
                ride.healthLost ? ", health lost" : "");
  }
  if (quitSignal() != 0) std::printf("stopped by signal %d after %d frames\n", quitSignal(), rode);
  report(fmt::format("{} {}{}", what, o.headless ? "headless" : o.size, o.offscreen ? " offscreen" : ""),
         static_cast<int>(frame.v.size()), frame, logic, render, first, drawn);
  std::printf("%s\n", work.line("cpu").c_str());
  breakdown.print();
  window.reset();
  game.shutDown();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}

}  // namespace

int runBench(const AppOptions& o) {
  int frames = o.frames > 0 ? static_cast<int>(o.frames) : 600;
  if (o.benchScene == "boxes") return benchBoxes(o, frames);
  return benchLevel(o, frames);
}

}  // namespace hb
