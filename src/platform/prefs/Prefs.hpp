#pragma once
// The persistent key-value settings store: 32-bit integers, floats and text under case-sensitive keys.
//
// File: one SQLite database (normally <data-dir>/settings.db) in WAL mode with the table
//   prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN ('int','float','text')),
//         value NOT NULL)
// Every set is its own committed transaction, synced (synchronous=FULL) before the set returns, so a
// write that returned true survives a kill or a power cut. Reads never touch the file: they come from
// an in-memory copy loaded by open().
//
// Failure handling: a file that cannot be opened or is damaged (not a database, failing quick_check,
// a prefs table of another shape) is moved aside to "<file>.corrupt-<n>" (with its -wal and -shm files),
// one error line is written and a fresh store is created in its place. If that fails as well, one more
// error line is written and the store keeps its values in memory only for the rest of the run. A file
// that is merely busy (held by another running copy of the game) is never moved aside: the store then
// runs in memory only. Rows whose value does not match their type are skipped at load with a log line.
//
// Main thread only. Not copyable.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct PrefsDatabase;  // the open SQLite file, private to Prefs.cpp

enum class PrefType { Int, Float, Text };

// "int", "float" or "text": the names stored in the type column.
std::string_view prefTypeName(PrefType type);

using PrefValue = std::variant<int, float, std::string>;  // index order matches PrefType

struct PrefEntry {
  std::string key;
  PrefValue value;

  PrefType type() const { return static_cast<PrefType>(value.index()); }
  // The value as printed by --dump: decimal integer, shortest round-trip float, or the text itself.
  std::string valueText() const;
};

class Prefs {
 public:
  Prefs();  // empty, in memory only
  ~Prefs();
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  // Opens (creating when absent) the store file and replaces the in-memory copy with its content; an
  // open file is closed first. The folder must exist. True when the store is backed by a file
  // afterwards (possibly a fresh one after a damaged file was moved aside); false when it runs in
  // memory only, with an error line written.
  bool open(const std::filesystem::path& file);
  // Closes the file. The in-memory copy stays readable; later sets change only the copy.
  void close();
  bool isPersistent() const;

  // The stored value, or `def` when the key is absent or holds another type.
  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0.0f) const;
  std::string getString(std::string_view key, std::string def = "") const;
  bool hasKey(std::string_view key) const;

  // Stores the value (replacing any value of any type under the key) in the copy at once, and in the
  // file as one committed transaction. True when committed to the file; false (with an error line
  // when a file is open) when the value lives in memory only. A NaN float cannot be stored in the file.
  bool setInt(std::string_view key, int value);
  bool setFloat(std::string_view key, float value);
  bool setString(std::string_view key, std::string_view value);

  // Every key with its type and value, ordered by key.
  std::vector<PrefEntry> entries() const;

  // The one store the game shares (like a static settings class): in memory until the program opens
  // its file. Lives until the process ends.
  static Prefs& shared();

 private:
  bool set(std::string_view key, PrefValue value);

  std::unique_ptr<PrefsDatabase> db_;
  std::map<std::string, PrefValue, std::less<>> values_;
};

// Short form for game scripts: platform::prefs().getInt("currentLevel").
inline Prefs& prefs() {
  return Prefs::shared();
}

}  // namespace platform
