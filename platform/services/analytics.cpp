/*
 * Writes game events as JSON lines to a local file, or keeps them in memory for tests. In the file
 * service both event calls meet in append(), which drops them while collection is off and takes
 * the mutex only to open and write the file. The dependency check answers from a worker thread
 * that may switch collection on, so that flag is atomic.
 */
#include "platform/services/analytics.h"

#include "platform/core/log.h"

#include <nlohmann/json.hpp>

#include <cassert>
#include <chrono>
#include <ctime>
#include <utility>

namespace hb {

namespace {

constexpr const char* kTag = "analytics";

// Local time as ISO 8601 with milliseconds and the offset from UTC: 2024-05-01T09:30:00.250+02:00.
std::string localTimeText(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  int millis = static_cast<int>(ms % 1000);
  // Before 1970 the remainder can be negative: -250 ms divides to second 0 with -250 left over,
  // which becomes second -1 and 750 ms.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[32];
  char zone[8];
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
  std::strftime(zone, sizeof zone, "%z", &local);  // +0200
  std::string_view z = zone;
  // A five-character offset such as +0200 is split after the third to give +02:00. Any other
  // length is appended unchanged.
  if (z.size() == 5) return fmt::format("{}.{:03}{}:{}", date, millis, z.substr(0, 3), z.substr(3));
  return fmt::format("{}.{:03}{}", date, millis, z);
}

}  // namespace

const char* progressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "?";
}

// ---- LocalAnalyticsService ----

LocalAnalyticsService::LocalAnalyticsService(std::filesystem::path file, int dependencyStatus)
    : path_(std::move(file)), dependencyStatus_(dependencyStatus) {}

LocalAnalyticsService::~LocalAnalyticsService() {
  // Destroying a joinable std::thread would terminate the program, so this waits, for as long as
  // the reaction takes.
  if (worker_.joinable()) worker_.join();
}

void LocalAnalyticsService::init() {
  // exchange returns the old value, so only the first call logs. The file is not opened here but
  // by the first event that is kept.
  if (initialised_.exchange(true)) return;
  log::info(kTag, "analytics started, events go to {}", path_.string());
}

void LocalAnalyticsService::progressionEvent(ProgressionStatus status, std::string_view text) {
  append("progression", status, text);
}

void LocalAnalyticsService::logEvent(std::string_view name) { append("event", std::nullopt, name); }

void LocalAnalyticsService::checkDependencies(std::function<void(int status)> onStatus) {
  // The reaction runs on the worker; asking again from there would make it wait for itself.
  assert(std::this_thread::get_id() != worker_.get_id());
  // Assigning over a joinable std::thread terminates the program, so an earlier check has to
  // finish first. This call blocks until it does.
  if (worker_.joinable()) worker_.join();
  // The status is copied and the callback moved in, so the worker itself reads no member of the
  // service.
  worker_ = std::thread([status = dependencyStatus_, onStatus = std::move(onStatus)] {
    if (onStatus) onStatus(status);
  });
}

void LocalAnalyticsService::enableCollection(bool enabled) {
  // Logs only a real change: enabling twice gives one line.
  if (enabled_.exchange(enabled) != enabled) {
    log::info(kTag, "collection {}", enabled ? "enabled" : "disabled");
  }
}

void LocalAnalyticsService::append(const char* kind, std::optional<ProgressionStatus> status,
                                   std::string_view text) {
  if (!enabled_.load()) return;
  nlohmann::ordered_json line;
  line["time"] = localTimeText(std::chrono::system_clock::now());
  line["kind"] = kind;
  line["status"] = status ? nlohmann::ordered_json(progressionStatusName(*status)) : nullptr;
  line["text"] = std::string(text);
  // Text that is not valid UTF-8 is written with replacement characters rather than throwing.
  std::string out = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  // Guards both file_ and openFailed_. Opening here rather than in the constructor means no file
  // is created until an event is kept.
  std::lock_guard lock(fileMutex_);
  if (!file_.is_open()) {
    // After one failed open, later events are dropped without another try for the life of this
    // object.
    if (openFailed_) return;
    file_.open(path_, std::ios::app | std::ios::binary);
    if (!file_.is_open()) {
      openFailed_ = true;
      log::error(kTag, "cannot open {} for writing; analytics events are dropped", path_.string());
      return;
    }
  }
  file_ << out << '\n';
  file_.flush();
}

// ---- FakeAnalytics ----

void FakeAnalytics::progressionEvent(ProgressionStatus status, std::string_view text) {
  // Stored even while collection is off, with the flag's value at this moment.
  events_.push_back({"progression", status, std::string(text), enabled_.load()});
}

void FakeAnalytics::logEvent(std::string_view name) {
  events_.push_back({"event", std::nullopt, std::string(name), enabled_.load()});
}

void FakeAnalytics::checkDependencies(std::function<void(int status)> onStatus) {
  onStatus_ = std::move(onStatus);
}

bool FakeAnalytics::reportDependencies(int status) {
  // Empties the slot before the call, so each check is reported at most once and the reaction may
  // ask for a new check from inside.
  auto onStatus = std::exchange(onStatus_, nullptr);
  if (!onStatus) return false;
  onStatus(status);
  return true;
}

bool FakeAnalytics::reportDependenciesFromThread(int status) {
  auto onStatus = std::exchange(onStatus_, nullptr);
  if (!onStatus) return false;
  // Capturing by reference works because the join below keeps both locals alive until the worker
  // is done.
  std::thread worker([&] { onStatus(status); });
  worker.join();
  return true;
}

}  // namespace hb
