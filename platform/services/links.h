#pragma once
// Links opened outside the game: the store's list of the publisher's apps, the app's store page
// and the privacy policy, opened by the desktop's handler (xdg-open).
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace hb {

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Returns true when the link was handed on.
  virtual bool open(std::string_view url) = 0;
};

// A link may be opened when it starts with market://, https:// or http:// (lower case) with
// something after it, and holds no control characters.
bool isAllowedLink(std::string_view url);

// Starts `xdg-open URL` with an argument vector (posix_spawnp, never a shell) and does not wait
// for it. The children it started are reaped without blocking (waitpid WNOHANG) on each later
// open() and in reapChildren(), which the main loop may call; the process's SIGCHLD handling is
// left alone, so other code that waits for its own children keeps working. xdg-open hands the
// link to the browser or store and exits at once, so at most a few finished children wait to be
// reaped between two links.
class XdgLinkOpener final : public LinkOpener {
 public:
  // program: the opener to start, found on PATH ("xdg-open"); tests pass another.
  explicit XdgLinkOpener(std::string program = "xdg-open");
  ~XdgLinkOpener() override;  // reaps what has finished; never waits
  XdgLinkOpener(const XdgLinkOpener&) = delete;
  XdgLinkOpener& operator=(const XdgLinkOpener&) = delete;

  bool open(std::string_view url) override;
  void reapChildren();
  int runningChildren() const { return static_cast<int>(children_.size()); }

 private:
  std::string program_;
  std::vector<pid_t> children_;
};

// Records the links the game asked for, for tests of other modules.
class RecordingLinkOpener final : public LinkOpener {
 public:
  bool open(std::string_view url) override {
    opened.emplace_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// The three outside links, made from the build settings.
std::string moreAppsLink();   // market://search?q=pub:<publisher>
std::string storePageLink();  // market://details?id=<store id>
std::string privacyLink();    // the privacy-policy address

}  // namespace hb
