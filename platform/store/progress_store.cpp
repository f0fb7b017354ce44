#include "platform/store/progress_store.h"

#include "platform/core/log.h"
#include "platform/store/quit_signal.h"

#include <fmt/core.h>
#include <sqlite3.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace hb {

namespace {

constexpr const char* kTag = "store";
constexpr const char* kFileName = "progress.db";
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL "
    "CHECK (type IN ('int','float','string')), value)";
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};
// The store's mark in its file header (the application id): while the game has the file open
// it reads "running"; a clean close writes "closed" and empties the WAL into the file. So a WAL
// found beside a file marked closed was not written by this store.
constexpr std::uint32_t kRunningMark = 0x48427275;  // "HBru"
constexpr std::uint32_t kClosedMark = 0x4842636c;   // "HBcl"

std::vector<ProgressStore*>& openStores() {
  static std::vector<ProgressStore*> stores;
  return stores;
}

bool isDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string sqliteReason(sqlite3* db, int rc) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sysErr = db ? sqlite3_system_errno(db) : 0;
  if (sysErr != 0) text += fmt::format(" ({})", std::strerror(sysErr));
  return text;
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
  fs::path out = p;
  out += std::string(suffix);
  return out;
}

bool pathExists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string_view trim(std::string_view s) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Values seeded by hand may be stored in another storage class than the one the game writes
// ('500' as text under an int key): the type column decides, the value only has to spell it.
std::optional<int> intFromText(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<float> floatFromText(std::string_view text) {
  text = trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return static_cast<float>(v);
}

std::string columnText(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  int n = sqlite3_column_bytes(st, col);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

const char* typeName(ProgressStore::Type type) {
  switch (type) {
    case ProgressStore::Type::Int: return "int";
    case ProgressStore::Type::Float: return "float";
    case ProgressStore::Type::String: return "string";
  }
  return "?";
}

// The open database with its prepared statements.
struct ProgressStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  // Whether the "running" mark has reached the file itself (not only the WAL).
  bool runningMarkOnDisk = false;

  ~Db() {
    for (sqlite3_stmt* st : {begin, commit, rollback, upsert}) sqlite3_finalize(st);
    if (handle) sqlite3_close(handle);
  }
};

namespace {

// What came of one attempt to open the file.
struct Attempt {
  enum class Outcome { Ok, Damaged, Failed } outcome = Outcome::Ok;
  std::string reason;
  std::unique_ptr<ProgressStore::Db> db;
  struct Row {
    std::string key, type;
    int storage = SQLITE_NULL;
    std::int64_t i = 0;
    double f = 0;
    std::string text;
  };
  std::vector<Row> rows;
};

Attempt failed(Attempt::Outcome outcome, std::string reason) {
  Attempt a;
  a.outcome = outcome;
  a.reason = std::move(reason);
  return a;
}

// Runs one statement to its end, handing each row to `onRow`. Returns the SQLite result code.
int run(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (onRow) onRow(st);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite's column affinity from a declared type, by its documented rules.
enum class Affinity { Integer, Text, Blob, Real, Numeric };
Affinity affinityOf(std::string declared) {
  std::transform(declared.begin(), declared.end(), declared.begin(), [](unsigned char c) { return std::toupper(c); });
  auto has = [&](const char* word) { return declared.find(word) != std::string::npos; };
  if (has("INT")) return Affinity::Integer;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
  if (has("BLOB") || declared.empty()) return Affinity::Blob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
  return Affinity::Numeric;
}

// Whether an existing prefs table is the one the game reads: columns key, type, value in that
// order, key the primary key, and no column that would turn what the game writes into something
// else (a numeric affinity reads the name "007" back as 7, an INTEGER PRIMARY KEY refuses text
// keys). A tester's hand-made copy without the CHECK, or with TEXT columns, is accepted.
std::optional<std::string> wrongShape(sqlite3* db, int& rc) {
  std::string kind;
  rc = run(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE",
           [&](sqlite3_stmt* st) { kind = columnText(st, 0); });
  if (rc != SQLITE_OK || kind.empty()) return std::nullopt;
  if (kind != "table") return fmt::format("'prefs' is a {}, not a table", kind);
  struct Column {
    std::string name, declared;
    int pk = 0;
  };
  std::vector<Column> cols;
  rc = run(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
    Column c{columnText(st, 1), columnText(st, 2), sqlite3_column_int(st, 5)};
    std::transform(c.name.begin(), c.name.end(), c.name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    cols.push_back(std::move(c));
  });
  if (rc != SQLITE_OK) return std::nullopt;
  const bool named = cols.size() == 3 && cols[0].name == "key" && cols[0].pk == 1 && cols[1].name == "type" &&
                     cols[1].pk == 0 && cols[2].name == "value" && cols[2].pk == 0;
  if (!named) {
    std::string names;
    for (auto& c : cols) names += (names.empty() ? "" : ", ") + c.name + (c.pk ? " (primary key)" : "");
    return fmt::format("the prefs table has the wrong columns ({}); expected key (primary key), type, value", names);
  }
  for (const Column& c : cols) {
    Affinity a = affinityOf(c.declared);
    if (a != Affinity::Text && a != Affinity::Blob) {
      return fmt::format("the prefs column {} is declared {}, which would change the values the game stores; "
                         "expected key TEXT, type TEXT and value without a type",
                         c.name, c.declared);
    }
  }
  return std::nullopt;
}

// Copies the WAL into the file; true when all of it got there.
bool checkpoint(sqlite3* db, const char* mode) {
  int busy = 1, logFrames = -1, copied = -2;
  int rc = run(db, fmt::format("PRAGMA wal_checkpoint({})", mode).c_str(), [&](sqlite3_stmt* st) {
    busy = sqlite3_column_int(st, 0);
    logFrames = sqlite3_column_int(st, 1);
    copied = sqlite3_column_int(st, 2);
  });
  return rc == SQLITE_OK && busy == 0 && logFrames == copied;
}

std::string readHead(const fs::path& p, std::size_t n) {
  std::string out(n, '\0');
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return {};
  out.resize(std::fread(out.data(), 1, n, f));
  std::fclose(f);
  return out;
}

std::uint32_t bigEndian(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// What is found on the disk before SQLite opens anything: a file that is no database at all
// (SQLite would take a file of one byte for an empty database and write over it), and companion
// files it would replay into the store although another database left them.
struct Inspection {
  std::optional<std::string> damage;
  std::vector<std::pair<fs::path, std::string>> foreign;  // the file and why it is not the store's
};

Inspection inspect(const fs::path& db) {
  Inspection out;
  std::error_code ec;
  const std::uintmax_t size = fs::is_regular_file(db, ec) ? fs::file_size(db, ec) : 0;
  const bool haveDb = !ec && size > 0;
  const std::string head = haveDb ? readHead(db, 100) : std::string();
  if (haveDb && (head.size() < 100 || head.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0)) {
    out.damage = head.size() < 100 ? fmt::format("{} byte(s), too short for a database", size)
                                   : std::string("not an SQLite database");
    return out;
  }
  std::uint32_t pageSize = haveDb ? bigEndian(head, 16, 2) : 0;
  if (pageSize == 1) pageSize = 65536;
  const bool walMode = haveDb && head[18] == 2 && head[19] == 2;
  const bool closedCleanly = haveDb && bigEndian(head, 68, 4) == kClosedMark;

  auto judge = [&](std::uint32_t itsPageSize, bool rollbackJournal) -> std::string {
    if (!haveDb) return "there is no database beside it";
    if (itsPageSize != pageSize) return fmt::format("its page size {} is not the database's {}", itsPageSize, pageSize);
    if (closedCleanly) return "the store was closed cleanly, so it has no journal left to replay";
    if (rollbackJournal && walMode) return "the store keeps its changes in a WAL, never in a rollback journal";
    if (!rollbackJournal && !walMode) return "the database is not in WAL mode";
    return {};
  };

  // A WAL with a valid header is replayed; one without is ignored by SQLite anyway.
  const fs::path wal = withSuffix(db, "-wal");
  const std::string walHead = readHead(wal, 32);
  if (walHead.size() == 32 && (bigEndian(walHead, 0, 4) & ~1u) == 0x377f0682u) {
    if (std::string why = judge(bigEndian(walHead, 8, 4), false); !why.empty()) out.foreign.emplace_back(wal, why);
  }
  // A rollback journal that starts with its magic number is hot: SQLite plays it back.
  const fs::path journal = withSuffix(db, "-journal");
  const std::string journalHead = readHead(journal, 28);
  static const std::string kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  if (journalHead.size() == 28 && journalHead.compare(0, 8, kJournalMagic) == 0) {
    if (std::string why = judge(bigEndian(journalHead, 24, 4), true); !why.empty()) {
      out.foreign.emplace_back(journal, why);
    }
  }
  return out;
}

Attempt tryOpen(const fs::path& path, const StoreOptions& options) {
  using O = Attempt::Outcome;
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (fs::exists(st) && !fs::is_regular_file(st)) {
    return failed(O::Failed, fmt::format("{} is not a regular file", path.string()));
  }

  Attempt a;
  a.db = std::make_unique<ProgressStore::Db>();
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  a.db->handle = db;
  if (rc != SQLITE_OK) {
    return failed(isDamage(rc) ? O::Damaged : O::Failed, sqliteReason(db, rc));
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  // While the file is only being checked, closing must not checkpoint a WAL into it: a file
  // that turns out damaged is kept exactly as it was found.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto step = [&](const char* what, int code) -> std::optional<Attempt> {
    if (code == SQLITE_OK) return std::nullopt;
    return failed(isDamage(code) ? O::Damaged : O::Failed, fmt::format("{}: {}", what, sqliteReason(db, code)));
  };

  std::vector<std::string> check;
  rc = run(db, "PRAGMA quick_check", [&](sqlite3_stmt* s) { check.push_back(columnText(s, 0)); });
  if (auto bad = step("checking the file", rc)) return std::move(*bad);
  if (check.size() != 1 || check[0] != "ok") {
    return failed(O::Damaged, fmt::format("integrity check: {}", check.empty() ? "no answer" : check[0]));
  }
  if (auto shape = wrongShape(db, rc)) return failed(O::Damaged, *shape);
  if (auto bad = step("reading the schema", rc)) return std::move(*bad);

  // A write probe, so a file we may read but not write is found now and not at the first flush:
  // one value of each type, taken back at once. A table that refuses them (a CHECK or a trigger
  // of its own) could never hold the game's progress, so it counts as damaged; a file that may
  // not be written at all (permissions, a full disk) is an error the player can mend. It runs
  // before anything changes the file, so a refused file is kept exactly as it was; a new file is
  // probed by creating its table.
  bool hasTable = false;
  rc = run(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs' COLLATE NOCASE",
           [&](sqlite3_stmt*) { hasTable = true; });
  if (auto bad = step("reading the schema", rc)) return std::move(*bad);
  if (hasTable) {
    rc = run(db, "BEGIN IMMEDIATE");
    if (auto bad = step("writing", rc)) return std::move(*bad);
    rc = run(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES (' probe', 'int', 1), "
                 "(' probe', 'float', 0.5), (' probe', 'string', 'x')");
    const std::string refused = rc == SQLITE_OK ? std::string() : sqliteReason(db, rc);
    const int primary = rc & 0xff;
    run(db, "ROLLBACK");
    if (primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_ERROR) {
      return failed(O::Damaged, fmt::format("the prefs table refuses the game's values: {}", refused));
    }
    if (rc != SQLITE_OK) return failed(isDamage(rc) ? O::Damaged : O::Failed, fmt::format("writing: {}", refused));
  }

  std::string mode;
  rc = run(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = columnText(s, 0); });
  if (auto bad = step("switching to WAL mode", rc)) return std::move(*bad);
  if (mode != "wal") {
    log::warn(kTag, "{} could not be switched to WAL mode (journal mode is '{}'); going on without it",
              path.string(), mode);
  }
  rc = run(db, options.powerSafe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  if (auto bad = step("setting the sync mode", rc)) return std::move(*bad);
  rc = run(db, kCreateTable);
  if (auto bad = step("creating the prefs table", rc)) return std::move(*bad);

  rc = run(db, "SELECT key, type, value FROM prefs", [&](sqlite3_stmt* s) {
    Attempt::Row row;
    row.key = columnText(s, 0);
    row.type = columnText(s, 1);
    row.storage = sqlite3_column_type(s, 2);
    if (row.storage == SQLITE_INTEGER) row.i = sqlite3_column_int64(s, 2);
    if (row.storage == SQLITE_FLOAT) row.f = sqlite3_column_double(s, 2);
    if (row.storage == SQLITE_TEXT || row.storage == SQLITE_BLOB) {
      const auto* p = static_cast<const char*>(sqlite3_column_blob(s, 2));
      row.text.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 2)));
    }
    a.rows.push_back(std::move(row));
  });
  if (auto bad = step("reading the stored progress", rc)) return std::move(*bad);

  auto prepare = [&](const char* sql, sqlite3_stmt** out) {
    return rc == SQLITE_OK ? (rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr)) : rc;
  };
  prepare("BEGIN IMMEDIATE", &a.db->begin);
  prepare("COMMIT", &a.db->commit);
  prepare("ROLLBACK", &a.db->rollback);
  prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", &a.db->upsert);
  if (auto bad = step("preparing statements", rc)) return std::move(*bad);

  rc = run(db, fmt::format("PRAGMA application_id = {}", kRunningMark).c_str());
  if (auto bad = step("marking the store open", rc)) return std::move(*bad);
  a.db->runningMarkOnDisk = checkpoint(db, "TRUNCATE");

  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return a;
}

// Moves `db` and its companions aside. Returns the kept name, or an error text.
std::pair<fs::path, std::string> moveAside(const fs::path& db) {
  fs::path kept = store_detail::asideName(db, static_cast<std::int64_t>(std::time(nullptr)));
  std::error_code ec;
  fs::rename(db, kept, ec);
  if (ec) return {{}, fmt::format("cannot move {} to {}: {}", db.string(), kept.string(), ec.message())};
  // The companions go along: a WAL left behind would be replayed into the fresh file.
  for (const char* suffix : kCompanions) {
    fs::path from = withSuffix(db, suffix);
    if (!pathExists(from)) continue;
    fs::rename(from, withSuffix(kept, suffix), ec);
    if (ec) {
      return {kept, fmt::format("cannot move {} to {}: {}", from.string(), withSuffix(kept, suffix).string(),
                                ec.message())};
    }
  }
  return {kept, {}};
}

}  // namespace

fs::path store_detail::asideName(const fs::path& db, std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const fs::path base = withSuffix(db, std::string(".damaged-") + stamp);
  auto taken = [](const fs::path& p) {
    if (pathExists(p)) return true;
    for (const char* suffix : kCompanions) {
      if (pathExists(withSuffix(p, suffix))) return true;
    }
    return false;
  };
  fs::path name = base;
  for (int n = 1; taken(name); ++n) name = withSuffix(base, fmt::format("-{}", n));
  return name;
}

ProgressStore::OpenResult ProgressStore::open(const fs::path& dataDir, const StoreOptions& options) {
  std::error_code ec;
  if (!fs::is_directory(dataDir, ec)) {
    ec.clear();
    fs::create_directories(dataDir, ec);
    if (!ec && !fs::is_directory(dataDir, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    if (ec) {
      return {nullptr, fmt::format("cannot use the data folder {}: {}", dataDir.string(), ec.message())};
    }
  }
  const fs::path path = dataDir / kFileName;

  Attempt a;
  Inspection found = inspect(path);
  if (found.damage) {
    a = failed(Attempt::Outcome::Damaged, *found.damage);
  } else {
    // A companion left by another database is kept aside and never replayed; the store itself
    // opens as it was last closed.
    for (const auto& [file, why] : found.foreign) {
      const fs::path kept = store_detail::asideName(file, static_cast<std::int64_t>(std::time(nullptr)));
      fs::rename(file, kept, ec);
      if (ec) {
        return {nullptr, fmt::format("{} does not belong to {} ({}) and could not be kept aside: {}", file.string(),
                                     path.string(), why, ec.message())};
      }
      log::warn(kTag, "{} does not belong to {} ({}); kept it as {} and opened the store without it", file.string(),
                path.string(), why, kept.string());
    }
    a = tryOpen(path, options);
  }
  if (a.outcome == Attempt::Outcome::Damaged) {
    a.db.reset();  // close before moving the file
    auto [kept, moveError] = moveAside(path);
    if (!moveError.empty()) {
      return {nullptr, fmt::format("{} is damaged ({}) and could not be kept aside: {}", path.string(), a.reason,
                                   moveError)};
    }
    log::warn(kTag, "{} is damaged ({}); kept it as {} and started a fresh progress store", path.string(),
              a.reason, kept.string());
    a = tryOpen(path, options);
  }
  if (a.outcome != Attempt::Outcome::Ok) {
    return {nullptr, fmt::format("cannot open the progress store {}: {}", path.string(), a.reason)};
  }

  std::unique_ptr<ProgressStore> store(new ProgressStore(std::move(a.db), path, options));
  int skipped = 0;
  for (Attempt::Row& row : a.rows) {
    Slot slot;
    bool ok = false;
    if (row.type == "int") {
      slot.type = Type::Int;
      if (row.storage == SQLITE_INTEGER && row.i >= std::numeric_limits<int>::min() &&
          row.i <= std::numeric_limits<int>::max()) {
        slot.i = static_cast<int>(row.i);
        ok = true;
      } else if (row.storage == SQLITE_FLOAT && std::trunc(row.f) == row.f &&
                 row.f >= std::numeric_limits<int>::min() && row.f <= std::numeric_limits<int>::max()) {
        slot.i = static_cast<int>(row.f);
        ok = true;
      } else if (row.storage == SQLITE_TEXT) {
        if (auto v = intFromText(row.text)) slot.i = *v, ok = true;
      }
    } else if (row.type == "float") {
      slot.type = Type::Float;
      if (row.storage == SQLITE_FLOAT) slot.f = static_cast<float>(row.f), ok = true;
      if (row.storage == SQLITE_INTEGER) slot.f = static_cast<float>(row.i), ok = true;
      if (row.storage == SQLITE_TEXT) {
        if (auto v = floatFromText(row.text)) slot.f = *v, ok = true;
      }
    } else if (row.type == "string") {
      slot.type = Type::String;
      if (row.storage == SQLITE_TEXT || row.storage == SQLITE_BLOB) slot.s = std::move(row.text), ok = true;
      if (row.storage == SQLITE_INTEGER) slot.s = fmt::format("{}", row.i), ok = true;
      if (row.storage == SQLITE_FLOAT) slot.s = fmt::format("{}", row.f), ok = true;
    }
    if (ok) {
      store->map_.insert_or_assign(std::move(row.key), std::move(slot));
    } else {
      ++skipped;
      log::debug(kTag, "{}: key '{}' of type '{}' holds no readable value; it reads as the default",
                 path.string(), row.key, row.type);
    }
  }
  if (skipped > 0) {
    log::info(kTag, "{}: {} stored value(s) could not be read and count as unset", path.string(), skipped);
  }
  return {std::move(store), {}};
}

std::unique_ptr<ProgressStore> ProgressStore::inMemory() {
  std::unique_ptr<ProgressStore> store(new ProgressStore(nullptr, {}, {}));
  store->memoryOnly_ = true;
  return store;
}

// The writer thread: it owns the open file from the moment the store is open, takes the
// snapshots the frame thread hands it, in order, and commits them. A snapshot it could not
// commit stays in its batch; later snapshots are merged into the batch (a later value of a key
// replaces the earlier one), so the file only ever moves forward through the snapshots.
class ProgressStore::Writer {
 public:
  struct Change {
    std::string key;
    Type type = Type::Int;
    int i = 0;
    float f = 0.f;
    std::string s;
  };

  Writer(std::unique_ptr<Db> db, fs::path file) : db_(std::move(db)), file_(std::move(file)) {
    // The quit signals go to the frame thread, whose loop saves and leaves; the writer thread
    // blocks them, and a new thread starts with its creator's mask.
    sigset_t quit, old;
    sigemptyset(&quit);
    for (int sig : kQuitSignals) sigaddset(&quit, sig);
    pthread_sigmask(SIG_BLOCK, &quit, &old);
    thread_ = std::thread([this] { loop(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }

  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // A clean close: the file's own header says so, and the WAL is emptied into the file. When
    // either fails the mark stays "running" and the next start trusts the WAL, as it should.
    sqlite3* db = db_->handle;
    if (run(db, fmt::format("PRAGMA application_id = {}", kClosedMark).c_str()) == SQLITE_OK) {
      checkpoint(db, "TRUNCATE");
    }
  }

  // Frame thread: queues a snapshot and returns its number. Only moves the vector under the lock.
  std::uint64_t hand(std::vector<Change> changes) {
    std::uint64_t seq;
    {
      std::lock_guard lock(mutex_);
      if (!changes.empty()) queued_.push_back(std::move(changes));
      seq = ++handed_;
    }
    wake_.notify_one();
    return seq;
  }

  // Waits until snapshot `seq` (and every one before it) has been tried; true when committed.
  bool waitFor(std::uint64_t seq) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return attempted_ >= seq; });
    return committed_ >= seq;
  }
  bool waitForAll() {
    std::uint64_t seq;
    {
      std::lock_guard lock(mutex_);
      seq = handed_;
    }
    return waitFor(seq);
  }

  bool allCommitted() const {
    std::lock_guard lock(mutex_);
    return committed_ == handed_;
  }
  bool failing() const { return failing_.load(std::memory_order_relaxed); }
  // Keys in the batch after the last try: what a failed commit left unsaved.
  std::size_t unsavedKeys() const {
    std::lock_guard lock(mutex_);
    return unsaved_;
  }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || handed_ > attempted_; });
      if (handed_ == attempted_) break;  // stopping, and everything handed over was tried
      std::vector<std::vector<Change>> taken;
      taken.swap(queued_);
      const std::uint64_t upTo = handed_;
      lock.unlock();

      for (auto& snapshot : taken) {
        for (Change& c : snapshot) {
          auto [it, added] = index_.try_emplace(c.key, batch_.size());
          if (added) batch_.push_back(std::move(c));
          else batch_[it->second] = std::move(c);
        }
      }
      const bool ok = batch_.empty() || commit();
      if (ok) {
        batch_.clear();
        index_.clear();
        // Until the "running" mark is in the file itself, a crash would leave a WAL the next
        // start takes for a stranger's.
        if (!db_->runningMarkOnDisk) db_->runningMarkOnDisk = checkpoint(db_->handle, "PASSIVE");
      }

      lock.lock();
      attempted_ = upTo;
      if (ok) committed_ = upTo;
      unsaved_ = batch_.size();
      done_.notify_all();
    }
  }

  // Writes the batch in one transaction.
  bool commit() {
    sqlite3* db = db_->handle;
    auto stepReset = [](sqlite3_stmt* st) {
      int rc = sqlite3_step(st);
      sqlite3_reset(st);
      return rc == SQLITE_DONE ? SQLITE_OK : rc;
    };
    int rc = stepReset(db_->begin);
    bool inTransaction = rc == SQLITE_OK;
    for (std::size_t n = 0; rc == SQLITE_OK && n < batch_.size(); ++n) {
      const Change& c = batch_[n];
      sqlite3_stmt* st = db_->upsert;
      sqlite3_bind_text(st, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_STATIC);
      sqlite3_bind_text(st, 2, typeName(c.type), -1, SQLITE_STATIC);
      switch (c.type) {
        case Type::Int: sqlite3_bind_int64(st, 3, c.i); break;
        case Type::Float: sqlite3_bind_double(st, 3, static_cast<double>(c.f)); break;
        case Type::String: sqlite3_bind_text(st, 3, c.s.data(), static_cast<int>(c.s.size()), SQLITE_STATIC); break;
      }
      rc = stepReset(st);
      sqlite3_clear_bindings(st);
    }
    if (rc == SQLITE_OK) rc = stepReset(db_->commit);
    if (rc != SQLITE_OK) {
      std::string reason = sqliteReason(db, rc);
      if (inTransaction && !sqlite3_get_autocommit(db)) stepReset(db_->rollback);
      if (!failing_.load(std::memory_order_relaxed)) {
        log::warn(kTag, "could not save progress to {}: {}; will try again", file_.string(), reason);
      }
      failing_.store(true, std::memory_order_relaxed);
      return false;
    }
    if (failing_.load(std::memory_order_relaxed)) log::info(kTag, "progress saved to {} again", file_.string());
    failing_.store(false, std::memory_order_relaxed);
    return true;
  }

  // Owned by the writer thread alone.
  std::unique_ptr<Db> db_;
  const fs::path file_;
  std::vector<Change> batch_;
  std::unordered_map<std::string, std::size_t> index_;
  std::atomic<bool> failing_{false};

  // Shared, under the mutex.
  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::vector<Change>> queued_;
  std::uint64_t handed_ = 0, attempted_ = 0, committed_ = 0;
  std::size_t unsaved_ = 0;
  bool stop_ = false;

  std::thread thread_;  // last: it starts once everything above is ready
};

ProgressStore::ProgressStore(std::unique_ptr<Db> db, fs::path file, StoreOptions options)
    : file_(std::move(file)), options_(options) {
  if (db) writer_ = std::make_unique<Writer>(std::move(db), file_);
  openStores().push_back(this);
}

ProgressStore::~ProgressStore() {
  close();
  auto& stores = openStores();
  stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

bool ProgressStore::flushAll() {
  bool ok = true;
  for (ProgressStore* store : openStores()) ok = store->flush() && ok;
  return ok;
}

bool ProgressStore::isOpen() const { return memoryOnly_ || writer_ != nullptr; }

bool ProgressStore::hasUnsavedChanges() const {
  return !dirty_.empty() || (writer_ && !writer_->allCommitted());
}

const ProgressStore::Slot* ProgressStore::find(std::string_view key, Type type) const {
  auto it = map_.find(key);
  if (it == map_.end() || it->second.type != type) return nullptr;
  return &it->second;
}

void ProgressStore::markDirty(Map::value_type& entry) {
  if (entry.second.dirty) return;
  entry.second.dirty = true;
  if (dirty_.empty()) dirtySince_ = now_;
  dirty_.push_back(&entry);
}

int ProgressStore::getInt(std::string_view key, int def) const {
  const Slot* s = find(key, Type::Int);
  return s ? s->i : def;
}

float ProgressStore::getFloat(std::string_view key, float def) const {
  const Slot* s = find(key, Type::Float);
  return s ? s->f : def;
}

std::string ProgressStore::getString(std::string_view key, std::string_view def) const {
  const Slot* s = find(key, Type::String);
  return s ? s->s : std::string(def);
}

void ProgressStore::setInt(std::string_view key, int value) {
  auto it = map_.find(key);
  if (it != map_.end() && it->second.type == Type::Int && it->second.i == value) return;
  if (it == map_.end()) it = map_.emplace(std::string(key), Slot{}).first;
  it->second.type = Type::Int;
  it->second.i = value;
  markDirty(*it);
}

void ProgressStore::setFloat(std::string_view key, float value) {
  auto it = map_.find(key);
  // Compared bit for bit, so -0 and NaN still count as changes.
  if (it != map_.end() && it->second.type == Type::Float &&
      std::memcmp(&it->second.f, &value, sizeof value) == 0) {
    return;
  }
  if (it == map_.end()) it = map_.emplace(std::string(key), Slot{}).first;
  it->second.type = Type::Float;
  it->second.f = value;
  markDirty(*it);
}

void ProgressStore::setString(std::string_view key, std::string_view value) {
  auto it = map_.find(key);
  if (it != map_.end() && it->second.type == Type::String && it->second.s == value) return;
  if (it == map_.end()) it = map_.emplace(std::string(key), Slot{}).first;
  it->second.type = Type::String;
  it->second.s.assign(value);
  markDirty(*it);
}

std::optional<ProgressStore::Type> ProgressStore::typeOf(std::string_view key) const {
  auto it = map_.find(key);
  if (it == map_.end()) return std::nullopt;
  return it->second.type;
}

std::vector<ProgressStore::Entry> ProgressStore::dump() const {
  std::vector<Entry> out;
  out.reserve(map_.size());
  for (const auto& [key, slot] : map_) {
    std::string value = slot.type == Type::Int     ? fmt::format("{}", slot.i)
                        : slot.type == Type::Float ? fmt::format("{}", slot.f)
                                                   : slot.s;
    out.push_back({key, slot.type, std::move(value)});
  }
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  return out;
}

void ProgressStore::tick(double realSeconds) {
  if (realSeconds > 0 && std::isfinite(realSeconds)) now_ += realSeconds;
  const bool due = !dirty_.empty() && now_ - dirtySince_ >= options_.flushInterval;
  // After a failed commit, one retry an interval rather than one every frame.
  const bool retry = writer_ && writer_->failing() && now_ - lastHandOver_ >= options_.flushInterval;
  if (due || retry) {
    if (memoryOnly_) flush();
    else handOver();
  }
}

std::uint64_t ProgressStore::handOver() {
  std::vector<Writer::Change> changes;
  changes.reserve(dirty_.size());
  for (auto* entry : dirty_) {
    const Slot& slot = entry->second;
    changes.push_back({entry->first, slot.type, slot.i, slot.f, slot.type == Type::String ? slot.s : std::string()});
    entry->second.dirty = false;
  }
  dirty_.clear();
  lastHandOver_ = now_;
  return writer_->hand(std::move(changes));
}

bool ProgressStore::flush() {
  if (memoryOnly_) {
    for (auto* entry : dirty_) entry->second.dirty = false;
    dirty_.clear();
    return true;
  }
  if (!writer_) return dirty_.empty();  // closed: nothing can be saved any more
  if (dirty_.empty() && !writer_->failing() && writer_->allCommitted()) return true;
  return writer_->waitFor(handOver());
}

bool ProgressStore::waitForWrites() {
  if (!writer_) return dirty_.empty();
  return writer_->waitForAll();
}

void ProgressStore::close() {
  if (!writer_) return;
  if (!flush()) {
    log::warn(kTag, "closing {} with {} unsaved key(s)", file_.string(), writer_->unsavedKeys());
  }
  writer_.reset();
}

}  // namespace hb
