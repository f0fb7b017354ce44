/*
 * Checks a link, then starts an external program with it and returns without waiting. open() first
 * clears finished children, then refuses what isAllowedLink() rejects, and only then spawns; the
 * new pid joins children_, the list that reapChildren() prunes. Links pass through printable()
 * before they are logged, since a refused one may hold control characters.
 */
#include "platform/services/links.h"

#include "platform/core/log.h"

#include <hoofbeat/build_config.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace hb {

namespace {
constexpr const char* kTag = "links";

// The link as it may go in the log: control characters written as \xNN, and a long link cut
// to its start (it may be megabytes).
std::string printable(std::string_view url) {
  constexpr size_t kShown = 200;
  std::string_view head = url;
  if (url.size() > kShown) {
    // url[cut] is the first byte left out, so the cut moves back while that is a UTF-8
    // continuation byte. With a two-byte character at bytes 199 and 200, cut drops to 199 and the
    // whole character goes.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(url[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    head = url.substr(0, cut);
  }
  std::string out;
  for (char c : head) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      out += fmt::format("\\x{:02x}", u);
    } else {
      out += c;
    }
  }
  if (head.size() < url.size()) out += fmt::format("… ({} bytes)", url.size());
  return out;
}
}  // namespace

bool isAllowedLink(std::string_view url) {
  constexpr std::array<std::string_view, 3> kSchemes{"market://", "https://", "http://"};
  bool schemeOk = std::any_of(kSchemes.begin(), kSchemes.end(), [&](std::string_view s) {
    return url.size() > s.size() && url.substr(0, s.size()) == s;
  });
  if (!schemeOk) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast.
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

XdgLinkOpener::XdgLinkOpener(std::string program) : program_(std::move(program)) {}

XdgLinkOpener::~XdgLinkOpener() { reapChildren(); }

void XdgLinkOpener::reapChildren() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // Gone (r == pid) or no longer ours to wait for (error): either way it is off the list.
    return r != 0;
  });
}

bool XdgLinkOpener::open(std::string_view url) {
  reapChildren();
  if (!isAllowedLink(url)) {
    log::warn(kTag, "refused to open \"{}\": only market://, https:// and http:// links without "
              "control characters are opened", printable(url));
    return false;
  }
  // argv needs writable, null-terminated strings, which a string_view does not promise.
  std::string link(url);
  char* argv[] = {program_.data(), link.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value, not errno. Success means the program was started, not
  // that it opened the link.
  int err = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv, environ);
  if (err != 0) {
    log::error(kTag, "cannot start {} for {}: {}", program_, printable(link), std::strerror(err));
    return false;
  }
  children_.push_back(pid);
  log::info(kTag, "opening {}", printable(link));
  return true;
}

std::string moreAppsLink() { return std::string("market://search?q=pub:") + hoofbeat::build::kPublisherName; }

std::string storePageLink() { return std::string("market://details?id=") + hoofbeat::build::kStoreId; }

std::string privacyLink() { return hoofbeat::build::kPrivacyUrl; }

}  // namespace hb
