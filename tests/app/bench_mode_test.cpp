// `hoofbeat --bench --level N` rides the level the way a player does (`--scene freeride` the free
// ride), and stops on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts the game with its output in a file; returns the child's pid.
pid_t startBench(const std::string& level, const std::string& frames, const fs::path& out, const char* scene = nullptr) {
  pid_t pid = fork();
  if (pid == 0) {
    FILE* f = std::fopen(out.c_str(), "w");
    dup2(fileno(f), 1);
    dup2(fileno(f), 2);
    if (scene)
      execl(HOOFBEAT_BINARY, HOOFBEAT_BINARY, "--bench", "--headless", "--scene", scene, "--frames", frames.c_str(),
            static_cast<char*>(nullptr));
    else
      execl(HOOFBEAT_BINARY, HOOFBEAT_BINARY, "--bench", "--headless", "--level", level.c_str(), "--frames",
            frames.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// Waits for the child to end, at most `seconds`; the exit status, or -1 when it did not end.
int waitFor(pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

class BenchMode : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("hoofbeat-bench-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(BenchMode, TheHorseRidesTheLevelPastItsDialogs) {
  // Level 5 opens with the objective and the checkpoint dialog; the bench dismisses both and
  // the horse's driver rides the route, so the measured frames show the world, not a dialog.
  fs::path out = dir / "out.txt";
  int status = waitFor(startBench("5", "240", out), 300);
  std::string text = slurp(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("the horse rode (\\d+) m; (\\d+) dialogs dismissed"))) << text;
  EXPECT_GT(std::stoi(m[1]), 10) << text;
  EXPECT_EQ(std::stoi(m[2]), 2) << text;
  EXPECT_NE(text.find("level 5 headless, 240 frames"), std::string::npos) << text;
}

TEST_F(BenchMode, TheFreeRideIsRiddenPastItsObjectiveByTheHorsesOwnDriver) {
  fs::path out = dir / "out.txt";
  int status = waitFor(startBench("", "240", out, "freeride"), 300);
  std::string text = slurp(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("the horse rode (\\d+) m; (\\d+) dialogs dismissed"))) << text;
  EXPECT_GT(std::stoi(m[1]), 10) << text;
  EXPECT_EQ(std::stoi(m[2]), 1) << text;
  EXPECT_NE(text.find("the free ride headless, 240 frames"), std::string::npos) << text;
}

TEST_F(BenchMode, TheFirstSigtermEndsTheBenchWithItsReport) {
  // Level 3 waits for the player's whistle, so the bench is still riding when the signal comes
  // however fast the machine (a riding level can end before it).
  fs::path out = dir / "out.txt";
  pid_t pid = startBench("3", "100000000", out);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (slurp(out).find("riding level 3") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGTERM);
  int status = waitFor(pid, 60);
  std::string text = slurp(out);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << text;
  EXPECT_NE(text.find("stopped by signal 15"), std::string::npos) << text;
  EXPECT_NE(text.find("summary: level 3"), std::string::npos) << "the frames ridden so far are reported\n" << text;
}

}  // namespace
