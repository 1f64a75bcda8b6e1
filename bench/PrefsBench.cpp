// What one settings write costs the frame: a healthy set (one synced commit), the first set while
// another connection holds the store's write lock (it waits Prefs::kWriteWaitMs, then queues), a set
// while changes already wait (it only queues), and the retry that finally writes them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace fs = std::filesystem;

namespace {

fs::path freshFolder() {
  std::string pattern = (fs::temp_directory_path() / "pg-prefs-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// Holds the store's write lock from a second connection while alive.
struct LockHolder {
  sqlite3* db = nullptr;
  explicit LockHolder(const fs::path& file) {
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES ('holder', 'int', 1)", nullptr, nullptr,
                 nullptr);
  }
  ~LockHolder() {
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
};

void BM_HealthySet(benchmark::State& state) {
  platform::log::setStderr(false);
  const fs::path dir = freshFolder();
  platform::Prefs store;
  store.open(dir / "settings.db");
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store.setInt("currentLevel", ++i));
  store.close();
  fs::remove_all(dir);
}
BENCHMARK(BM_HealthySet)->Unit(benchmark::kMillisecond);

void BM_FirstSetUnderAHeldLock(benchmark::State& state) {
  platform::log::setStderr(false);
  const fs::path dir = freshFolder();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir / "settings.db");
    {
      platform::Prefs store;
      store.open(dir / "settings.db");
      store.setInt("a", 1);
      LockHolder holder(dir / "settings.db");
      state.ResumeTiming();
      benchmark::DoNotOptimize(store.setInt("currentLevel", 5));
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FirstSetUnderAHeldLock)->Unit(benchmark::kMillisecond)->Iterations(20);

// A store whose change waits behind a lock held for the whole benchmark.
struct WaitingStore {
  fs::path dir = freshFolder();
  platform::Prefs store;
  std::unique_ptr<LockHolder> holder;
  WaitingStore() {
    store.open(dir / "settings.db");
    store.setInt("a", 1);
    holder = std::make_unique<LockHolder>(dir / "settings.db");
    store.setInt("a", 2);
  }
  ~WaitingStore() {
    holder.reset();
    store.close();
    fs::remove_all(dir);
  }
};

void BM_SetWhileChangesWait(benchmark::State& state) {
  platform::log::setStderr(false);
  WaitingStore waiting;
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(waiting.store.setInt("currentLevel", ++i));
}
BENCHMARK(BM_SetWhileChangesWait)->Unit(benchmark::kMicrosecond);

void BM_RetryUnderAHeldLock(benchmark::State& state) {
  platform::log::setStderr(false);
  WaitingStore waiting;
  for (auto _ : state) benchmark::DoNotOptimize(waiting.store.retryNow());
}
BENCHMARK(BM_RetryUnderAHeldLock)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
