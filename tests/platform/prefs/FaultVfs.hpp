#pragma once
// A fault-injecting SQLite file layer for tests: while alive it is SQLite's default file layer, passing
// every call through to the one it replaced, except that while the disk is "full" every write and
// every growth of a shared-memory index fails as a full disk makes them fail (SQLITE_FULL, and
// SQLITE_IOERR_SHMSIZE for the index). Reads, locks and truncation keep working, as they do on a full
// disk. One at a time; main thread only (SQLite calls it from the thread that uses the connection).
#include <atomic>

struct sqlite3_vfs;

class FaultVfs {
 public:
  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  void setDiskFull(bool full) { diskFull_ = full; }
  // Writes refused since the layer was installed.
  int refusedWrites() const { return refused_; }

  static FaultVfs* current();
  bool diskFull() const { return diskFull_; }
  void countRefusal() { ++refused_; }
  sqlite3_vfs* real() const { return real_; }

 private:
  sqlite3_vfs* real_ = nullptr;
  std::atomic<bool> diskFull_{false};
  std::atomic<int> refused_{0};
};
