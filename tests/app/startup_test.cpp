// The game's start as a player meets it: the real binary, run headless on a data folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace hb {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class DataFolder {
 public:
  DataFolder() {
    std::string templ = (fs::temp_directory_path() / "hb-startup-XXXXXX").string();
    EXPECT_NE(mkdtemp(templ.data()), nullptr);
    path_ = templ;
  }
  ~DataFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string log() const { return readFile(path_ / "hoofbeat.log"); }

 private:
  fs::path path_;
};

// A game started in the background; its stderr goes to a file beside the data folder.
class Game {
 public:
  Game(const DataFolder& data, std::vector<std::string> extra) : stderrFile_(data.path().string() + ".stderr") {
    std::vector<std::string> args = {HOOFBEAT_BINARY, "--headless", "--data-dir", data.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      int fd = ::open(stderrFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(120);
      dup2(fd, 2);
      int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(121);
    }
  }
  ~Game() {
    if (pid_ > 0 && !waited_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    std::error_code ec;
    fs::remove(stderrFile_, ec);
  }
  // The exit code, or 128 + the signal that ended it.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void signal(int sig) { ::kill(pid_, sig); }
  std::string stderrText() const { return readFile(stderrFile_); }

 private:
  pid_t pid_ = -1;
  bool waited_ = false;
  fs::path stderrFile_;
};

// Waits (up to a generous time: sanitizers start slowly) until the folder's log holds `text`.
bool logShows(const DataFolder& data, const std::string& text) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until) {
    if (data.log().find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(Startup, ADamagedStoreFoundAtStartIsReportedInTheLogFile) {
  DataFolder data;
  std::ofstream(data.path() / "progress.db", std::ios::binary) << std::string(3000, 'x');
  Game game(data, {"--fast", "--frames", "2"});
  ASSERT_EQ(game.wait(), 0) << game.stderrText();
  const std::string log = data.log();
  EXPECT_NE(log.find("[warn] store: " + (data.path() / "progress.db").string() + " is damaged"), std::string::npos)
      << log;
  EXPECT_NE(log.find("kept it as " + (data.path() / "progress.db.damaged-").string()), std::string::npos) << log;
}

TEST(Startup, OneGamePerDataFolderAndTheLockEndsWithTheGame) {
  DataFolder data;
  Game first(data, {});
  ASSERT_TRUE(logShows(data, "-> \"Loading\"")) << first.stderrText();

  Game second(data, {"--fast", "--frames", "2"});
  EXPECT_EQ(second.wait(), 1);
  EXPECT_NE(second.stderrText().find("Hoofbeat is already running with this data folder"), std::string::npos)
      << second.stderrText();

  // A hang-up saves and quits like SIGTERM; then the folder is free again.
  first.signal(SIGHUP);
  EXPECT_EQ(first.wait(), 0) << first.stderrText();
  EXPECT_NE(data.log().find("signal 1: saving and quitting"), std::string::npos) << data.log();
  Game third(data, {"--fast", "--frames", "2"});
  EXPECT_EQ(third.wait(), 0) << third.stderrText();
}

}  // namespace
}  // namespace hb
