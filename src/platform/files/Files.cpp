/*
 * Reads files whole, replaces them by way of a temporary file, checks file names, and finds or
 * creates the data folder. Writing depends on its order: the temporary file is written, synced and
 * closed before the rename, and the folder is synced after it. Failures come back as false or
 * nullopt, and the writing and folder-creating functions also log them. The helpers report their
 * cause through errno, so it has to be saved before any clean-up call.
 */
#include "platform/files/Files.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/core/Log.hpp"

namespace platform::files {
namespace {

std::string errnoText(int err) {
  return std::generic_category().message(err);
}

bool writeAll(int fd, std::string_view bytes) {
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, left);
    if (written < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // write() may accept only part of the bytes; the loop goes on with the rest.
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

bool fsyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  // close() may change errno, and the caller logs the value fsync() left.
  const int err = errno;
  ::close(fd);
  errno = err;
  return ok;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
  std::error_code ec;
  // Opening a folder as a stream can succeed, and opening a pipe can block, so anything but a
  // regular file is turned away first.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return content;
}

// False does not always mean the old content is still there: if only the folder sync fails, the
// rename has already happened.
bool writeWholeFileAtomic(const std::filesystem::path& file, std::string_view bytes) {
  const std::filesystem::path folder =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The temporary file sits in the target's own folder because rename() cannot cross file systems.
  // For "save.json" the pattern is ".save.json.tmp-XXXXXX", and mkstemp() fills in the X's in
  // place.
  std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();

  const auto fail = [&](const char* step, int err) {
    log::error("File not written: " + file.string() + ": " + step + ": " + errnoText(err));
    return false;
  };

  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("create temporary file", errno);
  // From here on the temporary file must not outlive a failure.
  const auto discard = [&](const char* step) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail(step, err);
  };
  if (!writeAll(fd, bytes)) return discard("write");
  if (::fsync(fd) != 0) return discard("fsync");
  // close() can still report a failed write. The descriptor must not be closed a second time, so
  // discard() is not used here.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("close", err);
  }
  // Replaces an existing file in one step, so a reader opens either the old content or the new.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return fail("rename", err);
  }
  // The new content is in place; without this the rename could still be lost on a power cut.
  if (!fsyncFolder(folder)) return fail("fsync folder", errno);
  persistWrites();
  return true;
}

// With no slash allowed and "." and ".." refused, a name cannot lead out of the folder it is
// joined to. Names such as ".hidden" pass; spaces and non-ASCII bytes do not.
bool isSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::filesystem::path defaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The base-directory rules say a relative value is invalid and must be ignored.
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    return std::filesystem::path(xdg) / "parking-game";
  }
  // HOME comes before the user database. If neither gives a folder, home stays empty and the
  // result is relative to the working directory.
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
    home = user->pw_dir;
  }
  return home / ".local" / "share" / "parking-game";
}

bool ensureDir(const std::filesystem::path& dir) {
  std::error_code createError;
  std::filesystem::create_directories(dir, createError);
  std::error_code statError;
  // What counts is whether the folder exists now, so one that was already there is a success.
  if (std::filesystem::is_directory(dir, statError)) return true;
  log::error("Folder not created: " + dir.string() +
             (createError ? ": " + createError.message() : std::string(": exists and is not a folder")));
  return false;
}

#ifdef __EMSCRIPTEN__
void persistWrites() {
  // Module.persistWrites is the page's queue around FS.syncfs (see src/platform/os/web/pre.js).
  EM_ASM({
    if (Module.persistWrites) Module.persistWrites();
  });
}
#else
void persistWrites() {}
#endif

}  // namespace platform::files
