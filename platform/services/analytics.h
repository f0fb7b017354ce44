#pragma once
// Analytics: progression events (start, complete, fail) and named events.
//
// Events are kept only while collection is enabled; before that they are dropped, as a real
// SDK drops them before consent. checkDependencies() returns at once and reports its status
// later from a worker thread (0 = everything available); the reaction may call
// enableCollection() from that thread, so collection state is thread safe.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hb {

enum class ProgressionStatus { Start, Complete, Fail };

// "start" / "complete" / "fail".
const char* progressionStatusName(ProgressionStatus status);

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void init() = 0;
  virtual void progressionEvent(ProgressionStatus status, std::string_view text) = 0;
  virtual void logEvent(std::string_view name) = 0;
  virtual void checkDependencies(std::function<void(int status)> onStatus) = 0;
  virtual void enableCollection(bool enabled) = 0;
  virtual bool collectionEnabled() const = 0;
};

// Appends one JSON object a line to analytics.jsonl once collection is enabled:
//   {"time":"2024-05-01T09:30:00.250+02:00","kind":"progression","status":"start","text":"Level Start 3"}
//   {"time":"...","kind":"event","status":null,"text":"Level Start 3"}
// The time is the local wall-clock time. Each line is flushed as it is written. A file that
// cannot be opened is reported once in the log and the events are dropped.
class LocalAnalyticsService final : public AnalyticsService {
 public:
  // dependencyStatus is what the dependency check reports (tests force a failure with it).
  explicit LocalAnalyticsService(std::filesystem::path file, int dependencyStatus = 0);
  ~LocalAnalyticsService() override;  // waits for the dependency check's worker
  LocalAnalyticsService(const LocalAnalyticsService&) = delete;
  LocalAnalyticsService& operator=(const LocalAnalyticsService&) = delete;

  void init() override;
  void progressionEvent(ProgressionStatus status, std::string_view text) override;
  void logEvent(std::string_view name) override;
  void checkDependencies(std::function<void(int status)> onStatus) override;
  void enableCollection(bool enabled) override;
  bool collectionEnabled() const override { return enabled_.load(); }

 private:
  void append(const char* kind, std::optional<ProgressionStatus> status, std::string_view text);

  std::filesystem::path path_;
  int dependencyStatus_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> initialised_{false};
  std::mutex fileMutex_;
  std::ofstream file_;
  bool openFailed_ = false;
  std::thread worker_;  // the dependency check; only touched on the main thread
};

// Records what the game sends, for tests of other modules. Every event is recorded, with
// whether collection was enabled when it arrived. The dependency status is fired by the test.
class FakeAnalytics final : public AnalyticsService {
 public:
  struct Event {
    std::string kind;                         // "progression" or "event"
    std::optional<ProgressionStatus> status;  // set for progression events
    std::string text;
    bool collected = false;                   // collection was enabled at the time
    bool operator==(const Event&) const = default;
  };

  const std::vector<Event>& events() const { return events_; }
  int initCount() const { return initCount_; }
  bool dependencyCheckPending() const { return static_cast<bool>(onStatus_); }

  // Reports the status of the pending dependency check on this thread, or on a worker thread
  // that has finished when the call returns. Each returns false when no check is pending.
  bool reportDependencies(int status);
  bool reportDependenciesFromThread(int status);

  void init() override { ++initCount_; }
  void progressionEvent(ProgressionStatus status, std::string_view text) override;
  void logEvent(std::string_view name) override;
  void checkDependencies(std::function<void(int status)> onStatus) override;
  void enableCollection(bool enabled) override { enabled_.store(enabled); }
  bool collectionEnabled() const override { return enabled_.load(); }

 private:
  std::vector<Event> events_;
  int initCount_ = 0;
  std::atomic<bool> enabled_{false};
  std::function<void(int)> onStatus_;
};

}  // namespace hb
