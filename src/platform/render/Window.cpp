#include "platform/render/Window.hpp"

#include <SDL.h>

#include "platform/core/Log.hpp"
#include "platform/os/Os.hpp"

namespace platform {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool videoInitialised = false;
  bool fullscreen = false;
  std::string openFailure;
  glm::ivec2 pixels{1280, 720};
  glm::ivec2 points{1280, 720};
};

Window::Window() : impl_(std::make_unique<Impl>()) {}

// Tears down in reverse order of creation: the context needs its window, and the window needs the
// video subsystem. Each step is checked because open() can stop halfway.
Window::~Window() {
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->videoInitialised) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Window::windowed() const {
  return impl_->window != nullptr;
}
std::uint32_t Window::sdlWindowId() const {
  return impl_->window ? SDL_GetWindowID(impl_->window) : 0;
}
glm::ivec2 Window::sizePixels() const {
  return impl_->pixels;
}
glm::ivec2 Window::sizePoints() const {
  return impl_->points;
}
float Window::pixelsPerPoint() const {
  return impl_->points.x > 0 ? static_cast<float>(impl_->pixels.x) / static_cast<float>(impl_->points.x)
                             : 1.0f;
}
bool Window::fullscreen() const {
  return impl_->fullscreen;
}

void Window::toggleFullscreen() {
  const bool wanted = !impl_->fullscreen;
  if (impl_->window &&
      SDL_SetWindowFullscreen(impl_->window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::error(std::string("Window: full screen cannot be switched: ") + SDL_GetError());
    return;
  }
  impl_->fullscreen = wanted;
  refreshSize();
}

void Window::setTitle(const std::string& title) {
  if (impl_->window) SDL_SetWindowTitle(impl_->window, title.c_str());
}

const std::string& Window::openFailure() const {
  return impl_->openFailure;
}

bool Window::open(const Settings& settings) {
  if (impl_->window) return true;
  impl_->openFailure.clear();
  // The window must not stop the desktop from dimming on its own; the game asks for that explicitly.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    impl_->openFailure = std::string("Window: no video: ") + SDL_GetError();
    return false;
  }
  impl_->videoInitialised = true;
#ifdef __EMSCRIPTEN__
  // WebGL 2, which is OpenGL ES 3.0; the renderer picks its shader header from the context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Without anti-aliasing (the low quality tier) the scene draws straight into the window, whose depth
  // buffer keeps the sky behind what stands in front of it; with it, the scene has a target of its own.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  impl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   settings.width, settings.height, flags);
  if (!impl_->window) {
    impl_->openFailure = std::string("Window: cannot be opened: ") + SDL_GetError();
    return false;
  }
  impl_->context = SDL_GL_CreateContext(impl_->window);
  if (!impl_->context) {
    impl_->openFailure = std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(impl_->window);
    impl_->window = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(impl_->window, impl_->context);
  // The game may have asked to keep the screen awake before the window existed.
  if (os::neverSleep()) SDL_DisableScreenSaver();
  SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
  refreshSize();
  return true;
}

void Window::swap() {
  if (impl_->window) SDL_GL_SwapWindow(impl_->window);
}

void Window::refreshSize() {
  if (!impl_->window) return;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  // At least 1 a side, so code that divides by a size or allocates a target from it never meets
  // zero.
  impl_->pixels = {std::max(w, 1), std::max(h, 1)};
  SDL_GetWindowSize(impl_->window, &w, &h);
  impl_->points = {std::max(w, 1), std::max(h, 1)};
}

}  // namespace platform
