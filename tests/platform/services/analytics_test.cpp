/*
 * Checks the analytics service that writes events as JSON lines to a local file, and the fake that
 * keeps them in memory. Events are recorded only while collection is enabled, and that is normally
 * switched on from the dependency check, whose callback arrives on another thread. The tests
 * therefore cover three sides: the format and durability of the lines, the handling of a file that
 * cannot be opened, and the threading between the check, the callback and the service's
 * destructor.
 */
#include "platform/services/analytics.h"

#include "platform/core/log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <unistd.h>

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "d" stands for a digit, "+" for a sign, every other character for itself.
bool matchesPattern(std::string_view text, std::string_view pattern) {
  // Equal lengths are required first, so that pattern[i] stays in range in the loop and a longer
  // text with a good beginning does not pass.
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char p = pattern[i];
    bool ok = p == 'd' ? (c >= '0' && c <= '9') : p == '+' ? (c == '+' || c == '-') : c == p;
    if (!ok) return false;
  }
  return true;
}

class Analytics : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name give each test its own folder, even when several run at
    // once. Clearing it first removes what an aborted run with the same id may have left.
    dir = fs::path(::testing::TempDir()) /
          ("hb_analytics_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "analytics.jsonl";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    // Many tests read while the service is still alive, so an event has to be in the file by the
    // time its call returns. A missing file simply gives an empty list.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  fs::path dir;
  fs::path file;
};

TEST_F(Analytics, NothingIsWrittenBeforeCollectionIsEnabled) {
  LocalAnalyticsService analytics(file);
  analytics.init();
  analytics.progressionEvent(ProgressionStatus::Start, "Level Start 1");
  analytics.logEvent("Level Start 1");
  EXPECT_FALSE(fs::exists(file));

  analytics.enableCollection(true);
  analytics.progressionEvent(ProgressionStatus::Complete, "Level Complete 1");
  // Switching collection off again takes effect for the next event. The single line also shows
  // that the two events from before were not kept back and written later.
  analytics.enableCollection(false);
  analytics.logEvent("Level Complete 1");

  auto written = lines();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(written[0])["text"], "Level Complete 1");
}

TEST_F(Analytics, OneObjectALineWithTimeKindStatusText) {
  LocalAnalyticsService analytics(file);
  analytics.enableCollection(true);
  analytics.progressionEvent(ProgressionStatus::Start, "Level Start 3");
  analytics.progressionEvent(ProgressionStatus::Complete, "Level Complete 3");
  analytics.progressionEvent(ProgressionStatus::Fail, "Level Fail 4");
  analytics.logEvent("Screen 1 Start ");

  auto written = lines();
  ASSERT_EQ(written.size(), 4u);
  const char* statuses[] = {"start", "complete", "fail"};
  for (int i = 0; i < 4; ++i) {
    // ordered_json keeps the keys as they stand in the file; the plain json type sorts them, and
    // the order check below would then say nothing.
    auto j = nlohmann::ordered_json::parse(written[i]);
    std::vector<std::string> keys;
    for (auto& [key, value] : j.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "kind", "status", "text"}));
    EXPECT_TRUE(matchesPattern(j["time"].get<std::string>(), "dddd-dd-ddTdd:dd:dd.ddd+dd:dd")) << j["time"];
    if (i < 3) {
      EXPECT_EQ(j["kind"], "progression");
      EXPECT_EQ(j["status"], statuses[i]);
    } else {
      EXPECT_EQ(j["kind"], "event");
      // A plain event still has the status key, with null in it, so each line has the same four
      // keys.
      EXPECT_TRUE(j["status"].is_null());
      EXPECT_EQ(j["text"], "Screen 1 Start ");  // the trailing blank is kept
    }
  }
}

TEST_F(Analytics, AwkwardTextStaysOnItsLineAndReadsBack) {
  const std::string texts[] = {"say \"hi\"", "two\nlines", "back\\slash", "tab\there", "\x01"};
  {
    LocalAnalyticsService analytics(file);
    analytics.enableCollection(true);
    for (const auto& t : texts) analytics.logEvent(t);
    analytics.logEvent("bad \xff utf-8");  // written with a replacement character, never thrown
  }
  auto written = lines();
  // Five texts and the broken one give six lines. A newline written unescaped in the second text
  // would make it seven and shift the ones after it.
  ASSERT_EQ(written.size(), std::size(texts) + 1);
  for (size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(nlohmann::json::parse(written[i])["text"], texts[i]);
  }
  // The byte 0xFF cannot occur in UTF-8. It comes back as EF BF BD, the encoding of U+FFFD, with
  // the text around it intact.
  EXPECT_EQ(nlohmann::json::parse(written.back())["text"], "bad \xEF\xBF\xBD utf-8");
}

TEST_F(Analytics, AppendsToAnExistingFile) {
  {
    // The temporary stream is closed at the end of the statement, so the line is on disk before
    // the service opens the same file.
    std::ofstream(file) << R"({"kind":"event"})" << '\n';
  }
  LocalAnalyticsService analytics(file);
  analytics.enableCollection(true);
  analytics.logEvent("Main Menu Start");
  EXPECT_EQ(lines().size(), 2u);
}

TEST_F(Analytics, FileThatCannotBeOpenedIsReportedOnceAndDropped) {
  int errors = 0;
  log::sink().capture = [&](log::Level level, std::string_view) { errors += level == log::Level::Error; };
  {
    // The folder "missing" does not exist and the service is not expected to create it. Two events
    // are logged to show that the second one does not report the error again.
    LocalAnalyticsService analytics(dir / "missing" / "analytics.jsonl");
    analytics.enableCollection(true);
    analytics.logEvent("a");
    analytics.logEvent("b");
  }
  // The capture refers to the local counter, so it has to be removed before this function returns.
  // It comes after the service's scope so that errors raised during its destruction are counted
  // too.
  log::sink().capture = nullptr;
  EXPECT_EQ(errors, 1);
}

TEST_F(Analytics, DependencyStatusArrivesLaterFromAnotherThread) {
  struct Case {
    int forced;
  };
  for (Case c : {Case{0}, Case{3}}) {
    LocalAnalyticsService analytics(file, c.forced);
    // The promise carries the status and the thread id safely from the worker to the test. The
    // wait has a limit, so a callback that does not come fails the test instead of hanging it.
    std::promise<std::pair<int, std::thread::id>> reported;
    auto future = reported.get_future();
    analytics.checkDependencies([&](int status) {
      reported.set_value({status, std::this_thread::get_id()});
    });
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    auto [status, thread] = future.get();
    EXPECT_EQ(status, c.forced);
    EXPECT_NE(thread, std::this_thread::get_id());
  }
}

TEST_F(Analytics, CollectionEnabledFromTheWorkerRecordsLaterEvents) {
  LocalAnalyticsService analytics(file);
  std::promise<void> enabled;
  analytics.checkDependencies([&](int status) {
    // Status 0 means that the dependencies are in order. Collection is enabled before the promise
    // is set, so the test thread is certain to see it once the wait is over.
    if (status == 0) analytics.enableCollection(true);
    enabled.set_value();
  });
  ASSERT_EQ(enabled.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(analytics.collectionEnabled());
  analytics.logEvent("Main Menu Start");
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(Analytics, DestructionWaitsForTheDependencyCheck) {
  // The flag lives outside the block because it is read after the service has gone.
  std::atomic<bool> finished{false};
  {
    LocalAnalyticsService analytics(file);
    analytics.checkDependencies([&](int) {
      // The delay makes the destructor start while the callback is still running. The callback
      // uses the service on its next line, so a destructor that did not wait would leave it
      // working on a destroyed object.
      std::this_thread::sleep_for(20ms);  // still running when the service goes
      analytics.enableCollection(true);
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

TEST(FakeAnalyticsTest, RecordsEventsAndFiresTheStatusByHand) {
  FakeAnalytics analytics;
  analytics.logEvent("early");
  std::thread::id reportedOn;
  analytics.checkDependencies([&](int status) {
    reportedOn = std::this_thread::get_id();
    analytics.enableCollection(status == 0);
  });
  EXPECT_TRUE(analytics.dependencyCheckPending());
  // The callback has finished by the time this returns, which is why reportedOn can be read below
  // without a lock. The report uses the callback up, so the second one returns false.
  EXPECT_TRUE(analytics.reportDependenciesFromThread(0));
  EXPECT_FALSE(analytics.reportDependencies(0));  // reported once only
  EXPECT_NE(reportedOn, std::this_thread::get_id());
  analytics.progressionEvent(ProgressionStatus::Fail, "Level Fail 2");

  using E = FakeAnalytics::Event;
  // Unlike the file service, the fake also records events that come while collection is off. The
  // last field tells them apart: false for "early", true for the event after the status.
  EXPECT_EQ(analytics.events(), (std::vector<E>{{"event", std::nullopt, "early", false},
                                                 {"progression", ProgressionStatus::Fail, "Level Fail 2", true}}));
}

}  // namespace
}  // namespace hb
