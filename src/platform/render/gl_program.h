#pragma once
// A linked GLSL program. Sources are written once for both targets: the
// version line (desktop GL 3.3 core or GLES 3.0) is prepended here, so shader
// bodies must stay within what both offer.
#include "platform/render/gl.h"

#include <stdexcept>
#include <string>
#include <unordered_map>

namespace platform {

class RenderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class GlProgram {
 public:
  GlProgram() = default;
  // Throws RenderError naming `name` and carrying the driver's log.
  GlProgram(const std::string& name, const std::string& vertex, const std::string& fragment);
  ~GlProgram();
  GlProgram(GlProgram&& other) noexcept;
  GlProgram& operator=(GlProgram&& other) noexcept;
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  GLuint id() const { return id_; }
  void Use() const { glUseProgram(id_); }
  // -1 for a uniform the compiler dropped; setting it is then a no-op.
  GLint Uniform(const char* name);

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// The version line and precision statements for the running context.
const char* ShaderPrelude();

}  // namespace platform
