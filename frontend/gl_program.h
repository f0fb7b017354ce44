#pragma once
// Small helpers over GL objects: shader programs built from GLSL bodies that compile both as
// desktop GLSL 3.30 core and as GLSL ES 3.00.
#include <epoxy/gl.h>

#include <functional>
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
  // Keeps the sources and builds the program the first time use() is called, so a program no
  // frame draws with costs nothing: the software driver keeps 0.6 to 1.1 MiB of its own memory
  // for each of ours once linked. `setUp` runs once, with the program current, as soon as it is
  // built (its sampler units, where its uniforms are).
  void define(bool gles, std::string_view name, std::string_view defines, std::string_view vertex,
              std::string_view fragment, std::function<void(const GlProgram&)> setUp = {});
  // Makes the program current, building a defined one first; false when it cannot be built (the
  // log says why, once), and the draws that need it are left out.
  bool use();
  void destroy();
  GLuint id() const { return id_; }
  bool built() const { return id_ != 0; }
  GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  struct Sources {
    bool gles = false;
    std::string name, defines, vertex, fragment;
    std::function<void(const GlProgram&)> setUp;
  };
  GLuint id_ = 0;
  Sources sources_;
  bool defined_ = false;
  bool failed_ = false;
};

}  // namespace hb::fe
