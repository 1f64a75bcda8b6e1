/*
 * Checks links, hands them to the browser or the desktop's handler, and holds a few process-wide
 * settings. openLink first passes a link through isOpenableLink, turns a market link into a web
 * address with storeWebPage, and only then starts anything. Failures go to one stored notice. The
 * settings are plain variables without locks, read at the time of each call, so they must be set
 * before the calls that depend on them.
 */
#include "platform/os/Os.hpp"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cctype>
#include <cstdio>
#include <string>

#include "platform/core/Config.hpp"
#include "platform/core/Log.hpp"

namespace platform::os {

namespace {
bool headlessRun = false;
bool keepAwake = false;

// Empty means no usable scheme: no colon, a leading colon, or a character such as "/" before it.
// Empty matches no accepted scheme, so callers need no separate test. "HTTPS:x" gives "https".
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
LinkNotice& linkNotice() {
  static LinkNotice notice;
  return notice;
}

bool cannotOpen(std::string_view message) {
  if (linkNotice()) linkNotice()(message);
  return false;
}

bool unreserved(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

void setLinkNotice(LinkNotice notice) {
  linkNotice() = std::move(notice);
}

// Everything after "id=" counts as the package, so "a.b&c=d" goes in as the single value
// "a.b%26c%3Dd".
std::string storeWebPage(std::string_view url, std::string_view pattern) {
  constexpr std::string_view kStorePage = "market://details?id=";
  constexpr std::string_view kPlaceholder = "{package}";
  if (pattern.empty() || url.size() <= kStorePage.size() || !url.starts_with(kStorePage)) return {};
  std::string package;
  for (const char c : url.substr(kStorePage.size())) {
    if (unreserved(c)) {
      package.push_back(c);
    } else {
      // Room for "%", two digits and the terminator. The unsigned cast keeps byte 0xE9 at "%E9"; a
      // negative char would widen to eight digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      package += hex;
    }
  }
  std::string page(pattern);
  const auto at = page.find(kPlaceholder);
  if (at == std::string::npos) return {};
  page.replace(at, kPlaceholder.size(), package);
  const std::string scheme = schemeOf(page);
  if ((scheme != "http" && scheme != "https") || !isOpenableLink(page)) return {};
  return page;
}

void setHeadless(bool headless) {
  headlessRun = headless;
}

namespace {
std::string storePagePattern;
}  // namespace

void setStoreWebUrlPattern(std::string pattern) {
  storePagePattern = std::move(pattern);
}

namespace {
bool touchOnly = false;
}

void setTouchDevice(bool touch) {
  touchOnly = touch;
}

bool touchDevice() {
  return touchOnly;
}

bool isOpenableLink(std::string_view url) {
  const std::string scheme = schemeOf(url);
  if (scheme != "http" && scheme != "https" && scheme != "market" && scheme != "mailto") return false;
  // "http:" has 5 characters against 4 + 1, so a bare scheme is refused; "mailto:a" has 8 against
  // 7 and passes.
  if (url.size() <= scheme.size() + 1) return false;
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  return true;
}

bool openLink(std::string_view url) {
  if (!isOpenableLink(url)) {
    log::error("Open link refused: not a web, store or mail link");
    return cannotOpen("This link cannot be opened");
  }
  log::info("Open link: " + std::string(url));
  std::string link(url);
  if (schemeOf(url) == "market") {
    link = storeWebPage(url, storePagePattern);
    if (link.empty()) {
      log::info("Open link: no store on this device");
      return cannotOpen("No store on this device");
    }
    log::info("Open link: the store page on the web, " + link);
  }
  // This comes after the market step, so a headless run still logs the web page and still reports
  // a missing store.
  if (headlessRun) return false;
#ifdef __EMSCRIPTEN__
  // A new tab that cannot reach back into the game's page (SDL's own opener leaves it that link). With
  // "noopener" window.open answers null even when the tab opened, so there is nothing to check.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, link.c_str());
#else
  if (SDL_OpenURL(link.c_str()) != 0) {
    log::error(std::string("Open link: no handler started: ") + SDL_GetError());
    return cannotOpen("No browser to open the link");
  }
#endif
  return true;
}

void setNeverSleep(bool value) {
  // Stored before the early return, so a value set before SDL's video starts can still be read
  // through neverSleep().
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
