// A game killed at any moment (SIGKILL, like a phone ending a background app) must find its
// progress file whole on the next start, holding everything up to its last completed save.
#include "platform/store/progress_store.h"
#include "platform/store/store_test_util.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

namespace hb {
namespace {

namespace fs = std::filesystem;
constexpr int kKeys = 20;

std::string textFor(int counter) { return std::string(static_cast<std::size_t>(100 + counter % 700), 'a' + counter % 26); }

// The child: saves round after round, and after each completed flush tells the parent which
// counter that flush carried.
[[noreturn]] void saveForever(const fs::path& dir, bool powerSafe, int reportFd) {
  StoreOptions options;
  options.powerSafe = powerSafe;
  auto result = ProgressStore::open(dir, options);
  if (!result.store) _exit(2);
  ProgressStore& store = *result.store;
  int counter = store.getInt("Counter");
  for (;;) {
    ++counter;
    for (int k = 0; k < kKeys; ++k) store.setInt(fmt::format("K{}", k), counter);
    store.setString("Text", textFor(counter));
    store.setFloat("Half", static_cast<float>(counter) / 2.f);
    store.setInt("Counter", counter);
    if (!store.flush()) _exit(3);
    if (write(reportFd, &counter, sizeof counter) != sizeof counter) _exit(4);
  }
}

TEST(ProgressStoreCrash, KilledAtRandomMomentsTheFileStaysWholeWithEveryCompletedFlush) {
  test::ScratchDir dir;
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> waitMicros(0, 25000);
  int lastStored = 0;
  int totalFlushes = 0;

  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      saveForever(dir.path(), round % 2 == 0, fds[1]);
    }
    close(fds[1]);
    // Most rounds are killed while saving (after the first save came back, however long the
    // start took on a loaded machine); every third may be killed while it opens the file.
    int reported = lastStored;  // a round killed before its first flush promises what was there
    int value = 0;
    if (round % 3 != 2) {
      ASSERT_EQ(read(fds[0], &value, sizeof value), static_cast<ssize_t>(sizeof value)) << "no first save";
      reported = value;
      ++totalFlushes;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(waitMicros(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child gave up with " << WEXITSTATUS(status);

    while (read(fds[0], &value, sizeof value) == sizeof value) {
      reported = value;
      ++totalFlushes;
    }
    close(fds[0]);

    {
      test::RawDb raw(dir.db());
      ASSERT_EQ(raw.one("PRAGMA quick_check"), "ok");
    }
    auto store = test::openOrFail(dir.path());
    ASSERT_TRUE(test::filesStartingWith(dir.path(), "progress.db.damaged-").empty());
    const int counter = store->getInt("Counter");
    // Every reported flush is there; at most one more finished after its report was lost.
    EXPECT_GE(counter, reported);
    EXPECT_LE(counter, reported + 1);
    // Each flush is one transaction: all its keys or none.
    for (int k = 0; k < kKeys; ++k) ASSERT_EQ(store->getInt(fmt::format("K{}", k)), counter) << "K" << k;
    if (counter > 0) {
      EXPECT_EQ(store->getString("Text", ""), textFor(counter));
      EXPECT_EQ(store->getFloat("Half", 0.f), static_cast<float>(counter) / 2.f);
    }
    lastStored = counter;
  }
  // The kills must have landed among the saves, not only before the first.
  EXPECT_GT(totalFlushes, 30);
  EXPECT_GT(lastStored, 0);
}

}  // namespace
}  // namespace hb
