/*
 * Turns pairs of GLSL bodies into linked GL programs, either at once through build() or on demand:
 * define() only stores the sources, and the first use() moves them out, builds, makes the program
 * current and runs the set-up callback. A failed build on that path is remembered, so later calls
 * return false without compiling again until define() or destroy() clears the state.
 */
#include "frontend/gl_program.h"

#include "platform/core/log.h"

#include <SDL2/SDL.h>
#include <fmt/core.h>

#include <vector>

namespace hb::fe {

bool glContextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

std::string glslPrelude(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\nprecision highp float;\nprecision highp int;\n";
}

namespace {

// Returns 0 with `error` filled when compilation fails, the shader object already deleted;
// otherwise the caller owns the shader.
GLuint compile(GLenum stage, const std::string& source, std::string_view name, std::string& error) {
  GLuint s = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // At least one zeroed byte, so log.data() is a valid empty string even when the driver reports
    // a log length of 0.
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error = fmt::format("{} {} shader: {}", name, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() { destroy(); }

void GlProgram::destroy() {
  if (id_ && glContextCurrent()) glDeleteProgram(id_);
  id_ = 0;
  defined_ = failed_ = false;
  sources_ = Sources{};
}

void GlProgram::define(bool gles, std::string_view name, std::string_view defines, std::string_view vertex,
                       std::string_view fragment, std::function<void(const GlProgram&)> setUp) {
  // Also clears failed_, so a program defined again gets a fresh attempt.
  destroy();
  sources_ = Sources{gles, std::string(name), std::string(defines), std::string(vertex), std::string(fragment),
                     std::move(setUp)};
  defined_ = true;
}

bool GlProgram::use() {
  if (!id_ && defined_ && !failed_) {
    // Moved into a local that outlives build(), which only takes views of the strings; the text is
    // released when this call returns.
    Sources s = std::move(sources_);
    std::string error;
    if (!build(s.gles, s.name, s.defines, s.vertex, s.fragment, error)) {
      failed_ = true;
      log::error("render", "cannot build the {} program, so nothing is drawn with it: {}", s.name, error);
      return false;
    }
    glUseProgram(id_);
    if (s.setUp) s.setUp(*this);
    return true;
  }
  if (!id_) return false;
  glUseProgram(id_);
  return true;
}

bool GlProgram::build(bool gles, std::string_view name, std::string_view defines, std::string_view vertex,
                      std::string_view fragment, std::string& error) {
  if (id_ && glContextCurrent()) glDeleteProgram(id_);
  id_ = 0;
  // The prelude goes first because GLSL wants #version ahead of everything but comments and blank
  // space.
  std::string head = glslPrelude(gles) + std::string(defines);
  GLuint vs = compile(GL_VERTEX_SHADER, head + std::string(vertex), name, error);
  if (!vs) return false;
  GLuint fs = compile(GL_FRAGMENT_SHADER, head + std::string(fragment), name, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // An attached shader is only marked for deletion here and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
    glGetProgramInfoLog(id_, len, nullptr, log.data());
    error = fmt::format("{} program: {}", name, log.data());
    glDeleteProgram(id_);
    id_ = 0;
    return false;
  }
  return true;
}

}  // namespace hb::fe
