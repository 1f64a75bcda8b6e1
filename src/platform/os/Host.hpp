#pragma once
// What the host running the game provides: on the desktop a process with threads that owns its frame
// loop; in a browser (the web build) a page whose animation frames drive the loop, with no threads.
// Main thread only.
#include <functional>
#include <string>

namespace platform::os {

// Calls `frame` until it returns false. Desktop: a plain loop; returns when `frame` said stop. Web
// (hostPacesFrames()): schedules `frame` once per animation frame of the browser and returns at once, so
// `frame` must own or share everything it uses; stopping ends the frames only.
void runFrameLoop(std::function<bool()> frame);

// Whether the host paces the frames itself (the browser's animation frame): the frame must not sleep.
bool hostPacesFrames();

// Whether work may run on another thread (false on the web).
bool threadsAvailable();

// Whether the host's screen is driven by touch with no fine pointer beside it (a phone's or a tablet's
// browser); false on the desktop. Read once at start.
bool hostTouchScreen();

// Whether glFinish returns only once the GPU has drawn: false in a browser, whose GPU process draws
// after the call has returned, so a frame cannot be timed to the end of its GPU work there.
bool hostWaitsForGpu();

// Whether the game may end itself: false in a browser, where a page cannot close its own tab.
bool hostCanQuit();

// A text describing the game's state that the host may ask for at any time between frames (the web
// page's tests read it through Module.gameState()). Empty function: none.
void setStateReporter(std::function<std::string()> reporter);

}  // namespace platform::os
