#pragma once
// One game per data folder: two games writing one progress store would overwrite each other's
// progress. The lock is an advisory flock on `hoofbeat.lock` in the folder, taken at start and
// held until the process ends; the system drops it when the process dies, so a crash never
// leaves the folder locked. The file itself may stay behind and means nothing on its own.
#include <filesystem>
#include <string>

namespace hb {

class FolderLock {
 public:
  enum class Outcome { Locked, Taken, Failed };

  // Tries to lock `dir` (which must exist) without waiting.
  static FolderLock take(const std::filesystem::path& dir);

  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  Outcome outcome() const { return outcome_; }
  bool locked() const { return outcome_ == Outcome::Locked; }
  // Why the lock could not be taken (Failed only).
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::Failed;
  std::string error_;
};

}  // namespace hb
