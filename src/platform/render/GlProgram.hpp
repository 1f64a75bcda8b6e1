#pragma once
// Compiling and linking a GL program from whole GLSL sources (internal to platform/render). Needs a
// current context; main thread.
#include <string>

#include "platform/render/GlApi.hpp"

namespace platform::gl {

// The linked program, or 0 after one error line naming `label` and what the driver said.
GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource, const char* label);

}  // namespace platform::gl
