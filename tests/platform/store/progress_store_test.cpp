/*
 * Checks the store that keeps the game's progress in an SQLite file, through its own calls,
 * through a second connection that reads or spoils the file, and through forked children that end
 * without closing it. A set is visible to gets at once; it reaches the file through flush, through
 * tick once the oldest change is half a second old, or when the store is closed or destroyed.
 * Opening judges what it finds: a damaged database or another database's companion file is moved
 * aside, while an unusable folder gives an error text. Tests must therefore close, flush or wait
 * before they look into the file.
 */
#include "platform/store/progress_store.h"
#include "platform/store/quit_signal.h"
#include "platform/store/store_test_util.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstring>
#include <functional>

namespace hb {
namespace {

using test::LogCapture;
using test::openOrFail;
using test::RawDb;
using test::ScratchDir;
namespace fs = std::filesystem;
using Type = ProgressStore::Type;

TEST(ProgressStore, TypedGetsGiveTheDefaultUntilSetThenTheValue) {
  ScratchDir dir;
  auto onFile = openOrFail(dir.path());
  auto inMemory = ProgressStore::inMemory();
  // Both kinds of store must behave alike, so that code tested on the memory store can rely on the
  // same rules with the file.
  for (ProgressStore* store : {onFile.get(), inMemory.get()}) {
    // A store in memory has an empty file path.
    SCOPED_TRACE(store->file().empty() ? "memory" : "file");
    EXPECT_EQ(store->getInt("Cash"), 0);
    EXPECT_EQ(store->getInt("Cash", 7), 7);
    EXPECT_EQ(store->getFloat("HealthGameplay", 100.f), 100.f);
    EXPECT_EQ(store->getString("HorseName", "abc"), "abc");

    store->setInt("Cash", 500);
    store->setFloat("HealthGameplay", 97.5f);
    store->setString("HorseName", "Storm");
    EXPECT_EQ(store->getInt("Cash", 7), 500);
    EXPECT_EQ(store->getFloat("HealthGameplay", 100.f), 97.5f);
    EXPECT_EQ(store->getString("HorseName", "abc"), "Storm");

    store->setInt("Cash", 420);
    EXPECT_EQ(store->getInt("Cash"), 420);
    EXPECT_EQ(store->getInt("cash", -1), -1) << "keys are case-sensitive";
    // Holds for the store in memory as well: a caller need not ask which kind it has before
    // flushing.
    EXPECT_TRUE(store->flush());
  }
}

TEST(ProgressStore, AValueOfAnotherTypeReadsAsTheDefault) {
  ScratchDir dir;
  {
    auto store = openOrFail(dir.path());
    store->setFloat("HealthGameplay", 120.f);
    store->setInt("Cash", 5);
    store->setString("Name", "Ann");
    EXPECT_EQ(store->getInt("HealthGameplay", 3), 3);
    EXPECT_EQ(store->getString("HealthGameplay", "d"), "d");
    // Not even an int is widened to a float: a reader has to ask for the type that was set.
    EXPECT_EQ(store->getFloat("Cash", 1.5f), 1.5f);
    EXPECT_EQ(store->getString("Cash", "d"), "d");
    EXPECT_EQ(store->getInt("Name", 9), 9);
    // A later set of another type replaces the key's type.
    store->setInt("HealthGameplay", 4);
    EXPECT_EQ(store->getFloat("HealthGameplay", 100.f), 100.f);
    EXPECT_EQ(store->getInt("HealthGameplay"), 4);
  }
  // The first store went out of scope and saved itself, so these reads show that the types come
  // back from the file and not from memory.
  auto store = openOrFail(dir.path());
  EXPECT_EQ(store->typeOf("HealthGameplay"), Type::Int);
  EXPECT_EQ(store->getFloat("HealthGameplay", 100.f), 100.f);
  EXPECT_EQ(store->getFloat("Cash", 1.5f), 1.5f);
  EXPECT_EQ(store->getInt("Name", 9), 9);
}

TEST(ProgressStore, ValuesSurviveCloseAndReopen) {
  ScratchDir dir;
  // The length is given by hand so that the NUL and the b after it belong to the string.
  const std::string withNul("a\0b", 3);
  {
    auto store = openOrFail(dir.path());
    store->setInt("Min", INT_MIN);
    store->setInt("Max", INT_MAX);
    // 0.1f has no exact binary form, but SQLite stores reals as doubles, and a float survives the
    // way to double and back unchanged. That is why the test can compare with plain equality.
    store->setFloat("Tenth", 0.1f);
    store->setFloat("Negative", -2.25f);
    store->setString("Empty", "");
    store->setString("Unicode", "Stürmchen 🐎");
    store->setString("Nul", withNul);
    // This block saves by an explicit close, the next one by the destructor alone; both ways must
    // write everything.
    store->close();
    EXPECT_FALSE(store->isOpen());
  }
  {
    // Only the destructor saves this one.
    auto store = openOrFail(dir.path());
    EXPECT_EQ(store->getInt("Min"), INT_MIN);
    store->setInt("Cash", 900);
  }
  auto store = openOrFail(dir.path());
  EXPECT_EQ(store->getInt("Min"), INT_MIN);
  EXPECT_EQ(store->getInt("Max"), INT_MAX);
  EXPECT_EQ(store->getFloat("Tenth", 0.f), 0.1f);
  EXPECT_EQ(store->getFloat("Negative", 0.f), -2.25f);
  // An empty string is a stored value, not a missing key, so the read below gives "" and not the
  // default.
  EXPECT_EQ(store->typeOf("Empty"), Type::String);
  EXPECT_EQ(store->getString("Empty", "default"), "");
  EXPECT_EQ(store->getString("Unicode", ""), "Stürmchen 🐎");
  EXPECT_EQ(store->getString("Nul", ""), withNul);
  EXPECT_EQ(store->getInt("Cash"), 900);
}

TEST(ProgressStore, TheFileKeepsTheContractSchemaAndStorageClasses) {
  ScratchDir dir;
  {
    auto store = openOrFail(dir.path());
    store->setInt("Cash", 500);
    store->setFloat("Experience", 97.5f);
    store->setString("HorseName", "Storm");
    store->close();
  }
  RawDb raw(dir.db());
  // WAL mode is recorded in the database file itself, so a new connection sees it.
  EXPECT_EQ(raw.one("PRAGMA journal_mode"), "wal");
  // typeof(value) shows the storage class SQLite really used, which may differ from the word in
  // the type column.
  EXPECT_EQ(raw.one("SELECT type || ' ' || typeof(value) || ' ' || value FROM prefs WHERE key = 'Cash'"),
            "int integer 500");
  EXPECT_EQ(raw.one("SELECT type || ' ' || typeof(value) || ' ' || value FROM prefs WHERE key = 'Experience'"),
            "float real 97.5");
  EXPECT_EQ(raw.one("SELECT type || ' ' || typeof(value) || ' ' || value FROM prefs WHERE key = 'HorseName'"),
            "string text Storm");
  // The CHECK is part of the contract: the file refuses a type the game does not know.
  EXPECT_NE(raw.exec("INSERT INTO prefs VALUES('X', 'bool', 1)"), SQLITE_OK);
  // The type is a permitted one and Cash is already there, so only the key's uniqueness can refuse
  // this row.
  EXPECT_NE(raw.exec("INSERT INTO prefs VALUES('Cash', 'int', 1)"), SQLITE_OK) << "key is the primary key";
}

// What a tester may put into the file with sqlite3 before starting the game.
TEST(ProgressStore, SeededValuesAreReadLeniently) {
  struct Case {
    const char* key;
    const char* row;  // type and value, as SQL
    Type asType;
    std::string expected;  // what the store reads under asType; "<default>" for the default
  };
  // An int may be written as text, with spaces around it, or as a whole real such as 7.0. It must
  // fit an int: 10000000000 is above 2147483647 and gives the default, as do 7.5 and NULL.
  const Case cases[] = {
      {"Cash", "'int', 500", Type::Int, "500"},
      {"TextInt", "'int', '500'", Type::Int, "500"},
      {"PaddedInt", "'int', ' -42 '", Type::Int, "-42"},
      {"WholeReal", "'int', 7.0", Type::Int, "7"},
      {"HalfReal", "'int', 7.5", Type::Int, "<default>"},
      {"Word", "'int', 'abc'", Type::Int, "<default>"},
      {"TooBig", "'int', 10000000000", Type::Int, "<default>"},
      {"NullInt", "'int', NULL", Type::Int, "<default>"},
      {"Real", "'float', 97.5", Type::Float, "97.5"},
      {"IntFloat", "'float', 3", Type::Float, "3"},
      {"TextFloat", "'float', '2.5'", Type::Float, "2.5"},
      {"BadFloat", "'float', '2.5x'", Type::Float, "<default>"},
      {"Text", "'string', 'Storm'", Type::String, "Storm"},
      {"NumberText", "'string', 42", Type::String, "42"},
      {"Stamp", "'string', '638000000000000000'", Type::String, "638000000000000000"},
      // The type column is strict: the same value under another type reads as the default.
      {"IntAsFloat", "'int', 5", Type::Float, "<default>"},
      {"FloatAsInt", "'float', 5", Type::Int, "<default>"},
      {"StringAsInt", "'string', '5'", Type::Int, "<default>"},
  };
  ScratchDir dir;
  {
    RawDb raw(dir.db());
    // The value column has no declared type, so SQLite converts nothing on insert: '500' stays
    // text and 7.0 stays a real. With a typed column some cases would no longer test what they
    // say.
    ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
                       "('int','float','string')), value)"),
              SQLITE_OK);
    for (const Case& c : cases) {
      ASSERT_EQ(raw.exec(fmt::format("INSERT INTO prefs VALUES('{}', {})", c.key, c.row)), SQLITE_OK) << c.key;
    }
  }
  auto store = openOrFail(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    switch (c.asType) {
      case Type::Int:
        // -1 is the default passed here, and no int case expects it as a value, so a default
        // cannot be mistaken for a successful read. The float and string branches do the same with
        // -1 and "-".
        EXPECT_EQ(c.expected == "<default>" ? -1 : std::stoi(c.expected), store->getInt(c.key, -1));
        break;
      case Type::Float:
        EXPECT_EQ(c.expected == "<default>" ? -1.f : std::stof(c.expected), store->getFloat(c.key, -1.f));
        break;
      case Type::String:
        EXPECT_EQ(c.expected == "<default>" ? "-" : c.expected, store->getString(c.key, "-"));
        break;
    }
  }
  // An unreadable row is left alone until the game sets the key, which then replaces it.
  store->setInt("Word", 3);
  store->close();
  EXPECT_EQ(RawDb(dir.db()).one("SELECT typeof(value) || ' ' || value FROM prefs WHERE key = 'Word'"),
            "integer 3");
}

TEST(ProgressStore, TickFlushesOnceTheOldestChangeIsHalfASecondOld) {
  ScratchDir dir;
  auto store = openOrFail(dir.path());
  RawDb raw(dir.db());
  // What the file holds once the writer has done what it was given (it is given nothing here).
  auto onDisk = [&](const char* key) {
    // Waiting first rules out a save that was handed over but is still on its way, so a missing
    // row means that tick did not start one.
    EXPECT_TRUE(store->waitForWrites());
    return raw.one(fmt::format("SELECT value FROM prefs WHERE key = '{}'", key));
  };

  store->setInt("Cash", 100);
  // The age counts from the first change: 0.30 + 0.19 = 0.49 s is too early, and the next 0.02 s
  // makes 0.51 s.
  store->tick(0.30);
  store->setInt("Diamond", 2);  // a later change does not push the save back
  store->tick(0.19);
  EXPECT_EQ(onDisk("Cash"), "<no row>") << "0.49 s: not yet";
  EXPECT_TRUE(store->hasUnsavedChanges());
  store->tick(0.02);
  EXPECT_EQ(onDisk("Cash"), "100") << "0.51 s: saved";
  // Diamond was only 0.21 s old but goes along, because a save takes all the changes waiting at
  // that moment.
  EXPECT_EQ(onDisk("Diamond"), "2");
  EXPECT_FALSE(store->hasUnsavedChanges());

  // The clock of the next change starts when it is made, not at the last save.
  store->tick(5.0);
  store->setInt("Cash", 200);
  store->tick(0.49);
  EXPECT_EQ(onDisk("Cash"), "100");
  store->tick(0.02);
  EXPECT_EQ(onDisk("Cash"), "200");

  // Setting a key to the value it holds is not a change.
  store->setInt("Cash", 200);
  EXPECT_FALSE(store->hasUnsavedChanges());
}

TEST(ProgressStore, AFailedFlushKeepsTheChangesAndSavesThemLater) {
  ScratchDir dir;
  StoreOptions options;
  // Without a busy timeout SQLite reports the lock at once, so the flushes below fail right away
  // instead of waiting for the tester.
  options.busyTimeoutMs = 0;
  auto store = openOrFail(dir.path(), options);
  RawDb tester(dir.db());
  // BEGIN IMMEDIATE takes the write lock before anything is written. Reads go on, but no other
  // connection can write until the COMMIT.
  ASSERT_EQ(tester.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // a tester holds the write lock

  LogCapture log;
  store->setInt("Cash", 300);
  store->setString("Name", "Ann");
  EXPECT_FALSE(store->flush());
  // The second failure in a row must not log again: the log is expected to hold one line.
  EXPECT_FALSE(store->flush());
  EXPECT_TRUE(store->hasUnsavedChanges());
  // Gets answer from memory, so the game goes on with the new value while the file cannot be
  // written.
  EXPECT_EQ(store->getInt("Cash"), 300);
  ASSERT_EQ(log.texts().size(), 1u) << "one warning per failure streak";
  EXPECT_NE(log.texts()[0].find("could not save progress"), std::string::npos) << log.texts()[0];
  EXPECT_NE(log.texts()[0].find(dir.db().string()), std::string::npos) << log.texts()[0];

  store->setInt("Cash", 301);  // a later change goes in with the failed ones

  ASSERT_EQ(tester.exec("COMMIT"), SQLITE_OK);
  // 0.4 s is below the half-second interval, so no new attempt is made and waitForWrites() still
  // reports the failed one. The next 0.2 s brings it to 0.6 s.
  store->tick(0.4);
  EXPECT_FALSE(store->waitForWrites()) << "no retry within the interval";
  store->tick(0.2);
  EXPECT_TRUE(store->waitForWrites()) << "the retry after an interval";
  EXPECT_FALSE(store->hasUnsavedChanges());
  // 301 and not 300: the retry writes the newest value, and Name from the failed flush is not
  // lost.
  EXPECT_EQ(tester.one("SELECT value FROM prefs WHERE key = 'Cash'"), "301");
  EXPECT_EQ(tester.one("SELECT value FROM prefs WHERE key = 'Name'"), "Ann");
}

TEST(ProgressStore, TheFrameHandsItsSnapshotsOnAndTheyLandInOrder) {
  ScratchDir dir;
  StoreOptions options;
  options.busyTimeoutMs = 60'000;  // the writer waits for the tester as long as the test needs
  auto store = openOrFail(dir.path(), options);
  RawDb tester(dir.db());
  ASSERT_EQ(tester.exec("BEGIN IMMEDIATE"), SQLITE_OK);

  // Two due ticks return at once although the file is locked: the frame only hands them over.
  store->setInt("Cash", 1);
  store->setString("Name", "Ann");
  // 0.6 s is past the interval, so each of the two ticks has a save due. If tick did the writing
  // itself, it would block here for up to the 60 s timeout.
  store->tick(0.6);
  store->setInt("Cash", 2);
  store->tick(0.6);
  // The changes count as unsaved until the writer has finished, so a caller cannot take a
  // handed-over save for one on disk.
  EXPECT_TRUE(store->hasUnsavedChanges()) << "handed over, not on disk yet";
  EXPECT_EQ(store->getInt("Cash"), 2);

  // Releases the lock the writer is waiting for. It has to come before waitForWrites(), which
  // would otherwise wait for a lock this same thread holds.
  ASSERT_EQ(tester.exec("COMMIT"), SQLITE_OK);
  EXPECT_TRUE(store->waitForWrites());
  EXPECT_FALSE(store->hasUnsavedChanges());
  EXPECT_EQ(tester.one("SELECT value FROM prefs WHERE key = 'Cash'"), "2") << "the later snapshot last";
  EXPECT_EQ(tester.one("SELECT value FROM prefs WHERE key = 'Name'"), "Ann");
}

TEST(ProgressStore, DumpListsEveryKeyWithItsTypeSortedByKey) {
  auto store = ProgressStore::inMemory();
  EXPECT_TRUE(store->dump().empty());
  // nullopt sets a key that was never set apart from one that holds a zero or an empty value.
  EXPECT_EQ(store->typeOf("Cash"), std::nullopt);
  // Set in the order Name, Cash, Experience, so the sorted result cannot be the order of insertion
  // by chance.
  store->setString("Name", "Ann");
  store->setInt("Cash", 500);
  store->setFloat("Experience", 97.5f);
  auto entries = store->dump();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "Cash");
  EXPECT_EQ(entries[0].type, Type::Int);
  EXPECT_EQ(entries[0].value, "500");
  EXPECT_EQ(entries[1].key, "Experience");
  EXPECT_EQ(entries[1].type, Type::Float);
  EXPECT_EQ(entries[1].value, "97.5");
  EXPECT_EQ(entries[2].key, "Name");
  EXPECT_EQ(entries[2].value, "Ann");
  EXPECT_EQ(store->typeOf("Experience"), Type::Float);
}

// ---- damaged files -------------------------------------------------------------------------

struct Damage {
  const char* name;
  // Called with an empty scratch folder; it must leave the damaged database at dir.db(), with any
  // companion file beside it.
  std::function<void(const ScratchDir&)> make;
};

// 3000 values of 100 bytes are some 300 KB over many pages, so cutting the file in half surely
// loses part of the table. The store is closed first because the caller cuts the main file, not
// the WAL.
void makeBigStore(const ScratchDir& dir) {
  auto store = openOrFail(dir.path());
  for (int i = 0; i < 3000; ++i) store->setString(fmt::format("Key{}", i), std::string(100, 'x'));
  store->close();
}

// The cases run from files that are no database at all to sound databases whose prefs table cannot
// hold the game's values. The second kind passes SQLite's own integrity check, so the store has to
// look at the table too.
const Damage kDamages[] = {
    {"garbage bytes",
     [](const ScratchDir& dir) {
       std::string junk;
       for (int i = 0; i < 400; ++i) junk += "this is not a database ";
       test::writeBytes(dir.db(), junk);
     }},
    {"garbage with a WAL beside it",
     [](const ScratchDir& dir) {
       test::writeBytes(dir.db(), std::string(8192, '\x5a'));
       test::writeBytes(test::fs::path(dir.db().string() + "-wal"), std::string(4000, '\x17'));
     }},
    {"truncated database",
     [](const ScratchDir& dir) {
       makeBigStore(dir);
       fs::resize_file(dir.db(), fs::file_size(dir.db()) / 2);
     }},
    {"damaged database with saves still in its WAL",
     [](const ScratchDir& dir) {
       {
         RawDb raw(dir.db());
         ASSERT_EQ(raw.exec("PRAGMA journal_mode=WAL; CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value)"),
                   SQLITE_OK);
         ASSERT_EQ(raw.exec("BEGIN"), SQLITE_OK);
         for (int i = 0; i < 2000; ++i) {
           ASSERT_EQ(raw.exec(fmt::format("INSERT INTO prefs VALUES('Key{}', 'string', '{}')", i,
                                          std::string(100, 'x'))),
                     SQLITE_OK);
         }
         // The checkpoint moves the 2000 rows into the main file and empties the WAL; the Cash row
         // inserted after it is then in the WAL alone.
         ASSERT_EQ(raw.exec("COMMIT; PRAGMA wal_checkpoint(TRUNCATE); INSERT INTO prefs VALUES('Cash', 'int', 5)"),
                   SQLITE_OK);
         // The last connection to close normally checkpoints the WAL and deletes it. This switch
         // prevents that, so the WAL with the Cash row stays beside the database.
         sqlite3_db_config(raw.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
       }
       ASSERT_GT(fs::file_size(test::fs::path(dir.db().string() + "-wal")), 0u);
       // Scribble over a page in the middle of the table.
       std::string bytes = test::readBytes(dir.db());
       // Only 3000 bytes in the middle change. The header stays good, so the file still looks like
       // a database until the table's pages are read.
       for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3000; ++i) bytes[i] = '\x7f';
       test::writeBytes(dir.db(), bytes);
     }},
    {"database with a wrong prefs table",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // The table has the right name but lacks the columns key, type and value.
       ASSERT_EQ(raw.exec("CREATE TABLE prefs(name TEXT, v); INSERT INTO prefs VALUES('Cash', 5)"), SQLITE_OK);
     }},
    // SQLite itself takes a file this short for an empty database and writes over it.
    {"a single garbage byte", [](const ScratchDir& dir) { test::writeBytes(dir.db(), "x"); }},
    // Hand-made tables the game could never save into, or whose values would change on the way.
    {"prefs with an INTEGER PRIMARY KEY",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // An INTEGER PRIMARY KEY accepts only integers, so a text key such as 'Cash' could never be
       // inserted.
       ASSERT_EQ(raw.exec("CREATE TABLE prefs(key INTEGER PRIMARY KEY, type TEXT, value);"
                          "INSERT INTO prefs VALUES(1, 'int', 5)"),
                 SQLITE_OK);
     }},
    {"prefs whose value column is numeric",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // A NUMERIC column turns text that looks like a number into one: the name "007" would come
       // back as 7.
       ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value NUMERIC)"), SQLITE_OK);
     }},
    {"prefs that refuses the float type",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // Ints and strings would save here, and the first float would fail, so each type has to be
       // considered when the file is opened.
       ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT CHECK (type <> 'float'), value)"),
                 SQLITE_OK);
     }},
    {"prefs with a trigger that refuses writes",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // The columns are right and reading works; only an insert shows that this table cannot be
       // used.
       ASSERT_EQ(raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value);"
                          "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'read only'); END"),
                 SQLITE_OK);
     }},
    {"database whose prefs is a view",
     [](const ScratchDir& dir) {
       RawDb raw(dir.db());
       // A select on this view looks just like one on a real table, with a Cash row of 5, but a
       // plain view takes no inserts.
       ASSERT_EQ(raw.exec("CREATE VIEW prefs AS SELECT 'Cash' AS key, 'int' AS type, 5 AS value"), SQLITE_OK);
     }},
};

TEST(ProgressStore, ADamagedFileIsKeptAsideAndTheGameStartsFresh) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    ScratchDir dir;
    damage.make(dir);
    // Read before the store opens, as the copies kept aside are compared with these bytes.
    const std::string before = test::readBytes(dir.db());
    const fs::path wal = dir.db().string() + "-wal";
    const std::string walBefore = fs::exists(wal) ? test::readBytes(wal) : std::string();

    LogCapture log;
    auto result = ProgressStore::open(dir.path());
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_NE(result.store, nullptr);
    EXPECT_TRUE(result.store->dump().empty()) << "a fresh store";

    auto kept = test::filesStartingWith(dir.path(), "progress.db.damaged-");
    // A kept database may have its companions beside it under the same name; they are left out so
    // that the count is one per damaged database.
    std::erase_if(kept, [](const fs::path& p) {
      auto s = p.string();
      return s.ends_with("-wal") || s.ends_with("-shm");
    });
    ASSERT_EQ(kept.size(), 1u);
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both binary files on a failure.
    EXPECT_TRUE(test::readBytes(kept[0]) == before) << "kept byte for byte";
    if (!walBefore.empty()) {
      EXPECT_TRUE(test::readBytes(kept[0].string() + "-wal") == walBefore) << "the WAL goes along";
    }

    // Exactly one line for the whole event: it names the damaged file and the place where it was
    // kept.
    ASSERT_EQ(log.texts().size(), 1u);
    const std::string line = log.texts()[0];
    EXPECT_NE(line.find("[warn] store:"), std::string::npos) << line;
    EXPECT_NE(line.find(dir.db().string() + " is damaged"), std::string::npos) << line;
    EXPECT_NE(line.find(kept[0].string()), std::string::npos) << line;

    // The fresh file works and stays.
    result.store->setInt("Cash", 77);
    // Destroying the store writes the change and closes the file before it is opened again.
    result.store.reset();
    auto again = openOrFail(dir.path());
    EXPECT_EQ(again->getInt("Cash"), 77);
    EXPECT_EQ(RawDb(dir.db()).one("PRAGMA quick_check"), "ok");
  }
}

TEST(ProgressStore, ATableMadeByHandWithoutTheCheckIsNotDamage) {
  // The second table has a TEXT value column, where SQLite turns the 500 into '500' on insert. It
  // still reads as the int 500, because ints written as text are accepted.
  for (const char* table : {"prefs(key TEXT PRIMARY KEY, type TEXT, value)",
                            "prefs(key VARCHAR(40) PRIMARY KEY, type TEXT, value TEXT)"}) {
    SCOPED_TRACE(table);
    ScratchDir dir;
    {
      RawDb raw(dir.db());
      ASSERT_EQ(raw.exec(fmt::format("CREATE TABLE {}; INSERT INTO prefs VALUES('Cash', 'int', 500)", table)),
                SQLITE_OK);
    }
    {
      auto store = openOrFail(dir.path());
      EXPECT_EQ(store->getInt("Cash"), 500);
      store->setString("Name", "007");
      // In the TEXT column this becomes decimal text. SQLite writes at least 15 significant digits
      // and a float needs nine, so the same 0.1f comes back.
      store->setFloat("Experience", 0.1f);
    }
    auto store = openOrFail(dir.path());
    EXPECT_EQ(store->getString("Name", ""), "007");
    EXPECT_EQ(store->getFloat("Experience", 0.f), 0.1f);
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "progress.db.damaged-").empty());
  }
}

TEST(ProgressStore, TheKeptNameGetsASuffixWhenTaken) {
  ScratchDir dir;
  // A fixed time gives the same stamp on every call, so only the files already present can change
  // the name.
  const std::int64_t t = 1700000000;
  const fs::path first = store_detail::asideName(dir.db(), t);
  // progress.db.damaged-YYYYMMDD-HHMMSS
  const std::string name = first.filename().string();
  const std::string prefix = "progress.db.damaged-";
  // 15 characters follow the prefix: 8 for the date, a dash and 6 for the time.
  ASSERT_EQ(name.size(), prefix.size() + 15) << name;
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    // The dash is expected at offset 8 after the prefix and digits elsewhere. Only the shape is
    // checked, not which date it shows.
    EXPECT_TRUE(i == prefix.size() + 8 ? name[i] == '-' : std::isdigit(static_cast<unsigned char>(name[i]))) << name;
  }
  test::writeBytes(first, "x");
  const fs::path second = store_detail::asideName(dir.db(), t);
  EXPECT_EQ(second.string(), first.string() + "-1");
  test::writeBytes(second.string() + "-wal", "x");  // a companion alone also takes the name
  // The plain name is taken by the first file and "-1" by the lone WAL, so "-2" is the next free
  // name.
  EXPECT_EQ(store_detail::asideName(dir.db(), t).string(), first.string() + "-2");

  // Two damaged files in a row: both are kept.
  test::writeBytes(dir.db(), std::string(5000, 'a'));
  // The opened store is a temporary that is gone at the end of the statement, so the file is
  // closed before the next garbage is written over it.
  ASSERT_TRUE(ProgressStore::open(dir.path()).error.empty());
  test::writeBytes(dir.db(), std::string(5000, 'b'));
  ASSERT_TRUE(ProgressStore::open(dir.path()).error.empty());
  int as = 0, bs = 0;
  for (const auto& p : test::filesStartingWith(dir.path(), "progress.db.damaged-")) {
    const std::string bytes = test::readBytes(p);
    as += bytes == std::string(5000, 'a');
    // Counted by content, so the test holds whether the two opens fall into the same second, where
    // a suffix is needed, or into different ones. A kept file overwritten by the other would make
    // one count 0.
    bs += bytes == std::string(5000, 'b');
  }
  EXPECT_EQ(as, 1);
  EXPECT_EQ(bs, 1);
}

TEST(ProgressStore, AnUnusableDataFolderGivesAClearErrorNotACrash) {
  ScratchDir dir;
  const fs::path file = dir.path() / "plain-file";
  test::writeBytes(file, "x");
  // A folder sits where the database file should be, so the data folder itself is usable and only
  // the file is not.
  fs::create_directories(dir.path() / "holder" / "progress.db");
  struct Case {
    fs::path dataDir;
    std::string names;  // the path the message must name
    std::string reason;
  };
  // In turn: a data folder below a plain file, a plain file given as the data folder, and a good
  // folder whose progress.db is a folder. Each error names the path at fault, which in the last
  // case is not the one passed in.
  const Case cases[] = {
      {file / "hoofbeat", (file / "hoofbeat").string(), "Not a directory"},
      {file, file.string(), "Not a directory"},
      {dir.path() / "holder", (dir.path() / "holder" / "progress.db").string(), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataDir.string());
    auto result = ProgressStore::open(c.dataDir);
    EXPECT_EQ(result.store, nullptr);
    EXPECT_NE(result.error.find(c.names), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
  // The failed opens must not have changed or moved the file that was in the way.
  EXPECT_EQ(test::readBytes(file), "x");
}

TEST(ProgressStore, CreatesAMissingDataFolder) {
  ScratchDir dir;
  // Neither share nor hoofbeat exists yet, so more than one level has to be created.
  const fs::path nested = dir.path() / "share" / "hoofbeat";
  auto store = openOrFail(nested);
  store->setInt("Cash", 1);
  store->close();
  EXPECT_TRUE(fs::is_regular_file(nested / "progress.db"));
}

// ---- companion files of another database ---------------------------------------------------

// Another database with a prefs table and its own Cash, left with a WAL or a hot rollback journal
// as a crash leaves them; returns that companion file.
fs::path foreignCompanion(const fs::path& folder, bool wal, int pageSize) {
  fs::create_directories(folder);
  const fs::path db = folder / "progress.db";
  // The database is made in a child because only a process that ends without closing SQLite leaves
  // the companion file behind.
  pid_t pid = fork();
  if (pid == 0) {
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    auto exec = [&](const std::string& sql) {
      if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) _exit(20);
    };
    // Has to come first: SQLite applies a new page size only before the database has content, and
    // cannot change it in WAL mode.
    exec(fmt::format("PRAGMA page_size = {}", pageSize));
    exec(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE");
    exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT, value); INSERT INTO prefs VALUES('Cash', 'int', 1)");
    if (wal) {
      // 9999 is in the WAL only. If that WAL were replayed into the player's store, Cash would no
      // longer read 500.
      exec("INSERT OR REPLACE INTO prefs VALUES('Cash', 'int', 9999)");
    } else {
      // A transaction too big for the cache writes the old pages to the journal; the crash
      // comes before its commit.
      exec("PRAGMA cache_size = 2; BEGIN");
      // 300 values of 200 bytes are 60000 bytes, far more than a cache of two pages holds, so
      // SQLite must write pages to the file before the commit and needs the journal filled first.
      for (int i = 0; i < 300; ++i) exec(fmt::format("INSERT INTO prefs VALUES('K{}', 'string', '{}')", i, std::string(200, 'q')));
    }
    _exit(0);  // no close: the companion stays as a crash leaves it
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A failed statement in the child ends it with code 20, which is reported here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path companion = db.string() + (wal ? "-wal" : "-journal");
  EXPECT_GT(fs::file_size(companion), 0u);
  return companion;
}

// The player's store with Cash 500 in the file, either closed cleanly or left by a crash after
// a later save (Diamond 3, still in its WAL).
void playersStore(const ScratchDir& dir, bool crashed) {
  // The temporary store is destroyed at the end of this statement, which saves Cash and closes the
  // file cleanly.
  openOrFail(dir.path())->setInt("Cash", 500);
  if (!crashed) return;
  pid_t pid = fork();
  if (pid == 0) {
    auto result = ProgressStore::open(dir.path());
    if (!result.store) _exit(10);
    result.store->setInt("Diamond", 3);
    // _exit runs no destructors, so the store is never closed and the flushed Diamond stays in the
    // WAL. Code 10 means the open failed and 11 the flush.
    _exit(result.store->flush() ? 0 : 11);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ProgressStore, AWalOrJournalOfAnotherDatabaseIsKeptAsideNeverReplayed) {
  struct Case {
    const char* name;
    bool crashed;  // the player's store was left by a crash (its own WAL may be there too)
    bool wal;      // the stranger is a WAL (else a hot rollback journal)
    int pageSize;
    const char* reason;
  };
  // The reason is the part of the warning that tells how the companion was recognised as foreign.
  // The player's store is tried both closed and crashed, because after a crash a companion file
  // may well be its own.
  const Case cases[] = {
      {"a WAL beside a store closed cleanly", false, true, 4096, "closed cleanly"},
      {"a WAL of another page size beside a crashed store", true, true, 1024, "page size 1024"},
      {"a hot journal beside a store closed cleanly", false, false, 4096, "closed cleanly"},
      {"a hot journal beside a crashed store", true, false, 4096, "never in a rollback journal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    playersStore(dir, c.crashed);
    const fs::path stranger = foreignCompanion(dir.path() / "other", c.wal, c.pageSize);
    const fs::path placed = dir.db().string() + (c.wal ? "-wal" : "-journal");
    // A crashed store already has its own WAL under this name, so the copy must be allowed to
    // replace it. A journal is placed beside that WAL instead.
    fs::copy_file(stranger, placed, fs::copy_options::overwrite_existing);
    const std::string strangerBytes = test::readBytes(placed);

    LogCapture log;
    auto store = openOrFail(dir.path());
    EXPECT_EQ(store->getInt("Cash"), 500) << "the player's progress";
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "progress.db.damaged-").empty()) << "the store itself stays";
    // The kept file is named after the companion, for example progress.db-wal.damaged- and a
    // stamp, so it is not mistaken for a kept database.
    auto kept = test::filesStartingWith(dir.path(), placed.filename().string() + ".damaged-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(test::readBytes(kept[0]) == strangerBytes) << "kept byte for byte";
    ASSERT_EQ(log.count(log::Level::Warn), 1) << log.all();
    EXPECT_TRUE(log.contains(placed.string() + " does not belong to " + dir.db().string())) << log.all();
    EXPECT_TRUE(log.contains(c.reason)) << log.all();
    EXPECT_TRUE(log.contains(kept[0].string())) << log.all();
    // Moving the stranger away must leave a store that still saves: 501 has to be there after a
    // close and a new open.
    store->setInt("Cash", 501);
    store.reset();
    EXPECT_EQ(openOrFail(dir.path())->getInt("Cash"), 501);
  }
}

TEST(ProgressStore, TheStoresOwnWalAfterACrashIsReplayed) {
  ScratchDir dir;
  playersStore(dir, true);
  // Checks the starting point: with an empty WAL the read of Diamond below would prove nothing
  // about replaying.
  ASSERT_GT(fs::file_size(dir.db().string() + "-wal"), 0u) << "the save is still in the WAL";
  LogCapture log;
  auto store = openOrFail(dir.path());
  EXPECT_EQ(store->getInt("Diamond"), 3);
  // The counterpart of the test above: the check for foreign companions must not suspect the
  // store's own WAL.
  EXPECT_EQ(log.count(log::Level::Warn), 0) << log.all();
}

// ---- quitting on a signal ------------------------------------------------------------------

TEST(ProgressStore, AQuitSignalOnlySetsTheFlagAndTheLoopSavesBeforeLeaving) {
  for (int sig : kQuitSignals) {
    SCOPED_TRACE(strsignal(sig));
    ScratchDir dir;
    // Each signal gets its own child, since the second raise ends the process and the handlers are
    // installed for the whole process.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      installQuitSignalHandlers();
      auto result = ProgressStore::open(dir.path());
      if (!result.store) _exit(10);
      result.store->setInt("Cash", 1234);
      raise(sig);  // the handler returns; the process goes on
      // The code tells which step went wrong: 10 for the open, 11 for a flag that does not hold
      // the signal, 12 for a failed save.
      int code = quitSignal() == sig ? 0 : 11;
      // flushAll() is not given the store, so it has to find the open one by itself.
      if (!ProgressStore::flushAll()) code = 12;
      if (code == 0) raise(sig);  // the second one ends the process at once
      // Code 13 is reached only if the second signal did not end the process.
      _exit(code == 0 ? 13 : code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    // The child must have died from the signal itself and not from an exit call, so its parent can
    // see why it ended. No destructor ran on that path, so the Cash read below was saved by
    // flushAll().
    EXPECT_EQ(WTERMSIG(status), sig);
    auto store = openOrFail(dir.path());
    EXPECT_EQ(store->getInt("Cash"), 1234);
  }
}

}  // namespace
}  // namespace hb
