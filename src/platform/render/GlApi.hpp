#pragma once
// The GL entry points of the renderer (internal to platform/render): OpenGL 3.3 core through libepoxy on
// the desktop, OpenGL ES 3.0 (WebGL 2) on the web. The shaders are the same on both; glslHeader() gives
// the version line (and, on ES, the default precisions) for the context in use.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// The extensions' names (anisotropic filtering) need the core header above first.
#include <GLES2/gl2ext.h>
#else
#include <epoxy/gl.h>
#endif

#include <cstring>
#include <string>

namespace platform::gl {

// True when the current context is OpenGL ES (WebGL 2 on the web). Needs a current context.
inline bool isEs() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  return version && std::strncmp(version, "OpenGL ES", 9) == 0;
}

// The first lines of every shader: ES fragment shaders have no default precision for floats and
// shadow samplers, so both are given; high precision keeps the lighting the same as on the desktop.
inline std::string glslHeader(bool es) {
  return es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n"
            : "#version 330 core\n";
}

// Whether the current context offers the named extension (for example "GL_EXT_texture_filter_anisotropic").
inline bool hasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

}  // namespace platform::gl
