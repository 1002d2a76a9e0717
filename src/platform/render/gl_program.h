#pragma once
// A linked GLSL program. Sources are written once for both targets: the
// version line (desktop GL 3.3 core or GLES 3.0) is prepended here, so shader
// bodies must stay within what both offer.
#include "platform/render/gl.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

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

  // Uniform writes that skip the GL call when the program already holds the
  // value: a program keeps its uniforms between uses, and a software GL pays
  // for every call. The program must be in use.
  void Set(GLint location, float v) { Write(location, &v, 1); }
  void Set(GLint location, glm::vec2 v) { Write(location, &v.x, 2); }
  void Set(GLint location, glm::vec3 v) { Write(location, &v.x, 3); }
  void Set(GLint location, glm::vec4 v) { Write(location, &v.x, 4); }
  void Set(GLint location, const glm::mat4& m) { Write(location, &m[0][0], 16); }
  template <typename T>
  void Set(const char* name, const T& v) {
    Set(Uniform(name), v);
  }
  // GL uniform calls made through Set since the program was linked.
  long uniformWrites() const { return uniform_writes_; }

 private:
  void Write(GLint location, const float* v, int count);

  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
  struct Cached {
    std::array<float, 16> value{};
    bool known = false;
  };
  std::vector<Cached> values_;  // by location
  long uniform_writes_ = 0;
};

// The version line and precision statements for the running context.
const char* ShaderPrelude();

}  // namespace platform
