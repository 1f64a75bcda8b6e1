#include "platform/prefs/Prefs.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>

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

// A file held by another running copy is busy, not damaged: waiting a little is better than moving a
// healthy store aside.
constexpr int kBusyTimeoutMs = 2000;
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

  PrefsDatabase() = default;
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;
  ~PrefsDatabase() {
    sqlite3_finalize(upsert);
    sqlite3_close(handle);
  }
};

namespace {

Failure failure(sqlite3* handle, int rc, const std::filesystem::path& file) {
  const int primary = rc & 0xFF;
  std::string reason = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return {Outcome::Unavailable, std::move(reason)};
  // Whatever is in the way at the path is not a usable store; nothing there means the folder is at fault.
  std::error_code ec;
  const bool present =
      std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found;
  return {present ? Outcome::Damaged : Outcome::Unavailable, std::move(reason)};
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

struct Opened {
  std::unique_ptr<PrefsDatabase> db;
  std::map<std::string, PrefValue, std::less<>> values;
};

// Opens, checks and loads one file; on failure nothing stays open.
std::variant<Opened, Failure> openStore(const std::filesystem::path& file) {
  Opened opened{std::make_unique<PrefsDatabase>(), {}};
  sqlite3*& handle = opened.db->handle;
  int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return failure(handle, rc, file);
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  // A damaged store is moved aside exactly as it was found: the checks come before anything is written,
  // and until they pass, closing must not fold a write-ahead log into the file or delete the log.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // The first read: a file that is not a database fails here.
  const auto check = query(handle, "PRAGMA quick_check", rc);
  if (!check) return failure(handle, rc, file);
  if (check->size() != 1 || check->front() != "ok") {
    std::string report = check->empty() ? std::string("no answer") : check->front();
    std::ranges::replace(report, '\n', ' ');  // the log takes one line per message
    return Failure{Outcome::Damaged, "quick_check: " + report};
  }

  const auto kind = query(handle, "SELECT type FROM sqlite_master WHERE name = 'prefs'", rc);
  if (!kind) return failure(handle, rc, file);
  if (!kind->empty() && (kind->front() != "table" || !hasExpectedShape(handle, rc))) {
    if (rc != SQLITE_OK) return failure(handle, rc, file);
    return Failure{Outcome::Damaged, "the prefs table has another shape"};
  }
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (!query(handle, kJournalMode, rc)) return failure(handle, rc, file);
  if (!query(handle, "PRAGMA synchronous=FULL", rc)) return failure(handle, rc, file);
  if (kind->empty()) {
    rc = sqlite3_exec(handle, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failure(handle, rc, file);
  }

  Statement load;
  rc = sqlite3_prepare_v2(handle, "SELECT key, type, value FROM prefs", -1, &load.handle, nullptr);
  if (rc != SQLITE_OK) return failure(handle, rc, file);
  while ((rc = sqlite3_step(load.handle)) == SQLITE_ROW) {
    std::string key = columnText(load.handle, 0);
    const std::string type = columnText(load.handle, 1);
    if (auto value = rowValue(load.handle, type)) {
      opened.values.insert_or_assign(std::move(key), std::move(*value));
    } else {
      log::error("Settings store: ignored key \"" + key + "\": its value is not of type " + type);
    }
  }
  if (rc != SQLITE_DONE) return failure(handle, rc, file);

  rc = sqlite3_prepare_v3(handle, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &opened.db->upsert, nullptr);
  if (rc != SQLITE_OK) return failure(handle, rc, file);
  return opened;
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

bool Prefs::open(const std::filesystem::path& file) {
  close();
  auto attempt = openStore(file);
  if (auto* failed = std::get_if<Failure>(&attempt);
      failed != nullptr && failed->outcome == Outcome::Damaged) {
    const auto aside = moveAside(file);
    if (const auto* target = std::get_if<std::filesystem::path>(&aside)) {
      log::error("Settings store " + file.string() + " is unusable (" + failed->reason +
                 "): moved aside to " + target->string() + ", starting a fresh one");
      attempt = openStore(file);
    } else {
      log::error("Settings store " + file.string() + " is unusable (" + failed->reason +
                 ") and could not be moved aside: " + std::get<std::string>(aside));
    }
  }
  if (auto* opened = std::get_if<Opened>(&attempt)) {
    db_ = std::move(opened->db);
    values_ = std::move(opened->values);
    return true;
  }
  log::error("Settings store " + file.string() + " not opened (" + std::get<Failure>(attempt).reason +
             "): settings are kept in memory only");
  values_.clear();
  return false;
}

void Prefs::close() {
  db_.reset();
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

bool Prefs::set(std::string_view key, PrefValue value) {
  const auto type = static_cast<PrefType>(value.index());
  const auto it = values_.insert_or_assign(std::string(key), std::move(value)).first;
  if (!db_) return false;

  sqlite3_stmt* upsert = db_->upsert;
  const std::string_view typeName = prefTypeName(type);
  sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(upsert, 2, typeName.data(), static_cast<int>(typeName.size()), SQLITE_STATIC);
  const PrefValue& stored = it->second;
  switch (type) {
    case PrefType::Int:
      sqlite3_bind_int(upsert, 3, std::get<int>(stored));
      break;
    case PrefType::Float:
      sqlite3_bind_double(upsert, 3, static_cast<double>(std::get<float>(stored)));
      break;
    case PrefType::Text: {
      const std::string& text = std::get<std::string>(stored);
      sqlite3_bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    }
  }
  // Outside an explicit transaction the single statement commits (and syncs) on its own.
  const int rc = sqlite3_step(upsert);
  sqlite3_reset(upsert);
  sqlite3_clear_bindings(upsert);
  if (rc != SQLITE_DONE) {
    log::error("Settings store: \"" + std::string(key) + "\" not saved: " + sqlite3_errmsg(db_->handle));
    return false;
  }
  files::persistWrites();  // the committed write, out to the browser's storage (web)
  return true;
}

Prefs& Prefs::shared() {
  static Prefs store;
  return store;
}

}  // namespace platform
