#pragma once
// The game's window as the rest of the engine sees it: no SDL type crosses this header.
// Owned by the RenderSystem (platform/render/RenderSystem.hpp), which creates it before the first frame
// and closes it when the system is destroyed; reach it with world.system<RenderSystem>()->window().
//
// Windowed: an SDL2 window with an OpenGL 3.3 core context, resizable and high-DPI aware. The input
// system polls SDL's events itself (SDL video, and with it the event queue, is initialised by the render
// system), calls toggleFullscreen() on F11 and turns SDL_QUIT into world.quit().
// Headless: no window at all; sizes read 1280 x 720 and fullscreen only flips a flag.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

namespace platform {

class Window {
 public:
  // Headless window of 1280 x 720 pixels.
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True when a real window with a GL context exists.
  bool windowed() const;
  // SDL's id of the window (SDL_GetWindowFromID finds it); 0 when headless.
  std::uint32_t sdlWindowId() const;

  // Size of the drawable surface in pixels: what the renderer draws and ImGui's DisplaySize.
  glm::ivec2 sizePixels() const;
  // Size in the window system's coordinates, the unit of SDL's mouse and window events. Equal to
  // sizePixels() except on high-DPI displays.
  glm::ivec2 sizePoints() const;
  // sizePixels / sizePoints (1 headless): multiply an SDL mouse position by this to get pixels.
  float pixelsPerPoint() const;

  bool fullscreen() const;
  // Switches between the window and desktop-sized full screen.
  void toggleFullscreen();
  void setTitle(const std::string& title);

  // ---- used by the render system
  struct Settings {
    std::string title = "Parking";
    int width = 1280;  // window size in points
    int height = 720;
    bool vsync = true;
    bool hidden = false;  // create without showing it (benchmarks)
  };
  // Opens an SDL window with a GL 3.3 core context made current; false on failure, with the reason in
  // openFailure() (the render system reports it), leaving this object headless.
  bool open(const Settings& settings);
  // Why the last open() failed, as one log line ("Window: no OpenGL 3.3 core context: ..."); empty
  // after a successful one.
  const std::string& openFailure() const;
  void swap();
  // Re-reads the drawable size (once per frame).
  void refreshSize();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
