#include "platform/store/folder_lock.h"

#include <fmt/core.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace hb {

FolderLock FolderLock::take(const std::filesystem::path& dir) {
  FolderLock lock;
  const std::filesystem::path file = dir / "hoofbeat.lock";
  // Close-on-exec: a link opener started by the game must not keep the folder locked after the
  // game has quit.
  lock.fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (lock.fd_ < 0) {
    lock.error_ = fmt::format("cannot open {}: {}", file.string(), std::strerror(errno));
    return lock;
  }
  // flock, not fcntl: its lock belongs to this open file, so a second open in the same process
  // is refused too, and a fork does not hand it on across an exec.
  while (::flock(lock.fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      lock.outcome_ = Outcome::Taken;
    } else {
      lock.error_ = fmt::format("cannot lock {}: {}", file.string(), std::strerror(errno));
    }
    ::close(lock.fd_);
    lock.fd_ = -1;
    return lock;
  }
  lock.outcome_ = Outcome::Locked;
  return lock;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the file drops the lock
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(other.fd_), outcome_(other.outcome_), error_(std::move(other.error_)) {
  other.fd_ = -1;
  other.outcome_ = Outcome::Failed;
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    outcome_ = other.outcome_;
    error_ = std::move(other.error_);
    other.fd_ = -1;
    other.outcome_ = Outcome::Failed;
  }
  return *this;
}

}  // namespace hb
