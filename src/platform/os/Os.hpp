#pragma once
// Services of the operating system the game asks for: opening a link in the desktop's handler,
// keeping the screen awake and what kind of device it is. Main thread only.
#include <string_view>

namespace platform::os {

// Headless runs open nothing and touch no screen setting; they only write the log lines.
void setHeadless(bool headless);

// Whether a link may be opened: http, https, market or mailto (scheme letters in any case), followed by
// something, with no control characters or spaces.
bool isOpenableLink(std::string_view url);

// Writes "Open link: <url>", then hands http, https and mailto links to xdg-open (spawned directly with
// the link as its one argument; no shell, no waiting). market links have no handler on a desktop: they
// get a second line "Open link: no store on this device" and nothing opens. A link that is not
// openable writes an error line instead. Headless: the first line only. Returns whether the link was
// handed to a handler.
bool openLink(std::string_view url);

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
