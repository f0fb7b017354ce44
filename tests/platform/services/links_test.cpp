/*
 * Checks which addresses the game agrees to open, the three links made from the build settings,
 * and an opener that starts one child process for a link. The opener tests write a small shell
 * script into a scratch folder, pass a link to it and read back what the script recorded. The link
 * check comes first: a refused link starts no child and leaves a warning in the log. Tests that
 * take over the log sink must give it back, because the sink is shared by the whole process.
 */
#include "platform/services/links.h"
#include "platform/services/screenshots.h"

#include "platform/core/log.h"

#include <hoofbeat/build_config.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace hb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(Links, OnlyStoreAndWebAddressesWithoutControlCharacters) {
  struct Case {
    // A std::string, not a char pointer, so that a case can carry a NUL byte inside the address.
    std::string url;
    bool allowed;
  };
  // The last row gives its length, 22, by hand: 20 bytes of address, the NUL and the x. Without it
  // the string would end at the NUL and become an address that is allowed.
  const Case cases[] = {
      {"market://details?id=com.hoofbeat.horsegame", true},
      {"market://search?q=pub:Hoofbeat Games", true},
      {"https://hoofbeat.example/privacy", true},
      {"http://hoofbeat.example/", true},
      {"https://example.com/a;b$(c)`d`", true},  // harmless: never seen by a shell
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"; rm -rf ~", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {" https://example.com", false},
      {"HTTPS://example.com", false},
      {"https://example.com/\n--new-window", false},
      {"https://example.com/\r", false},
      {"https://example.com/\t", false},
      {"https://example.com/\x7f", false},
      {std::string("https://example.com/\0x", 22), false},
  };
  for (const Case& c : cases) EXPECT_EQ(isAllowedLink(c.url), c.allowed) << c.url;
}

TEST(Links, BuiltFromTheBuildSettings) {
  EXPECT_EQ(moreAppsLink(), std::string("market://search?q=pub:") + hoofbeat::build::kPublisherName);
  EXPECT_EQ(storePageLink(), std::string("market://details?id=") + hoofbeat::build::kStoreId);
  EXPECT_EQ(privacyLink(), hoofbeat::build::kPrivacyUrl);
  for (const auto& link : {moreAppsLink(), storePageLink(), privacyLink()}) {
    EXPECT_TRUE(isAllowedLink(link)) << link;
  }
}

class XdgOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder. Ids are
    // reused, so leftovers under the same name are removed first.
    dir = fs::path(::testing::TempDir()) / ("hb_links_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reaps until every child has gone; children here exit at once.
  static void waitForChildren(XdgLinkOpener& opener) {
    // Gives up after 5000 rounds of about 1 ms, so a stuck child cannot hang the test; callers
    // look at runningChildren() or the child's output afterwards.
    for (int i = 0; i < 5000 && opener.runningChildren() > 0; ++i) {
      opener.reapChildren();
      if (opener.runningChildren() > 0) std::this_thread::sleep_for(1ms);
    }
  }

  fs::path dir;
};

TEST_F(XdgOpener, HandsTheLinkOverAsOneArgumentAndReapsTheChild) {
  // A stand-in for xdg-open that writes down the arguments it was given.
  fs::path out = dir / "args";
  fs::path fakeOpener = dir / "fake-open";
  // printf repeats its format for each argument, so one argument X is written as "1|X|". The
  // temporary stream closes the file at the end of this statement; Linux refuses to execute a file
  // still open for writing.
  std::ofstream(fakeOpener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
  fs::permissions(fakeOpener, fs::perms::owner_all);

  XdgLinkOpener opener(fakeOpener.string());
  // The space, the semicolon and $(id) would be split or expanded if a shell ever parsed the link.
  const std::string link = "https://example.com/a b;touch " + (dir / "pwned").string() + "$(id)";
  ASSERT_TRUE(opener.open(link));
  waitForChildren(opener);
  EXPECT_EQ(opener.runningChildren(), 0);

  std::ifstream in(out);
  std::string args((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(args, "1|" + link + "|");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(XdgOpener, RefusedLinksStartNothingAndAreLogged) {
  std::vector<std::string> warnings;
  // The callback refers to the local vector, so it is cleared before the first ASSERT, which could
  // leave the test early.
  log::sink().capture = [&](log::Level level, std::string_view line) {
    if (level == log::Level::Warn) warnings.emplace_back(line);
  };
  XdgLinkOpener opener("true");
  EXPECT_FALSE(opener.open("file:///etc/passwd"));
  EXPECT_FALSE(opener.open("https://example.com/\n"));
  log::sink().capture = nullptr;
  EXPECT_EQ(opener.runningChildren(), 0);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("file:///etc/passwd"), std::string::npos);
  EXPECT_NE(warnings[1].find("\\x0a"), std::string::npos);  // the newline is not echoed raw
}

TEST_F(XdgOpener, TheOpenerDoesNotInheritTheLogFile) {
  fs::path logFile = dir / "hoofbeat.log";
  ASSERT_TRUE(log::openFile(logFile.string()));
  fs::path out = dir / "fds";
  fs::path fakeOpener = dir / "fake-open";
  // ls lists its own descriptors, which it inherited through the shell from the opener's child.
  std::ofstream(fakeOpener) << "#!/bin/sh\nls -l /proc/self/fd/ > '" << out.string() << "'\n";
  fs::permissions(fakeOpener, fs::perms::owner_all);
  XdgLinkOpener opener(fakeOpener.string());
  ASSERT_TRUE(opener.open("https://example.com/"));
  waitForChildren(opener);
  {
    // The sink outlives this test: the file is closed and its pointer cleared under the sink's
    // lock, so a later log line cannot write to a closed file.
    std::lock_guard lock(log::sink().mutex);
    std::fclose(log::sink().file);
    log::sink().file = nullptr;
  }
  std::ifstream in(out);
  std::string fds((std::istreambuf_iterator<char>(in)), {});
  // The script's output is itself an open descriptor of ls, so its path must be in the listing.
  // Without this check an empty listing would pass the next one.
  EXPECT_NE(fds.find(out.string()), std::string::npos) << "the listing ran: " << fds;
  EXPECT_EQ(fds.find(logFile.string()), std::string::npos) << fds;
}

TEST_F(XdgOpener, ALinkTooLongToPassIsLoggedByItsStartOnly) {
  std::vector<std::string> lines;
  log::sink().capture = [&](log::Level, std::string_view line) { lines.emplace_back(line); };
  XdgLinkOpener opener("true");
  // 20 bytes of address, 2 for the é in UTF-8 and 4194304 letters: the log must report 4194326
  // bytes.
  const std::string link = "https://example.com/\u00e9" + std::string(4 << 20, 'a');  // past what exec takes
  EXPECT_FALSE(opener.open(link));
  XdgLinkOpener refusing("true");
  // This one is refused for its scheme before any child is started, and its log line must be cut
  // short as well.
  EXPECT_FALSE(refusing.open("file:///" + std::string(1 << 20, 'b')));
  log::sink().capture = nullptr;
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("cannot start true for https://example.com/\u00e9aaa"), std::string::npos) << lines[0].substr(0, 300);
  EXPECT_NE(lines[0].find(fmt::format("… ({} bytes)", link.size())), std::string::npos) << lines[0].substr(0, 300);
  EXPECT_NE(lines[1].find("file:///bbb"), std::string::npos);
  for (const std::string& l : lines) EXPECT_LT(l.size(), 400u) << l.substr(0, 300);
}

TEST_F(XdgOpener, MissingOpenerIsAFailureNotACrash) {
  XdgLinkOpener opener((dir / "no-such-opener").string());
  // A failed start is known by the time open() returns, and no child stays counted.
  EXPECT_FALSE(opener.open("https://example.com/"));
  EXPECT_EQ(opener.runningChildren(), 0);
}

TEST(Screenshots, HeadlessWritesNothing) {
  fs::path png = fs::path(::testing::TempDir()) / ("hb_shot_" + std::to_string(getpid()) + ".png");
  NullScreenshotService shots;
  EXPECT_FALSE(shots.capture(png, 2));
  EXPECT_FALSE(fs::exists(png));
}

}  // namespace
}  // namespace hb
