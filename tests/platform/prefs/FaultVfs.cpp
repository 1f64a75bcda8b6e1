/*
 * Registers a SQLite VFS that stands between SQLite and the default layer found at construction,
 * forwarding calls and failing some writes on demand. Once the constructor has made it the
 * default, shimOpen places the real file behind a ShimFile and gives SQLite kShimMethods, so later
 * calls on that file arrive in the shims, which unwrap it with realOf. Only shimWrite and
 * shimShmMap ask refuse(), which reads the flag of the installed object. The callbacks reach that
 * object through a static pointer, so connections opened through the layer must be closed before
 * it is destroyed.
 */
#include "FaultVfs.hpp"

#include <sqlite3.h>

#include <cstdlib>

namespace {

// Set by the constructor and cleared by the destructor; the C callbacks find the active object
// here, since shimVfs itself carries no pointer to it.
FaultVfs* installed = nullptr;

// Our file object: SQLite allocates szOsFile bytes; the real layer's file follows ours.
struct ShimFile {
  // Must stay the first member: SQLite holds a sqlite3_file* to this struct, and the shims cast it
  // back to ShimFile.
  sqlite3_file base;
  // Points just past this struct into the same allocation, so it must not be freed on its own.
  sqlite3_file* real;
};

sqlite3_file* realOf(sqlite3_file* f) {
  return reinterpret_cast<ShimFile*>(f)->real;
}

// Counts a refusal as a side effect, so ask it once per operation, and only where a true result
// goes back to SQLite as an error.
bool refuse() {
  if (installed == nullptr || !installed->diskFull()) return false;
  installed->countRefusal();
  return true;
}

int shimClose(sqlite3_file* f) {
  return realOf(f)->pMethods->xClose(realOf(f));
}
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
// The refusal comes before the real layer is touched, so a refused write leaves no partial data
// behind.
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  if (refuse()) return SQLITE_FULL;
  return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) {
  return realOf(f)->pMethods->xFileSize(realOf(f), size);
}
int shimLock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int shimUnlock(sqlite3_file* f, int level) {
  return realOf(f)->pMethods->xUnlock(realOf(f), level);
}
int shimCheckReservedLock(sqlite3_file* f, int* out) {
  return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int shimFileControl(sqlite3_file* f, int op, void* arg) {
  return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}
int shimSectorSize(sqlite3_file* f) {
  return realOf(f)->pMethods->xSectorSize(realOf(f));
}
int shimDeviceCharacteristics(sqlite3_file* f) {
  return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}
int shimShmMap(sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
  // Growing the index writes to the disk, which a full disk refuses.
  if (extend != 0 && refuse()) return SQLITE_IOERR_SHMSIZE;
  // Calls with extend zero get here even on a full disk, as they ask only for an index region that
  // exists already.
  return realOf(f)->pMethods->xShmMap(realOf(f), page, pageSize, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) {
  realOf(f)->pMethods->xShmBarrier(realOf(f));
}
int shimShmUnmap(sqlite3_file* f, int deleteFlag) {
  return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), offset, p);
}

// Version 3 promises SQLite the shared-memory and fetch methods, so their slots must be filled.
// The initializer is positional and has to follow the member order of sqlite3_io_methods.
const sqlite3_io_methods kShimMethods = {3,
                                         shimClose,
                                         shimRead,
                                         shimWrite,
                                         shimTruncate,
                                         shimSync,
                                         shimFileSize,
                                         shimLock,
                                         shimUnlock,
                                         shimCheckReservedLock,
                                         shimFileControl,
                                         shimSectorSize,
                                         shimDeviceCharacteristics,
                                         shimShmMap,
                                         shimShmLock,
                                         shimShmBarrier,
                                         shimShmUnmap,
                                         shimFetch,
                                         shimUnfetch};

// Has no null check, unlike refuse(), so the VFS callbacks below may run only while a FaultVfs
// exists.
sqlite3_vfs* realVfs() {
  return installed->real();
}

// Lays out both file objects in the one block SQLite provides: shim + 1 is the first byte after
// the ShimFile, where szOsFile has reserved room for the real one.
int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(f);
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  // SQLite calls xClose even after a failed open if pMethods is set. It starts null and later
  // follows the real file's pMethods, not rc, so a real file that needs closing still gets it.
  shim->base.pMethods = nullptr;
  const int rc = realVfs()->xOpen(realVfs(), name, shim->real, flags, outFlags);
  // Methods of version 3 are passed through as they are; a real file of an older version never occurs
  // with the layers SQLite ships on Linux.
  if (shim->real->pMethods != nullptr) shim->base.pMethods = &kShimMethods;
  return rc;
}
// The VFS passed in is the shim's own, so this and the callbacks below ignore it and hand the real
// layer its own pointer, from which that layer may read its private data.
int shimDelete(sqlite3_vfs*, const char* name, int syncDir) {
  return realVfs()->xDelete(realVfs(), name, syncDir);
}
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return realVfs()->xAccess(realVfs(), name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return realVfs()->xFullPathname(realVfs(), name, size, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) {
  return realVfs()->xDlOpen(realVfs(), name);
}
void shimDlError(sqlite3_vfs*, int size, char* out) {
  realVfs()->xDlError(realVfs(), size, out);
}
void (*shimDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
  return realVfs()->xDlSym(realVfs(), handle, symbol);
}
void shimDlClose(sqlite3_vfs*, void* handle) {
  realVfs()->xDlClose(realVfs(), handle);
}
int shimRandomness(sqlite3_vfs*, int size, char* out) {
  return realVfs()->xRandomness(realVfs(), size, out);
}
int shimSleep(sqlite3_vfs*, int micros) {
  return realVfs()->xSleep(realVfs(), micros);
}
int shimCurrentTime(sqlite3_vfs*, double* out) {
  return realVfs()->xCurrentTime(realVfs(), out);
}
int shimGetLastError(sqlite3_vfs*, int size, char* out) {
  return realVfs()->xGetLastError(realVfs(), size, out);
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
  return realVfs()->xCurrentTimeInt64(realVfs(), out);
}

// Static because SQLite links the registered struct itself into its list instead of copying it.
sqlite3_vfs shimVfs;

}  // namespace

FaultVfs::FaultVfs() {
  if (installed != nullptr) std::abort();  // one at a time
  // Has to run before the shim is registered: afterwards the default would be the shim itself, and
  // forwarded calls would recurse without end.
  real_ = sqlite3_vfs_find(nullptr);
  installed = this;
  shimVfs = sqlite3_vfs{};
  // SQLite uses xCurrentTimeInt64 only from version 2 on; the system-call slots of version 3 stay
  // null and are not consulted.
  shimVfs.iVersion = 2;
  // Room for both objects in one block: with a ShimFile of 16 bytes and a real file of 120, SQLite
  // would allocate 136 per open file.
  shimVfs.szOsFile = static_cast<int>(sizeof(ShimFile)) + real_->szOsFile;
  shimVfs.mxPathname = real_->mxPathname;
  shimVfs.zName = "fault-injecting";
  shimVfs.xOpen = shimOpen;
  shimVfs.xDelete = shimDelete;
  shimVfs.xAccess = shimAccess;
  shimVfs.xFullPathname = shimFullPathname;
  shimVfs.xDlOpen = shimDlOpen;
  shimVfs.xDlError = shimDlError;
  shimVfs.xDlSym = shimDlSym;
  shimVfs.xDlClose = shimDlClose;
  shimVfs.xRandomness = shimRandomness;
  shimVfs.xSleep = shimSleep;
  shimVfs.xCurrentTime = shimCurrentTime;
  shimVfs.xGetLastError = shimGetLastError;
  shimVfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
  // The 1 makes it the default, so opens that name no VFS go through it; connections already open
  // keep the layer they started with.
  sqlite3_vfs_register(&shimVfs, 1);
}

// The pointer is cleared last because realVfs() needs it for as long as SQLite can still find the
// shim; clearing it also lets the next FaultVfs be built.
FaultVfs::~FaultVfs() {
  sqlite3_vfs_register(real_, 1);  // the real layer is the default again
  sqlite3_vfs_unregister(&shimVfs);
  installed = nullptr;
}

FaultVfs* FaultVfs::current() {
  return installed;
}
