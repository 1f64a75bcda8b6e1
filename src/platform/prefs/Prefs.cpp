#include "platform/prefs/Prefs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/core/Log.hpp"
#include "platform/files/Files.hpp"

namespace platform {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, "
    "type TEXT NOT NULL CHECK (type IN ('int','float','text')), value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// Outside the frame loop (open, close) a lock held by another running copy is waited for this long.
constexpr int kOutsideFrameWaitMs = 2000;

#ifdef __EMSCRIPTEN__
// The browser's file system has no shared memory for a write-ahead log's index: a rollback journal.
constexpr const char* kJournalMode = "PRAGMA journal_mode=DELETE";
#else
constexpr const char* kJournalMode = "PRAGMA journal_mode=WAL";
#endif

std::string columnText(sqlite3_stmt* statement, int column) {
  const auto* text = sqlite3_column_text(statement, column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text),
          static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// Owns one prepared statement.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(handle); }
};

// The result of one attempt to open a file.
enum class Outcome { Ok, Damaged, Unavailable };

struct Failure {
  Outcome outcome;
  std::string reason;
};

}  // namespace

struct PrefsDatabase {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  int waitMs = kOutsideFrameWaitMs;  // how long the busy handler waits for a lock
  std::chrono::steady_clock::time_point waitStart;

  PrefsDatabase() = default;
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;
  ~PrefsDatabase() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    sqlite3_close(handle);
  }
};

namespace {

// Only the database's own verdict on the file counts as damage. A full disk, an I/O error, a missing
// permission or a lock says nothing about the file, and moving a healthy store aside would lose it.
Failure failure(sqlite3* handle, int rc) {
  const int primary = rc & 0xFF;
  std::string reason = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
  const bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  return {damaged ? Outcome::Damaged : Outcome::Unavailable, std::move(reason)};
}

// SQLite's own busy handler sleeps in steps of up to 100 ms; this one checks every millisecond so that
// a frame's wait ends close to its budget.
int waitForLock(void* arg, int attempts) {
  auto* db = static_cast<PrefsDatabase*>(arg);
  const auto now = std::chrono::steady_clock::now();
  if (attempts == 0) db->waitStart = now;
  if (now - db->waitStart >= std::chrono::milliseconds(db->waitMs)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// Runs a statement without parameters and collects the first column of every row as text.
std::optional<std::vector<std::string>> query(sqlite3* handle, const char* sql, int& rc) {
  Statement statement;
  rc = sqlite3_prepare_v2(handle, sql, -1, &statement.handle, nullptr);
  if (rc != SQLITE_OK) return std::nullopt;
  std::vector<std::string> rows;
  while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) rows.push_back(columnText(statement.handle, 0));
  if (rc != SQLITE_DONE) return std::nullopt;
  rc = SQLITE_OK;
  return rows;
}

// True when the prefs table has exactly our three columns (name, declared type, NOT NULL, primary key).
bool hasExpectedShape(sqlite3* handle, int& rc) {
  Statement statement;
  rc = sqlite3_prepare_v2(handle, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')", -1,
                          &statement.handle, nullptr);
  if (rc != SQLITE_OK) return false;
  struct Column {
    std::string_view name, type;
    int pk;
  };
  constexpr Column kExpected[] = {{"key", "TEXT", 1}, {"type", "TEXT", 0}, {"value", "", 0}};
  std::size_t index = 0;
  bool matches = true;
  while ((rc = sqlite3_step(statement.handle)) == SQLITE_ROW) {
    if (index >= std::size(kExpected)) {
      matches = false;
      break;
    }
    const Column& want = kExpected[index++];
    matches = matches && columnText(statement.handle, 0) == want.name &&
              columnText(statement.handle, 1) == want.type && sqlite3_column_int(statement.handle, 2) == 1 &&
              sqlite3_column_int(statement.handle, 3) == want.pk;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  return matches && index == std::size(kExpected);
}

// One stored row as a value, or nullopt when its value does not fit its type.
std::optional<PrefValue> rowValue(sqlite3_stmt* statement, std::string_view type) {
  const int storage = sqlite3_column_type(statement, 2);
  if (type == "int" && storage == SQLITE_INTEGER) {
    const sqlite3_int64 v = sqlite3_column_int64(statement, 2);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return PrefValue(std::in_place_index<0>, static_cast<int>(v));
  }
  if (type == "float" && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
    return PrefValue(std::in_place_index<1>, static_cast<float>(sqlite3_column_double(statement, 2)));
  }
  if (type == "text" && storage == SQLITE_TEXT)
    return PrefValue(std::in_place_index<2>, columnText(statement, 2));
  return std::nullopt;
}

using Values = std::map<std::string, PrefValue, std::less<>>;

// Reads every row of the prefs table into `values`, skipping (with a line) rows that do not fit.
int loadRows(sqlite3* handle, Values& values) {
  Statement load;
  int rc = sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &load.handle, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(load.handle)) == SQLITE_ROW) {
    std::string key = columnText(load.handle, 0);
    const std::string type = columnText(load.handle, 1);
    if (auto value = rowValue(load.handle, type)) {
      values.insert_or_assign(std::move(key), std::move(*value));
    } else {
      log::error("Settings store: ignored key \"" + key + "\": its value is not of type " + type);
    }
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct Opened {
  std::unique_ptr<PrefsDatabase> db;
  Values values;
};

// Opens, checks and loads one file, waiting up to `waitMs` for a lock; on failure nothing stays open.
std::variant<Opened, Failure> openStore(const std::filesystem::path& file, int waitMs) {
  Opened opened{std::make_unique<PrefsDatabase>(), {}};
  sqlite3*& handle = opened.db->handle;
  int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failure(handle, rc);
  opened.db->waitMs = waitMs;
  sqlite3_busy_handler(handle, waitForLock, opened.db.get());
  // A damaged store is moved aside exactly as it was found: the checks come before anything is written,
  // and until they pass, closing must not fold a write-ahead log into the file or delete the log.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The first read: a file that is not a database fails here.
  const auto check = query(handle, "PRAGMA quick_check", rc);
  if (!check) return failure(handle, rc);
  if (check->size() != 1 || check->front() != "ok") {
    std::string report = check->empty() ? std::string("no answer") : check->front();
    std::ranges::replace(report, '\n', ' ');  // the log takes one line per message
    return Failure{Outcome::Damaged, "quick_check: " + report};
  }

  const auto kind = query(handle, "SELECT type FROM sqlite_master WHERE name = 'prefs'", rc);
  if (!kind) return failure(handle, rc);
  if (!kind->empty() && (kind->front() != "table" || !hasExpectedShape(handle, rc))) {
    if (rc != SQLITE_OK) return failure(handle, rc);
    return Failure{Outcome::Damaged, "the prefs table has another shape"};
  }
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (!query(handle, kJournalMode, rc)) return failure(handle, rc);
  if (!query(handle, "PRAGMA synchronous=FULL", rc)) return failure(handle, rc);
  if (kind->empty()) {
    rc = sqlite3_exec(handle, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(handle, rc);
  }

  rc = loadRows(handle, opened.values);
  if (rc != SQLITE_OK) return failure(handle, rc);

  rc = sqlite3_prepare_v3(handle, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &opened.db->upsert, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(handle, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &opened.db->remove, nullptr);
  if (rc != SQLITE_OK) return failure(handle, rc);
  return opened;
}

// What can be read of a file the store cannot open: an immutable, read-only look takes no lock and
// writes nothing (no -shm, no -wal), so it works on a full disk and beside a lock. It misses changes
// still in a write-ahead log left by a kill; the file itself is read properly once it opens.
Values readOnlyCopy(const std::filesystem::path& file) {
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  uri += "?immutable=1";
  Values values;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(uri.c_str(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
      loadRows(handle, values) != SQLITE_OK)
    values.clear();
  sqlite3_close(handle);
  return values;
}

// Renames the file and its -wal/-shm companions to "<file>.corrupt-<n>[-wal|-shm]" with the first free n.
// Returns the new name, or the reason it failed.
std::variant<std::filesystem::path, std::string> moveAside(const std::filesystem::path& file) {
  const auto exists = [](const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::symlink_status(p, ec).type() != std::filesystem::file_type::not_found;
  };
  const auto withSuffix = [](std::filesystem::path p, std::string_view suffix) { return p += suffix; };
  std::filesystem::path target;
  for (int n = 1;; ++n) {
    target = withSuffix(file, ".corrupt-" + std::to_string(n));
    if (!exists(target) && !exists(withSuffix(target, "-wal")) && !exists(withSuffix(target, "-shm"))) break;
  }
  std::error_code ec;
  std::filesystem::rename(file, target, ec);
  if (ec) return ec.message();
  // A fresh store must not pick up the old write-ahead log.
  for (const std::string_view companion : {"-wal", "-shm"}) {
    const auto from = withSuffix(file, companion);
    if (!exists(from)) continue;
    std::filesystem::rename(from, withSuffix(target, companion), ec);
    if (ec) return "moved the file but not its " + std::string(companion) + " file: " + ec.message();
  }
  return target;
}

}  // namespace

std::string_view prefTypeName(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return "int";
    case PrefType::Float:
      return "float";
    case PrefType::Text:
      return "text";
  }
  return "text";
}

std::string PrefEntry::valueText() const {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  char buffer[32];
  const auto [end, ec] = std::holds_alternative<int>(value)
                             ? std::to_chars(buffer, buffer + sizeof buffer, std::get<int>(value))
                             : std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

Prefs::Prefs() = default;
Prefs::~Prefs() = default;

namespace {

// Opens the file; a damaged one is moved aside and a fresh store started in its place. `movedAside`
// tells whether that happened; `permanent` whether the failure leaves no file to ever write to.
std::variant<Opened, Failure> openOrReplace(const std::filesystem::path& file, int waitMs, bool& movedAside,
                                            bool& permanent) {
  movedAside = permanent = false;
  auto attempt = openStore(file, waitMs);
  auto* failed = std::get_if<Failure>(&attempt);
  if (failed == nullptr || failed->outcome != Outcome::Damaged) return attempt;
  const auto aside = moveAside(file);
  if (const auto* target = std::get_if<std::filesystem::path>(&aside)) {
    log::error("Settings store " + file.string() + " is unusable (" + failed->reason + "): moved aside to " +
               target->string() + ", starting a fresh one");
    movedAside = true;
    return openStore(file, waitMs);
  }
  log::error("Settings store " + file.string() + " is unusable (" + failed->reason +
             ") and could not be moved aside: " + std::get<std::string>(aside));
  permanent = true;
  return attempt;
}

}  // namespace

bool Prefs::open(const std::filesystem::path& file) {
  close();
  bool movedAside = false, permanent = false;
  auto attempt = openOrReplace(file, kOutsideFrameWaitMs, movedAside, permanent);
  if (auto* opened = std::get_if<Opened>(&attempt)) {
    file_ = file;
    db_ = std::move(opened->db);
    db_->waitMs = kWriteWaitMs;
    values_ = std::move(opened->values);
    return true;
  }
  const std::string& reason = std::get<Failure>(attempt).reason;
  if (permanent) {
    log::error("Settings store " + file.string() + " not opened (" + reason +
               "): settings are kept in memory only");
    values_.clear();
    return false;
  }
  // The file stays as it is; the game plays on from what can be read of it and keeps trying to open it.
  file_ = file;
  values_ = movedAside ? Values{} : readOnlyCopy(file);
  faulted_ = true;
  nextRetry_ = std::chrono::steady_clock::now() + kRetryInterval;
  log::error("Settings store " + file.string() + " not opened (" + reason +
             "): settings are kept in memory only until it can be written (" +
             std::to_string(values_.size()) + " values read from it); retrying");
  return false;
}

void Prefs::close() {
  // The last chance for what waits: outside the frame loop a lock may be waited for.
  if (!unsaved_.empty() && !writeUnsaved(kOutsideFrameWaitMs))
    log::error("Settings store " + file_.string() + ": " + std::to_string(unsaved_.size()) +
               " changes could not be saved");
  db_.reset();
  file_.clear();
  unsaved_.clear();
  faulted_ = false;
}

bool Prefs::isPersistent() const {
  return db_ != nullptr;
}

int Prefs::getInt(std::string_view key, int def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v != nullptr ? *v : def;
}

float Prefs::getFloat(std::string_view key, float def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : def;
}

std::string Prefs::getString(std::string_view key, std::string def) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v != nullptr ? *v : def;
}

bool Prefs::hasKey(std::string_view key) const {
  return values_.contains(key);
}

std::vector<PrefEntry> Prefs::entries() const {
  std::vector<PrefEntry> all;
  all.reserve(values_.size());
  for (const auto& [key, value] : values_) all.push_back({key, value});
  return all;
}

bool Prefs::setInt(std::string_view key, int value) {
  return set(key, PrefValue(std::in_place_index<0>, value));
}
bool Prefs::setFloat(std::string_view key, float value) {
  return set(key, PrefValue(std::in_place_index<1>, value));
}
bool Prefs::setString(std::string_view key, std::string_view value) {
  return set(key, PrefValue(std::in_place_index<2>, std::string(value)));
}

bool Prefs::deleteKey(std::string_view key) {
  if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
  return change(key, std::nullopt);
}

bool Prefs::set(std::string_view key, PrefValue value) {
  values_.insert_or_assign(std::string(key), value);
  return change(key, std::move(value));
}

bool Prefs::change(std::string_view key, std::optional<PrefValue> value) {
  if (file_.empty()) return false;  // no file: the copy is all there is
  if (const auto it = unsaved_.find(key); it != unsaved_.end())
    it->second = std::move(value);
  else
    unsaved_.emplace(std::string(key), std::move(value));
  // While earlier changes wait, a set must not cost the frame another attempt: the retry writes it.
  if (faulted_) return false;
  return writeUnsaved(kWriteWaitMs);
}

std::size_t Prefs::unsavedChanges() const {
  return unsaved_.size();
}

void Prefs::retryIfDue() {
  if (!faulted_ || std::chrono::steady_clock::now() < nextRetry_) return;
  retryNow();
}

bool Prefs::retryNow() {
  if (file_.empty()) return true;
  if (!faulted_ && unsaved_.empty()) return true;
  return writeUnsaved(kWriteWaitMs);
}

void Prefs::fault(const std::string& reason) {
  if (!faulted_)
    log::error("Settings store " + file_.string() + ": changes not saved (" + reason +
               "): settings are kept in memory only until it can be written; retrying");
  faulted_ = true;
  nextRetry_ = std::chrono::steady_clock::now() + kRetryInterval;
}

bool Prefs::writeUnsaved(int waitMs) {
  if (!db_) {
    bool movedAside = false, permanent = false;
    auto attempt = openOrReplace(file_, waitMs, movedAside, permanent);
    if (auto* failed = std::get_if<Failure>(&attempt)) {
      if (permanent) {
        // A damaged file that cannot be moved: nothing will ever be written there.
        log::error("Settings store " + file_.string() + ": settings are kept in memory only");
        file_.clear();
        unsaved_.clear();
        faulted_ = false;
        return false;
      }
      fault(failed->reason);
      return false;
    }
    auto& opened = std::get<Opened>(attempt);
    db_ = std::move(opened.db);
    if (movedAside) {
      // The fresh file holds nothing: everything the game knows is owed to it.
      for (const auto& [key, value] : values_) unsaved_.insert_or_assign(key, value);
    } else {
      // The file's values, with the changes made meanwhile over them.
      Values merged = std::move(opened.values);
      for (const auto& [key, value] : unsaved_) {
        if (value)
          merged.insert_or_assign(key, *value);
        else
          merged.erase(key);
      }
      values_ = std::move(merged);
    }
  }
  db_->waitMs = waitMs;
  sqlite3* handle = db_->handle;
  int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (auto it = unsaved_.begin(); rc == SQLITE_OK && it != unsaved_.end(); ++it) {
    const std::string& key = it->first;
    sqlite3_stmt* statement = it->second ? db_->upsert : db_->remove;
    sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto& value = it->second) {
      const std::string_view typeName = prefTypeName(static_cast<PrefType>(value->index()));
      sqlite3_bind_text(statement, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
      if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_int(statement, 3, *i);
      } else if (const float* f = std::get_if<float>(&*value)) {
        sqlite3_bind_double(statement, 3, static_cast<double>(*f));
      } else {
        const std::string& text = std::get<std::string>(*value);
        sqlite3_bind_text(statement, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
    }
    rc = sqlite3_step(statement);
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string reason = sqlite3_errmsg(handle);
    // Some errors end the transaction themselves; otherwise it is undone, and every change still waits.
    if (sqlite3_get_autocommit(handle) == 0) sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    fault(reason);
    return false;
  }
  files::persistWrites();  // the committed write, out to the browser's storage (web)
  if (faulted_)
    log::info("Settings store " + file_.string() + ": writable again, " + std::to_string(unsaved_.size()) +
              " waiting changes saved");
  unsaved_.clear();
  faulted_ = false;
  return true;
}

}  // namespace platform
