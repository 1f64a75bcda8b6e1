// The browser as host: emscripten_set_main_loop drives the frames from requestAnimationFrame.
#include <emscripten.h>

#include <utility>

#include "platform/os/Host.hpp"

namespace platform::os {
namespace {

std::function<bool()>& loopFrame() {
  static std::function<bool()> frame;
  return frame;
}

std::function<std::string()>& stateReporter() {
  static std::function<std::string()> reporter;
  return reporter;
}

void oneFrame() {
  if (!loopFrame()()) {
    emscripten_cancel_main_loop();
    EM_ASM({
      if (Module.onGameStopped) Module.onGameStopped();
    });
  }
}

}  // namespace

void runFrameLoop(std::function<bool()> frame) {
  loopFrame() = std::move(frame);
  // 0 frames per second: the browser's animation frame. The call returns at once (the caller's stack
  // unwinds normally), so `frame` must own or share what it uses.
  emscripten_set_main_loop(&oneFrame, 0, false);
}

bool hostPacesFrames() {
  return true;
}

bool hostWaitsForGpu() {
  return false;
}

bool threadsAvailable() {
  return false;
}

bool hostTouchScreen() {
  // A phone's browser reports a coarse primary pointer and no fine one; a laptop with a touch screen
  // still has its touchpad or mouse, and keeps the desktop's keys hint.
  return EM_ASM_INT({
           var coarse = typeof matchMedia == "function" && matchMedia("(pointer: coarse)").matches;
           return coarse && !matchMedia("(any-pointer: fine)").matches ? 1 : 0;
         }) != 0;
}

bool hostCanQuit() {
  return false;
}

void setStateReporter(std::function<std::string()> reporter) {
  stateReporter() = std::move(reporter);
}

}  // namespace platform::os

// For the page: the game's state as JSON text (valid until the next call), "" when none is reported.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pg_game_state() {
  static std::string text;
  auto& reporter = platform::os::stateReporter();
  text = reporter ? reporter() : std::string();
  return text.c_str();
}
