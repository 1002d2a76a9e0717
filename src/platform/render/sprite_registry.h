#pragma once
// Sprites by name, as GL textures. A name is looked up among the registered
// sprites, then the built-in ones, then handed once to the resolver (which may
// register it, e.g. by rendering a house icon); a name nobody knows is logged
// once and the image is drawn as a plain rectangle.
#include "platform/render/gl.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/render/sprite_images.h"

namespace platform {

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  float border = 0;  // nine-slice border in texels
};

// A texture with linear filtering and clamped edges; rows are given top to
// bottom and stored so that texture coordinate (0, 0) is the bottom-left.
GLuint UploadRgbaTexture(int width, int height, const unsigned char* rgba_top_down);

class SpriteRegistry {
 public:
  using Resolver = std::function<void(const std::string& name)>;

  SpriteRegistry();
  ~SpriteRegistry();
  SpriteRegistry(const SpriteRegistry&) = delete;
  SpriteRegistry& operator=(const SpriteRegistry&) = delete;

  const Texture& White() const { return white_; }
  void Register(const std::string& name, const SpriteImage& image);
  // Takes ownership of a texture whose row 0 is already the bottom.
  void Adopt(const std::string& name, GLuint texture, int width, int height);
  bool Has(const std::string& name) const { return sprites_.count(name) != 0; }
  void SetResolver(Resolver resolver) { resolver_ = std::move(resolver); }
  // nullptr for the empty name and for unknown names.
  const Texture* Find(const std::string& name);

 private:
  void Put(const std::string& name, Texture texture);

  Texture white_;
  std::unordered_map<std::string, Texture> sprites_;
  std::unordered_set<std::string> unknown_;
  Resolver resolver_;
};

}  // namespace platform
