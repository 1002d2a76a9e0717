/*
 * Keeps GL textures under names and creates the built-in ones the first time they are asked for.
 * Register uploads pixels and Adopt takes a finished texture; both store through Put, which frees
 * the texture it replaces. Find falls back from stored sprites to built-ins to the resolver, and
 * remembers failures so that they are not tried again. The registry deletes its textures on
 * destruction, so the GL context must still be current then.
 */
#include "platform/render/sprite_registry.h"

#include <vector>

#include "engine/debug_log.h"

namespace platform {

GLuint UploadRgbaTexture(int width, int height, const unsigned char* rgba) {
  std::vector<unsigned char> flipped(static_cast<std::size_t>(width * height * 4));
  const std::size_t row = static_cast<std::size_t>(width * 4);
  // Row 0 of the result is the last row of the input, because GL takes the first uploaded row as
  // the bottom of the texture.
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba + static_cast<std::size_t>(height - 1 - y) * row, row,
                flipped.data() + static_cast<std::size_t>(y) * row);
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return id;
}

SpriteRegistry::SpriteRegistry() {
  const unsigned char white[4] = {255, 255, 255, 255};
  white_ = Texture{UploadRgbaTexture(1, 1, white), 1, 1, 0};
}

SpriteRegistry::~SpriteRegistry() {
  for (auto& [name, t] : sprites_) glDeleteTextures(1, &t.id);
  glDeleteTextures(1, &white_.id);
}

void SpriteRegistry::Put(const std::string& name, Texture texture) {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) glDeleteTextures(1, &it->second.id);
  sprites_[name] = texture;
  // Keeps a name out of the failed set once it has a texture.
  unknown_.erase(name);
}

void SpriteRegistry::Register(const std::string& name, const SpriteImage& image) {
  Put(name, Texture{UploadRgbaTexture(image.width, image.height, image.rgba.data()), image.width, image.height,
                    image.border});
}

void SpriteRegistry::Adopt(const std::string& name, GLuint texture, int width, int height) {
  Put(name, Texture{texture, width, height, 0});
}

// The pointer refers to the map's own entry: a later Put under the same name changes what it
// shows.
const Texture* SpriteRegistry::Find(const std::string& name) {
  if (name.empty()) return nullptr;
  if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  if (unknown_.count(name)) return nullptr;
  if (auto builtin = BuiltinSprite(name)) {
    Register(name, *builtin);
    return &sprites_.at(name);
  }
  if (resolver_) {
    // The resolver returns nothing; it succeeds by registering or adopting the name, so the map is
    // searched again.
    resolver_(name);
    if (auto it = sprites_.find(name); it != sprites_.end()) return &it->second;
  }
  unknown_.insert(name);
  engine::Debug::LogWarning("Renderer: no sprite named '" + name + "'; drawn as a plain rectangle");
  return nullptr;
}

}  // namespace platform
