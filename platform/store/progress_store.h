#pragma once
// The progress store: every value that outlives a scene (level, cash, horses, names, quest
// state, time stamps) lives here as a typed key.
//
// Contract:
// - Reads come from memory. A set is visible to every later get at once.
// - Sets mark their key dirty. Saving is split in two: the frame thread only takes a snapshot of
//   the dirty keys and hands it to the store's writer thread, which commits it in one
//   transaction. `tick` (called once a frame by the game loop) hands over the dirty keys once
//   the oldest of them is `flushInterval` seconds old, so a crash or a power cut loses at most
//   that much progress, and the frame never waits for the disk. `flush` hands them over now and
//   waits until they are committed; the app calls it at a scene change, when the window loses
//   focus and on quit. `close` and the destructor flush too.
// - Snapshots are committed in the order they were taken: a later one never lands before an
//   earlier one. A snapshot whose commit failed stays with the writer and goes into the next
//   commit together with the later ones.
// - The file is one SQLite database, `progress.db` in the data folder, in WAL mode, with the
//   table `prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN ('int','float',
//   'string')), value)`. Players and testers may read or seed it with the sqlite3 tool while
//   the game is closed: the `type` column decides what a key is; the value may be stored in
//   any form that spells a value of that type ('500' counts as the int 500).
// - A value of another type under a key reads as the caller's default.
// - A damaged file is moved aside (kept, never deleted), a warning names both paths, and the
//   game goes on with a fresh store. Damaged includes a file too short to be a database and a
//   prefs table that would refuse or change the game's values (an INTEGER PRIMARY KEY, a numeric
//   value column, a CHECK or trigger of its own).
// - A `-wal` or hot `-journal` beside the file that the store did not write (its page size is
//   not the file's, the file's header says the store was closed cleanly, or the journal kind
//   does not match the file's) is moved aside the same way and never replayed; the store opens
//   as it was last closed. The header's application id carries that mark: "running" while the
//   game has the file open, "closed" after a clean close, which also empties the WAL.
// - Nothing throws. The store is used from the main thread only; only its writer thread touches
//   the file once it is open.
//
// Quitting on SIGINT/SIGTERM/SIGHUP: SQLite must not be touched inside a signal handler. The app
// installs `installQuitSignalHandlers()` (platform/store/quit_signal.h), whose handler only
// sets an atomic flag; the frame loop checks `quitSignal()` and then calls
// `ProgressStore::flushAll()` (or closes its store) and leaves the loop normally.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hb {

struct StoreOptions {
  // How old the oldest unsaved set may get before `tick` writes it.
  double flushInterval = 0.5;
  // true: every completed flush also survives a power cut (the WAL is synced at each commit,
  // SQLite's synchronous=FULL). false: synchronous=NORMAL, which keeps every completed flush
  // when the process is killed or crashes, but a power cut may lose the flushes since the last
  // checkpoint. The progress promise is "at most a second lost to a power cut", so true.
  bool powerSafe = true;
  // How long a commit waits for another program (a tester's sqlite3) that holds the write lock
  // before it gives up and tries again later. Kept short: a flush at a scene change or on quit
  // waits for it.
  int busyTimeoutMs = 100;
};

class ProgressStore {
 public:
  enum class Type { Int, Float, String };

  struct OpenResult {
    std::unique_ptr<ProgressStore> store;
    std::string error;  // non-empty when no store could be opened at all
  };

  struct Db;  // the open SQLite file; defined in the .cpp

  struct Entry {
    std::string key;
    Type type;
    std::string value;  // as text: "500", "97.5", "abc"
  };

  // Opens (creating when needed) `dataDir/progress.db`. Creates the data folder if missing.
  static OpenResult open(const std::filesystem::path& dataDir, const StoreOptions& options = {});
  // A store without a file, for tests of other modules: flushes succeed and write nothing.
  static std::unique_ptr<ProgressStore> inMemory();
  // Flushes every open store; returns false when any flush failed. For the quit path.
  static bool flushAll();

  ~ProgressStore();
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;

  int getInt(std::string_view key, int def = 0) const;
  void setInt(std::string_view key, int value);
  float getFloat(std::string_view key, float def) const;
  void setFloat(std::string_view key, float value);
  std::string getString(std::string_view key, std::string_view def) const;
  void setString(std::string_view key, std::string_view value);

  // The type a key holds, or nullopt when it holds nothing readable.
  std::optional<Type> typeOf(std::string_view key) const;
  // Every key with its type and value, sorted by key, for debugging.
  std::vector<Entry> dump() const;

  // Called once a frame with the real (unscaled) frame time: hands the dirty keys to the writer
  // when due, and after a failed commit asks it to try again once an interval has passed.
  void tick(double realSeconds);
  // Hands every dirty key to the writer and waits until everything handed over so far is
  // committed. On failure the changes stay with the writer, which tries again at the next
  // snapshot or retry; returns false and logs one warning per failure streak.
  bool flush();
  // Waits until everything already handed to the writer has been tried, without handing over
  // the dirty keys; true when all of it is on disk. For tests and benchmarks.
  bool waitForWrites();
  // Flushes and closes the file. Gets keep answering from memory; later sets are not saved.
  void close();

  // Whether any set is not on disk yet (dirty, or handed over and not yet committed).
  bool hasUnsavedChanges() const;
  bool isOpen() const;
  // The database file, or an empty path for a memory-only store.
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Slot {
    Type type = Type::Int;
    int i = 0;
    float f = 0.f;
    std::string s;
    bool dirty = false;
  };
  // Transparent hash so gets with a string_view do not build a std::string.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;

  class Writer;  // the writer thread that owns the open file; defined in the .cpp

  ProgressStore(std::unique_ptr<Db> db, std::filesystem::path file, StoreOptions options);

  const Slot* find(std::string_view key, Type type) const;
  void markDirty(Map::value_type& entry);
  // Gives the dirty keys (possibly none, to ask for a retry) to the writer; returns the number
  // of the snapshot.
  std::uint64_t handOver();

  std::unique_ptr<Writer> writer_;
  std::filesystem::path file_;
  StoreOptions options_;
  bool memoryOnly_ = false;
  Map map_;
  // Map nodes stay put when the map grows, so pointers to them stay valid.
  std::vector<Map::value_type*> dirty_;
  double now_ = 0.0;
  double dirtySince_ = 0.0;
  double lastHandOver_ = 0.0;
};

const char* typeName(ProgressStore::Type type);

namespace store_detail {
// The name a damaged `db` is kept under: "<db>.damaged-YYYYMMDD-HHMMSS" in local time, with
// "-1", "-2"... added while that name (or its -wal/-shm companion) is taken.
std::filesystem::path asideName(const std::filesystem::path& db, std::int64_t unixSeconds);
}  // namespace store_detail

}  // namespace hb
