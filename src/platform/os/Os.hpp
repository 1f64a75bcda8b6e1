#pragma once
// Services of the operating system the game asks for: opening a link in the desktop's handler,
// keeping the screen awake and what kind of device it is. Main thread only.
#include <functional>
#include <string>
#include <string_view>

namespace platform::os {

// Headless runs open nothing and touch no screen setting; they only write the log lines.
void setHeadless(bool headless);
// The configuration value "store_web_url_pattern" (see openLink), set by the program at start-up.
void setStoreWebUrlPattern(std::string pattern);

// Whether a link may be opened: http, https, market or mailto (scheme letters in any case), followed by
// something, with no control characters or spaces.
bool isOpenableLink(std::string_view url);

// Writes "Open link: <url>", then hands http, https and mailto links to the desktop's handler through
// SDL_OpenURL (on Linux xdg-open, started with the link as its one argument; no shell; no waiting).
// market links have no handler on a desktop: a store page link ("market://details?id=<package>") opens
// the web page that the configuration value "store_web_url_pattern" names, its "{package}" replaced by
// the package (percent-encoded), when that is an http or https address; otherwise it gets a second line
// "Open link: no store on this device" and nothing opens. A link that is not openable writes an error
// line instead. Headless: nothing is started. Returns whether the link was handed to a handler
// (headless: false).
//
// A link that cannot be opened (not openable, no store, no browser) is told to the link notice (see
// setLinkNotice) with a short text for the player; headless too, except that a link that would be
// handed to a handler tells nothing.
bool openLink(std::string_view url);

// The web page for a store page link, from `pattern` (see openLink); empty when the link is not a
// store page link, the pattern is empty, or the result is not an http or https address.
std::string storeWebPage(std::string_view url, std::string_view pattern);

// Who shows the player that a link could not be opened (main thread; empty: nobody). A scene's notice
// sets itself while it is shown and clears itself when hidden.
using LinkNotice = std::function<void(std::string_view message)>;
void setLinkNotice(LinkNotice notice);

// Keep the screen from dimming and locking while the game runs (true), or leave it to the system.
// Applied to the window's screen saver setting when a window exists, and by the window when it opens
// later; remembered either way. Headless it changes nothing on the machine.
void setNeverSleep(bool neverSleep);
bool neverSleep();

// The device is a phone or tablet driven by touch (no keyboard to speak of): set by the program from
// its platform at start; false on a desktop.
void setTouchDevice(bool touch);
bool touchDevice();

}  // namespace platform::os
