/*
 * Compiles two shader bodies behind a common prelude, links them, and owns the resulting GL
 * program through moves. Failures at either stage throw with the driver's log, after the GL
 * objects made so far are released. Set calls end in Write, which compares against a per-location
 * copy of the last value and calls GL only on a change; that copy stays true only while uniforms
 * are written through this class.
 */
#include "platform/render/gl_program.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte is kept, so the string below ends properly even when the driver reports
  // an empty log.
  std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  if (program)
    glGetProgramInfoLog(object, length, nullptr, log.data());
  else
    glGetShaderInfoLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

GLuint Compile(const std::string& name, GLenum stage, const std::string& body) {
  // The prelude goes first because GLSL accepts only comments and white space before the version
  // line.
  const std::string source = std::string(ShaderPrelude()) + body;
  const char* text = source.c_str();
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    const std::string log = InfoLog(shader, false);
    glDeleteShader(shader);
    throw RenderError("shader '" + name + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      ") does not compile: " + log);
  }
  return shader;
}

}  // namespace

const char* ShaderPrelude() {
  // Chosen once, on the first call, so a GL context must already be current by then.
  static const char* prelude =
      epoxy_is_desktop_gl() ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
  return prelude;
}

GlProgram::GlProgram(const std::string& name, const std::string& vertex, const std::string& fragment) {
  const GLuint vs = Compile(name, GL_VERTEX_SHADER, vertex);
  GLuint fs = 0;
  try {
    fs = Compile(name, GL_FRAGMENT_SHADER, fragment);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the vertex shader has to be
    // released by hand.
    glDeleteShader(vs);
    throw;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // GL only flags an attached shader for deletion, and frees it once the program is gone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    const std::string log = InfoLog(id_, true);
    glDeleteProgram(id_);
    id_ = 0;
    throw RenderError("shader '" + name + "' does not link: " + log);
  }
}

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)),
      uniforms_(std::move(other.uniforms_)),
      values_(std::move(other.values_)),
      uniform_writes_(other.uniform_writes_) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
  if (this != &other) {
    if (id_) glDeleteProgram(id_);
    id_ = std::exchange(other.id_, 0);
    uniforms_ = std::move(other.uniforms_);
    values_ = std::move(other.values_);
    uniform_writes_ = other.uniform_writes_;
  }
  return *this;
}

GLint GlProgram::Uniform(const char* name) {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  const GLint location = glGetUniformLocation(id_, name);
  // A location of -1 is remembered too, so a dropped uniform is asked for only once.
  uniforms_.emplace(name, location);
  return location;
}

// The count selects the GL call: 1 to 4 for a float or vector, anything else for a matrix of 16
// floats. Setting the same vec3 twice in a row makes one GL call.
void GlProgram::Write(GLint location, const float* v, int count) {
  if (location < 0) return;
  const auto at = static_cast<std::size_t>(location);
  if (at >= values_.size()) values_.resize(at + 1);
  Cached& cached = values_[at];
  // The known flag makes the first write go through even when it is all zeros, like the fresh
  // cache entry.
  if (cached.known && std::equal(v, v + count, cached.value.begin())) return;
  std::copy(v, v + count, cached.value.begin());
  cached.known = true;
  ++uniform_writes_;
  switch (count) {
    case 1:
      glUniform1f(location, v[0]);
      break;
    case 2:
      glUniform2f(location, v[0], v[1]);
      break;
    case 3:
      glUniform3f(location, v[0], v[1], v[2]);
      break;
    case 4:
      glUniform4f(location, v[0], v[1], v[2], v[3]);
      break;
    default:
      glUniformMatrix4fv(location, 1, GL_FALSE, v);
      break;
  }
}

}  // namespace platform
