#include "platform/os/Os.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <SDL.h>

#include <cctype>
#include <string>
#include <thread>

#include "platform/core/Log.hpp"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace platform::os {

namespace {
bool headlessRun = false;
bool keepAwake = false;

std::string schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme;
}
}  // namespace

void setHeadless(bool headless) {
  headlessRun = headless;
}

bool isOpenableLink(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https" && scheme != "market" && scheme != "mailto") return false;
  if (url.size() <= scheme.size() + 1) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

bool openLink(std::string_view url) {
  if (!isOpenableLink(url)) {
    log::error("Open link refused: not a web, store or mail link");
    return false;
  }
  log::info("Open link: " + std::string(url));
  if (headlessRun) return false;
  if (schemeOf(url) == "market") {
    log::info("Open link: no store on this device");
    return false;
  }
  std::string link(url);
#ifdef __EMSCRIPTEN__
  // A new tab that cannot reach back into the game's page.
  // (With "noopener" window.open answers null even when the tab opened, so there is nothing to check.)
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, link.c_str());
  return true;
#else
  std::string program = "xdg-open";
  char* argv[] = {program.data(), link.data(), nullptr};
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
  if (failed != 0) {
    log::error("Open link: xdg-open cannot be started");
    return false;
  }
  // The handler may run for a while; someone has to collect its exit status so it leaves no zombie.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
#endif
}

void setNeverSleep(bool value) {
  keepAwake = value;
  if (headlessRun || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  if (value)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

bool neverSleep() {
  return keepAwake;
}

}  // namespace platform::os
