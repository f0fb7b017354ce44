/*
 * Checks that a folder's lock has one holder at a time, moves with its object and ends with it,
 * and that a failure names the lock file.
 */
#include "platform/store/folder_lock.h"
#include "platform/store/store_test_util.h"

#include <gtest/gtest.h>

namespace hb {
namespace {

TEST(FolderLock, OneHolderAtATimeAndALeftoverFileLocksNothing) {
  test::ScratchDir dir;
  test::writeBytes(dir.path() / "hoofbeat.lock", "");  // left by a game that crashed
  {
    FolderLock first = FolderLock::take(dir.path());
    EXPECT_TRUE(first.locked()) << first.error();
    // Taken by the same process: a lock counted per process, as classic fcntl locks are, would let
    // this second take succeed.
    FolderLock second = FolderLock::take(dir.path());
    EXPECT_EQ(second.outcome(), FolderLock::Outcome::Taken);
    FolderLock moved = std::move(first);  // the lock goes with the object
    EXPECT_EQ(FolderLock::take(dir.path()).outcome(), FolderLock::Outcome::Taken);
  }
  EXPECT_TRUE(FolderLock::take(dir.path()).locked()) << "released with its holder";

  FolderLock missing = FolderLock::take(dir.path() / "no-such-folder");
  EXPECT_EQ(missing.outcome(), FolderLock::Outcome::Failed);
  EXPECT_NE(missing.error().find("no-such-folder/hoofbeat.lock"), std::string::npos) << missing.error();
}

}  // namespace
}  // namespace hb
