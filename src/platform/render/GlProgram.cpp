/*
 * Compiles a vertex and a fragment shader from source and links them into one program. A failure
 * logs the driver's text, deletes what was made and comes back as 0, so callers have nothing to
 * free.
 */
#include "platform/render/GlProgram.hpp"

#include <array>

#include "platform/core/Log.hpp"

namespace platform::gl {

namespace {

GLuint compile(GLenum kind, const std::string& source, const char* label) {
  const GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::array<char, 2048> info{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
    log::error(std::string("Renderer: shader ") + label + " does not compile: " + info.data());
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GLuint linkProgram(const std::string& vertexSource, const std::string& fragmentSource, const char* label) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, label);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, label);
  // Both stages are compiled before this check, so one run reports the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // The program keeps attached shaders alive: this only marks them, and GL frees them together
  // with the program, also when the link failed.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::array<char, 2048> info{};
    glGetProgramInfoLog(program, static_cast<GLsizei>(info.size()), nullptr, info.data());
    log::error(std::string("Renderer: program ") + label + " does not link: " + info.data());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace platform::gl
