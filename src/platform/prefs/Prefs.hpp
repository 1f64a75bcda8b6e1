#pragma once
// The persistent key-value settings store: 32-bit integers, floats and text under case-sensitive keys.
//
// File: one SQLite database (normally <data-dir>/settings.db) in WAL mode with the table
//   prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN ('int','float','text')),
//         value NOT NULL)
// Every set is its own committed transaction, synced (synchronous=FULL) before the set returns, so a
// write that returned true survives a kill or a power cut. Reads never touch the file: they come from
// an in-memory copy loaded by open(), which always holds the latest value of every key.
//
// Damage: a file the database reports as damaged (not a database, corrupt, failing quick_check, a prefs
// table of another shape) is moved aside to "<file>.corrupt-<n>" (with its -wal and -shm files), one
// error line is written and a fresh store is created in its place. If it cannot be moved aside, one more
// error line is written and the store keeps its values in memory only for the rest of the run. Nothing
// else ever moves a file aside.
//
// Every other fault (a full disk, an I/O error, no permission, the file locked by another program) keeps
// the file as it is: the game goes on from the in-memory copy, one error line says so, and the changes
// made since (the latest value of each changed key, removals included) wait in memory. While they wait a
// set only queues (it returns false at once and never touches the file); retryIfDue(), called once per
// frame, tries again at most once a second, and one successful transaction writes everything that
// waited, with an information line. An open that cannot use the file still reads what it can of it (a
// read-only look that needs no lock and no disk space) so the player keeps their progress meanwhile;
// when the file opens later, its values are loaded and the waiting changes are written over them.
//
// Frame cost: on the frame path (a set, a retry) SQLite waits at most kWriteWaitMs for a lock held by
// another program before the write counts as failed and waits for the next retry, so a locked store
// costs a frame a few milliseconds, not seconds. open() and close() run outside the frame loop and wait
// up to 2 s. A healthy set costs one synced commit. close() makes a last attempt at what still waits
// and says in one error line what could not be written; a store destroyed without close() drops it.
//
// The game's store is its world's (world.service<Prefs>()), which the program opens at start-up and
// closes at exit. Main thread only. Not copyable.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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

  // On the frame path: how long a write waits for a lock held by another program.
  static constexpr int kWriteWaitMs = 5;
  // How often retryIfDue() tries again while changes wait.
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  // Opens (creating when absent) the store file and replaces the in-memory copy with its content; an
  // open file is closed first. The folder must exist. True when the store is backed by a file
  // afterwards (possibly a fresh one after a damaged file was moved aside); false when it runs in
  // memory (from what could be read of the file), with an error line written; unless the file was
  // damaged and could not be moved aside, later retries keep trying to open it.
  bool open(const std::filesystem::path& file);
  // Makes a last attempt to write what waits, then closes the file. The in-memory copy stays
  // readable; later sets change only the copy.
  void close();
  bool isPersistent() const;

  // Changes not yet written to the file (0 when the store has no file: nothing is owed to one).
  std::size_t unsavedChanges() const;
  // Once per frame: when changes wait (or the file could not be opened) and the last attempt is at
  // least kRetryInterval old, tries again at frame cost.
  void retryIfDue();
  // Tries again now, at frame cost; true when nothing waits afterwards.
  bool retryNow();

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
  // Removes the key, under the same rules as a set.
  bool deleteKey(std::string_view key);

  // Every key with its type and value, ordered by key.
  std::vector<PrefEntry> entries() const;

 private:
  bool set(std::string_view key, PrefValue value);
  // Queues the change (nullopt removes the key) and writes it unless earlier changes wait.
  bool change(std::string_view key, std::optional<PrefValue> value);
  // Opens the file when it is not open, then writes every waiting change in one transaction.
  bool writeUnsaved(int waitMs);
  void fault(const std::string& reason);

  std::filesystem::path file_;  // the store file; empty when there is none to write to
  std::unique_ptr<PrefsDatabase> db_;
  std::map<std::string, PrefValue, std::less<>> values_;
  std::map<std::string, std::optional<PrefValue>, std::less<>> unsaved_;
  bool faulted_ = false;  // the last attempt failed: sets queue until a retry succeeds
  std::chrono::steady_clock::time_point nextRetry_;
};

}  // namespace platform
