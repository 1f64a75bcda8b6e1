/*
 * Checks the settings store against real SQLite files: typed reads and defaults, the table on
 * disk, damaged, locked and unopenable files, a full disk and a killed writer. Each test works in
 * a temporary directory of its own, drives Prefs, and in many cases then looks at the file through
 * RawDb, a separate connection, or reads its bytes. Captured log lines pin how often a fault is
 * reported. FaultVfs supplies the full disk and must be created before the connections that are to
 * feel it.
 */
#include "platform/prefs/Prefs.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FaultVfs.hpp"
#include "platform/core/Log.hpp"

namespace fs = std::filesystem;
using platform::PrefEntry;
using platform::Prefs;
using platform::PrefType;
using platform::PrefValue;

namespace {

// Direct access to a store file, bypassing Prefs, to check what really is on disk.
class RawDb {
 public:
  // Creates the file if it is missing, which the tests that build a store by hand rely on.
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // The fatal assertions of gtest return from the function, which a constructor does not
      // allow, so this records the failure and goes on.
      ADD_FAILURE() << "cannot open " << file;
    }
  }
  // sqlite3_close refuses while a statement is still open, so the methods finalize theirs before
  // they return. Closing also gives up the connection's locks.
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // A failure here ends only exec, not the test that called it.
  void exec(const char* sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }

  // The first column of every row, as text.
  std::vector<std::string> column(const char* sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      // SQL NULL comes back as a null pointer and is turned into an empty string, so the result
      // does not tell the two apart.
      rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(st);
    return rows;
  }

  // Every row of the prefs table as a value of its stored type.
  std::map<std::string, PrefValue> prefs() {
    std::map<std::string, PrefValue> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_);
      return rows;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      // A std::string must not be built from a null pointer; key and type are declared NOT NULL in
      // the stores read with this method.
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      if (type == "int") {
        // The alternative is picked by position (0 int, 1 float, 2 text) rather than left to
        // conversion from the argument's type.
        rows.emplace(key, PrefValue(std::in_place_index<0>, sqlite3_column_int(st, 2)));
      } else if (type == "float") {
        // SQLite keeps reals as 8-byte doubles; a float widened to double and narrowed again is
        // unchanged, so exact comparison works.
        rows.emplace(key,
                     PrefValue(std::in_place_index<1>, static_cast<float>(sqlite3_column_double(st, 2))));
      } else {
        rows.emplace(key, PrefValue(std::in_place_index<2>,
                                    reinterpret_cast<const char*>(sqlite3_column_text(st, 2))));
      }
    }
    sqlite3_finalize(st);
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Gives each test an empty directory and a path for a store inside it; the file does not exist
// until the test or Prefs creates it.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pg-prefs-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in the buffer, so pattern must be
    // modifiable and is read only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "settings.db";
  }
  // Runs after the locals of the test body are destroyed, so their connections are closed before
  // the files vanish.
  void TearDown() override { fs::remove_all(dir_); }

  static void writeBytes(const fs::path& path, std::string_view bytes) {
    // The temporary stream is flushed and closed at the end of this statement, so the caller finds
    // the bytes in the file.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(PrefsTest, ReadsGiveDefaultsForAbsentKeysAndForOtherTypes) {
  Prefs store;
  platform::log::Capture cap;
  ASSERT_TRUE(store.open(file_));
  EXPECT_EQ(cap.countErrors(), 0);

  EXPECT_EQ(store.getInt("absent"), 0);
  EXPECT_EQ(store.getInt("absent", 7), 7);
  EXPECT_EQ(store.getFloat("absent", 1.5f), 1.5f);
  EXPECT_EQ(store.getString("absent", "dflt"), "dflt");
  EXPECT_FALSE(store.hasKey("absent"));

  EXPECT_TRUE(store.setInt("level", -42));
  EXPECT_TRUE(store.setFloat("volume", 0.1f));
  // The two bytes outside ASCII form one UTF-8 character and must come back unchanged.
  EXPECT_TRUE(store.setString("GameId", "id-\xC3\xA9"));
  EXPECT_EQ(store.getInt("level"), -42);
  // Exact equality is intended: storing and reading back should not round the value.
  EXPECT_EQ(store.getFloat("volume"), 0.1f);
  EXPECT_EQ(store.getString("GameId"), "id-\xC3\xA9");

  // A key stored as one type reads as the default through the others.
  EXPECT_EQ(store.getFloat("level", 9.0f), 9.0f);
  EXPECT_EQ(store.getString("level", "d"), "d");
  EXPECT_EQ(store.getInt("volume", 3), 3);
  EXPECT_EQ(store.getInt("GameId", 4), 4);
  EXPECT_TRUE(store.hasKey("level"));
  EXPECT_FALSE(store.hasKey("Level"));  // keys are case-sensitive

  // Writing another type replaces the key's type.
  EXPECT_TRUE(store.setString("level", "now text"));
  EXPECT_EQ(store.getInt("level", 5), 5);
  EXPECT_EQ(store.getString("level"), "now text");
}

TEST_F(PrefsTest, ValuesSurviveCloseAndReopenWithTheirTypes) {
  {
    Prefs store;
    ASSERT_TRUE(store.open(file_));
    store.setInt("max", std::numeric_limits<int>::max());
    store.setInt("min", std::numeric_limits<int>::min());
    store.setFloat("third", 1.0f / 3.0f);
    // The smallest positive float, which a detour through rounded decimal text could turn into
    // zero.
    store.setFloat("tiny", std::numeric_limits<float>::denorm_min());
    store.setString("empty", "");
    // The single quote would end the literal early if the value were pasted into the SQL text
    // instead of being bound.
    store.setString("quote", "it's \"x\"; DROP TABLE prefs; --");
    store.setInt("overwritten", 1);
    store.setInt("overwritten", 2);
    store.close();
    EXPECT_FALSE(store.isPersistent());
    EXPECT_EQ(store.getInt("overwritten"), 2);  // the copy stays readable
  }
  Prefs store;
  ASSERT_TRUE(store.open(file_));
  EXPECT_EQ(store.getInt("max"), std::numeric_limits<int>::max());
  EXPECT_EQ(store.getInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store.getFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(store.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(store.hasKey("empty"));
  // A stored empty string counts as present, so the default "d" must not appear.
  EXPECT_EQ(store.getString("empty", "d"), "");
  EXPECT_EQ(store.getString("quote"), "it's \"x\"; DROP TABLE prefs; --");
  EXPECT_EQ(store.getInt("overwritten"), 2);

  const std::vector<PrefEntry> entries = store.entries();
  std::vector<std::string> dump;
  for (const PrefEntry& e : entries) {
    dump.push_back(e.key + " " + std::string(platform::prefTypeName(e.type())) + " " + e.valueText());
  }
  // Entries are expected sorted by key, not in the order they were set, and floats in short text
  // that still names the same float, such as 0.33333334 for 1/3.
  EXPECT_EQ(dump,
            (std::vector<std::string>{"empty text ", "max int 2147483647", "min int -2147483648",
                                      "overwritten int 2", "quote text it's \"x\"; DROP TABLE prefs; --",
                                      "third float 0.33333334", "tiny float 1e-45"}));
}

TEST_F(PrefsTest, FileHasTheDocumentedTableAndJournal) {
  Prefs store;
  ASSERT_TRUE(store.open(file_));
  ASSERT_TRUE(store.setInt("a", 1));
  // The store is still open, so the new row may be only in the write-ahead log; a second
  // connection reads it from there too.
  RawDb raw(file_);
  EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  // sqlite_master keeps the text of the statement, so even a change of spacing in the store's
  // schema fails here.
  EXPECT_EQ(
      raw.column("SELECT sql FROM sqlite_master WHERE type = 'table'"),
      std::vector<std::string>{"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
                               "(type IN ('int','float','text')), value NOT NULL)"});
  // typeof gives the storage class SQLite really used, independently of the label in the type
  // column.
  EXPECT_EQ(raw.column("SELECT type || ':' || typeof(value) || ':' || value FROM prefs WHERE key = 'a'"),
            std::vector<std::string>{"int:integer:1"});
}

TEST_F(PrefsTest, RowsOfTheWrongStorageTypeAreSkippedWithALogLine) {
  {
    RawDb raw(file_);
    raw.exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
        "(type IN ('int','float','text')), value NOT NULL)");
    // The value column has no declared type, so SQLite stores each value as given, whatever the
    // label says. Of the five rows, good and floatint load; the other three give one error each,
    // 9999999999 because it exceeds the int maximum of 2147483647.
    raw.exec(
        "INSERT INTO prefs VALUES ('good', 'int', 3), ('textint', 'int', 'three'), "
        "('huge', 'int', 9999999999), ('floatint', 'float', 2), ('numtext', 'text', 5)");
  }
  Prefs store;
  platform::log::Capture cap;
  ASSERT_TRUE(store.open(file_));
  EXPECT_EQ(store.getInt("good"), 3);
  // An integer under the float label is accepted and converted, so the stored 2 reads as 2.0.
  EXPECT_EQ(store.getFloat("floatint"), 2.0f);
  EXPECT_FALSE(store.hasKey("textint"));
  EXPECT_FALSE(store.hasKey("huge"));
  EXPECT_FALSE(store.hasKey("numtext"));
  EXPECT_EQ(cap.countErrors(), 3);
  EXPECT_EQ(cap.count("Settings store: ignored key \"huge\": its value is not of type int"), 1);
}

TEST_F(PrefsTest, DamagedFilesAreMovedAsideAndAFreshStoreStarts) {
  const auto garbage = [](const fs::path& f) { writeBytes(f, "this is not a database, just some bytes\n"); };
  // A sound database whose prefs table has the wrong columns; it must be moved aside, not altered
  // or read.
  const auto wrongTable = [](const fs::path& f) {
    RawDb raw(f);
    raw.exec("CREATE TABLE prefs(k TEXT, v)");
    raw.exec("INSERT INTO prefs VALUES ('currentLevel', 5)");
  };
  const auto missingNotNull = [](const fs::path& f) {
    RawDb raw(f);
    raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
  };
  // The column names fit, but a view is not a table and could not take the store's writes.
  const auto viewNamedPrefs = [](const fs::path& f) {
    RawDb raw(f);
    raw.exec("CREATE VIEW prefs AS SELECT 'a' AS key, 'int' AS type, 1 AS value");
  };
  const auto brokenPages = [](const fs::path& f) {
    {
      RawDb raw(f);
      // Fixes the page size so that the offsets below fall on page boundaries; it must come before
      // the first table, while the database is still empty.
      raw.exec("PRAGMA page_size = 4096");
      raw.exec(
          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
          "(type IN ('int','float','text')), value NOT NULL)");
      // 500 values of 100 characters take over 50000 bytes, at least 13 pages, so the overwritten
      // ones lie well inside the file.
      raw.exec(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
          "INSERT INTO prefs SELECT 'key' || i, 'text', printf('%.100c', 'x') FROM n");
    }
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    // Page 1, with the file header and the schema, ends at byte 4096 and stays intact; the 8192
    // bytes cover pages 2 and 3.
    io.seekp(4096);
    io << std::string(8192, '\xAB');
  };
  // Readable, but quick_check finds the header's free-page count wrong.
  const auto badFreelist = [](const fs::path& f) {
    {
      RawDb raw(f);
      raw.exec(
          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
          "(type IN ('int','float','text')), value NOT NULL)");
      raw.exec("INSERT INTO prefs VALUES ('currentLevel', 'int', 5)");
    }
    std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
    // The count is a big-endian 32-bit number at offset 36; set to 5, it contradicts a file that
    // has no free pages.
    io.seekp(36);
    // The explicit length keeps the zero bytes, the first of which would otherwise end the string.
    io << std::string("\0\0\0\5", 4);
  };
  const struct {
    const char* name;
    std::function<void(const fs::path&)> make;
  } cases[] = {{"garbage bytes", garbage},           {"bad free-page count", badFreelist},
               {"wrong table", wrongTable},          {"missing NOT NULL", missingNotNull},
               {"view named prefs", viewNamedPrefs}, {"broken pages", brokenPages}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty directory for each case makes the moved copy number 1 every time.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.make(file_);
    // The += works on a temporary copy of the path and adds no separator, giving settings.db-wal.
    // It is written after make, whose own connection could otherwise pick up or remove the log.
    writeBytes(fs::path(file_) += "-wal", "stale log");
    // Read before open, so that the moved copy can be compared byte for byte with what was there.
    const std::string original = [&] {
      std::ifstream in(file_, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    }();

    Prefs store;
    platform::log::Capture cap;
    EXPECT_TRUE(store.open(file_));
    EXPECT_EQ(cap.countErrors(), 1);
    EXPECT_TRUE(cap.contains("moved aside to " + (fs::path(file_) += ".corrupt-1").string()));
    EXPECT_TRUE(store.isPersistent());
    EXPECT_TRUE(store.entries().empty());
    EXPECT_TRUE(store.setInt("currentLevel", 3));
    store.close();

    std::ifstream aside(fs::path(file_) += ".corrupt-1", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), original);
    // The old log has to move along with its database; left in place, it would lie beside the
    // fresh store under the name of that store's log.
    EXPECT_TRUE(fs::exists(fs::path(file_) += ".corrupt-1-wal"));

    // A second open shows that the fresh store really reached the disk and is not itself taken for
    // damaged.
    Prefs again;
    EXPECT_TRUE(again.open(file_));
    EXPECT_EQ(again.getInt("currentLevel"), 3);
  }
}

TEST_F(PrefsTest, MovingAsideNeverOverwritesAnEarlierCopy) {
  for (int n = 1; n <= 3; ++n) {
    // Truncates the fresh store left by the round before, so each open finds damage again and must
    // choose the next free number: 1, 2, then 3.
    writeBytes(file_, "garbage " + std::to_string(n));
    Prefs store;
    ASSERT_TRUE(store.open(file_));
  }
  for (int n = 1; n <= 3; ++n) {
    std::ifstream in(fs::path(file_) += ".corrupt-" + std::to_string(n));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "garbage " + std::to_string(n));
  }
}

TEST_F(PrefsTest, UnopenableFileLeavesAWorkingInMemoryStore) {
  Prefs store;
  platform::log::Capture cap;
  // SQLite creates a missing file but not a missing folder, so this open cannot succeed.
  EXPECT_FALSE(store.open(dir_ / "no-such-folder" / "settings.db"));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(cap.contains("kept in memory only"));
  EXPECT_FALSE(store.isPersistent());

  EXPECT_FALSE(store.setInt("tokenBalance", 10));  // not committed anywhere
  EXPECT_EQ(store.getInt("tokenBalance"), 10);
  EXPECT_EQ(cap.countErrors(), 1);  // memory-only writes are expected, not errors
}

TEST_F(PrefsTest, StoreHeldByAnotherProgramIsNotMovedAsideAndOpensOnceReleased) {
  {
    Prefs store;
    ASSERT_TRUE(store.open(file_));
    ASSERT_TRUE(store.setInt("currentLevel", 12));
    ASSERT_TRUE(store.setInt("tokenBalance", 7));
  }
  auto holder = std::make_unique<RawDb>(file_);
  // Set before the first access to the file, so the connection holds the file lock itself and
  // others cannot even read in the normal way.
  holder->exec("PRAGMA locking_mode = EXCLUSIVE");
  holder->exec("BEGIN EXCLUSIVE");

  Prefs store;
  platform::log::Capture cap;
  EXPECT_FALSE(store.open(file_));
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(cap.contains("kept in memory only"));
  EXPECT_FALSE(cap.contains("moved aside"));
  EXPECT_FALSE(fs::exists(fs::path(file_) += ".corrupt-1"));
  // The progress is read without the lock, so the player keeps it meanwhile.
  EXPECT_EQ(store.getInt("currentLevel"), 12);
  EXPECT_FALSE(store.setInt("tokenBalance", 6));
  EXPECT_FALSE(store.retryNow());
  // One fault is logged once: neither the refused write nor the failed retry adds an error.
  EXPECT_EQ(cap.countErrors(), 1);

  holder->exec("COMMIT");
  holder.reset();  // an exclusive holder keeps its lock until it closes
  EXPECT_TRUE(store.retryNow());
  EXPECT_TRUE(store.isPersistent());
  EXPECT_EQ(store.unsavedChanges(), 0u);
  store.close();
  RawDb raw(file_);
  // The 6 set during the lock has replaced the 7 on disk, while currentLevel, only read meanwhile,
  // is still 12.
  EXPECT_EQ(raw.prefs(),
            (std::map<std::string, PrefValue>{{"currentLevel", PrefValue(std::in_place_index<0>, 12)},
                                              {"tokenBalance", PrefValue(std::in_place_index<0>, 6)}}));
}

// A write while another connection holds the write lock costs the frame a few milliseconds, not the
// seconds a long busy wait would; the value lands with the first retry after the lock is gone.
TEST_F(PrefsTest, WriteUnderAHeldLockQueuesAndLandsOnceReleased) {
  Prefs store;
  ASSERT_TRUE(store.open(file_));
  ASSERT_TRUE(store.setInt("a", 1));
  RawDb holder(file_);
  // IMMEDIATE takes the write lock at once, before any row is changed, but leaves readers alone;
  // the store is open already, so only its writes are held up.
  holder.exec("BEGIN IMMEDIATE");
  holder.exec("INSERT INTO prefs VALUES ('other', 'int', 9)");

  platform::log::Capture cap;
  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(store.setInt("currentLevel", 5));
  EXPECT_FALSE(store.setString("GameId", "g"));
  const auto took = std::chrono::steady_clock::now() - before;
  // Generous for a loaded machine: far above the few milliseconds waited, far below a 2 s busy wait.
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_EQ(store.getInt("currentLevel"), 5);
  // The two waiting changes are currentLevel and GameId; the log line after the retry must name
  // the same number.
  EXPECT_EQ(store.unsavedChanges(), 2u);
  EXPECT_EQ(cap.countErrors(), 1);
  EXPECT_TRUE(cap.contains("kept in memory only until it can be written"));
  store.retryIfDue();  // not due yet: a retry comes at most once a second
  EXPECT_EQ(store.unsavedChanges(), 2u);

  holder.exec("COMMIT");
  EXPECT_TRUE(store.retryNow());
  EXPECT_EQ(cap.count("Settings store " + file_.string() + ": writable again, 2 waiting changes saved"), 1);
  EXPECT_TRUE(store.setInt("a", 2));  // back to writing at once
  // The temporary connection closes at the end of this statement; rows is a map of its own and
  // stays valid.
  const auto rows = RawDb(file_).prefs();
  EXPECT_EQ(rows.at("currentLevel"), PrefValue(std::in_place_index<0>, 5));
  EXPECT_EQ(rows.at("GameId"), PrefValue(std::in_place_index<2>, "g"));
  EXPECT_EQ(rows.at("other"), PrefValue(std::in_place_index<0>, 9));
  EXPECT_EQ(rows.at("a"), PrefValue(std::in_place_index<0>, 2));
}

// A full disk keeps the file where it is; every value written before the fault and every change made
// during it (the latest value of each key, removals too) is in the file once space returns, whether
// the space returns during the run (a retry) or only by the end (close).
TEST_F(PrefsTest, FullDiskNeverMovesTheFileAsideAndLosesNothing) {
  using Rows = std::map<std::string, PrefValue>;
  const PrefValue level58(std::in_place_index<0>, 58), tokens1(std::in_place_index<0>, 1),
      half(std::in_place_index<1>, 0.5f);
  for (const bool atStart : {true, false}) {
    for (const bool recoverByClose : {false, true}) {
      SCOPED_TRACE(std::string(atStart ? "full at start" : "full during the run") +
                   (recoverByClose ? ", space back by close" : ", space back during the run"));
      fs::remove_all(dir_);
      fs::create_directory(dir_);
      {
        Prefs earlier;
        ASSERT_TRUE(earlier.open(file_));
        earlier.setInt("currentLevel", 57);
        earlier.setInt("tokenBalance", 3);
        earlier.setString("GameId", "g");
      }
      // Built after the earlier store has closed and before the next one opens, because a
      // connection takes its layer at open. Declared ahead of store and raw, it is also destroyed
      // after them.
      FaultVfs vfs;
      {
        Prefs store;
        platform::log::Capture cap;
        if (atStart) vfs.setDiskFull(true);
        const bool opened = store.open(file_);
        // On a full disk open reports false, yet the saved values must have been loaded: the next
        // check still finds 57.
        EXPECT_EQ(opened, !atStart);
        EXPECT_EQ(store.getInt("currentLevel"), 57);  // the progress stays in play
        if (!atStart) {
          // Committed before the disk fills, so volume is expected in the file only in this
          // variant.
          EXPECT_TRUE(store.setFloat("volume", 0.5f));
          vfs.setDiskFull(true);
        }
        EXPECT_FALSE(store.setInt("currentLevel", 58));
        EXPECT_FALSE(store.setInt("tokenBalance", 2));
        EXPECT_FALSE(store.setInt("tokenBalance", 1));
        EXPECT_FALSE(store.deleteKey("GameId"));
        EXPECT_FALSE(store.retryNow());
        // Shows that the layer really refused something; without this the test could pass without
        // ever meeting a full disk.
        EXPECT_GT(vfs.refusedWrites(), 0);
        EXPECT_EQ(cap.countErrors(), 1);
        EXPECT_FALSE(cap.contains("moved aside"));
        EXPECT_EQ(store.getInt("tokenBalance"), 1);
        EXPECT_FALSE(store.hasKey("GameId"));

        vfs.setDiskFull(false);
        // In the other variant nothing retries once space is back, so close alone has to write the
        // waiting changes.
        if (!recoverByClose) {
          EXPECT_TRUE(store.retryNow());
          EXPECT_EQ(store.unsavedChanges(), 0u);
        }
        store.close();
        EXPECT_EQ(cap.countErrors(), 1);
      }
      EXPECT_FALSE(fs::exists(fs::path(file_) += ".corrupt-1"));
      RawDb raw(file_);
      EXPECT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
      // GameId is left out on purpose: its removal was made on the full disk and must have reached
      // the file too.
      Rows expected{{"currentLevel", level58}, {"tokenBalance", tokens1}};
      if (!atStart) expected.emplace("volume", half);
      EXPECT_EQ(raw.prefs(), expected);
    }
  }
}

// A child process writes keys in a loop and reports each one only after its set returned true; the
// parent kills it at random moments. Every reported key must be in the file afterwards, and the file
// must pass the integrity check.
TEST_F(PrefsTest, CommittedWritesSurviveAKill) {
  constexpr int kRounds = 200;
  // The fixed seed repeats the same waits in each run, though where a kill lands in the child's
  // work still depends on timing.
  std::mt19937 rng(20240611);
  // Grows across the rounds, so each check also covers keys from earlier rounds, which a later
  // kill must not have cost.
  std::map<std::string, PrefValue> reported;
  {
    // The store exists before the first child starts, so a child killed while still opening it
    // leaves a file with its table rather than an empty one.
    Prefs created;
    // The connection is closed again before the first fork, as SQLite connections must not be
    // carried into a child process.
    ASSERT_TRUE(created.open(file_));
  }

  for (int round = 0; round < kRounds; ++round) {
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(channel[0]);
      Prefs store;
      // _exit skips the cleanup of gtest and the streams inherited from the parent. The codes 2, 3
      // and 4 tell a failed open, commit and report apart in the message below.
      if (!store.open(file_)) ::_exit(2);
      for (std::int32_t i = 0;; ++i) {
        const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
        const bool committed = i % 3 == 0   ? store.setInt(key, i * 7)
                               : i % 3 == 1 ? store.setFloat(key, static_cast<float>(i) * 0.5f)
                                            : store.setString(key, "v" + std::to_string(i));
        if (!committed) ::_exit(3);
        // Four bytes are well under the size a pipe writes atomically, so the parent never sees
        // half a number. A kill between commit and report leaves an unreported key in the file,
        // which the check allows.
        if (::write(channel[1], &i, sizeof i) != sizeof i) ::_exit(4);
      }
    }
    ::close(channel[1]);
    // The kill comes only once the child has committed its first write, so that every round kills a
    // writer in mid-stream and checks keys, however slowly the machine commits (a loaded disk can take
    // longer than the whole random wait for one commit).
    std::int32_t first = -1;
    // The parent has closed its own write end, so if the child dies early this read returns 0
    // instead of blocking.
    ASSERT_EQ(::read(channel[0], &first, sizeof first), static_cast<ssize_t>(sizeof first))
        << "the child committed nothing, round " << round;
    // Waits 0 to 19999 microseconds, so the kills fall at different points of a commit.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped, its file locks and its end of the pipe are gone, which the steps
    // below depend on.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

    std::int32_t i = first;
    // Begins with the number already read, then drains what is left in the pipe; with no writer
    // remaining, the read after the last number returns 0 and ends the loop.
    for (bool more = true; more; more = ::read(channel[0], &i, sizeof i) == sizeof i) {
      const std::string key = "r" + std::to_string(round) + "-" + std::to_string(i);
      // Must mirror the child's choice of type and value: for i = 4, 4 % 3 is 1, so the key holds
      // the float 2.0.
      reported[key] = i % 3 == 0   ? PrefValue(std::in_place_index<0>, i * 7)
                      : i % 3 == 1 ? PrefValue(std::in_place_index<1>, static_cast<float>(i) * 0.5f)
                                   : PrefValue(std::in_place_index<2>, "v" + std::to_string(i));
    }
    ::close(channel[0]);

    // The first access after the kill makes SQLite recover the log the child left, so the checks
    // see what a restarted program would. The connection closes at the end of the round, before
    // the next fork.
    RawDb raw(file_);
    ASSERT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"}) << "round " << round;
    const std::map<std::string, PrefValue> stored = raw.prefs();
    for (const auto& [key, value] : reported) {
      const auto it = stored.find(key);
      ASSERT_NE(it, stored.end()) << key << " reported but lost, round " << round;
      ASSERT_EQ(it->second, value) << key;
    }
  }
}

}  // namespace
