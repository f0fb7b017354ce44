#pragma once
// Small helpers over GL objects: shader programs built from GLSL bodies that compile both as
// desktop GLSL 3.30 core and as GLSL ES 3.00.
#include <epoxy/gl.h>

#include <string>
#include <string_view>

namespace hb::fe {

// Whether a GL context is current: GL objects outlive their context harmlessly, but calling GL
// without one would abort.
bool glContextCurrent();

// The "#version" line (and precision) for the current context.
std::string glslPrelude(bool gles);

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Builds from shader bodies; `defines` is inserted after the prelude ("#define SKIN\n").
  bool build(bool gles, std::string_view name, std::string_view defines, std::string_view vertex,
             std::string_view fragment, std::string& error);
  void destroy();
  GLuint id() const { return id_; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace hb::fe
