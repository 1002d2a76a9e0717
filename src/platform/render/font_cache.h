#pragma once
// Fonts by name (a TrueType file `<name>.ttf` in the font folder) and their
// atlases as GL textures, baked on first use at a few fixed pixel heights; a
// label uses the smallest atlas at least as tall as its size (the largest for
// bigger text). A name without a file falls back to DejaVuSans, logged once.
#include "platform/render/gl.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/render/font.h"

namespace platform {

struct GpuAtlas {
  std::unique_ptr<GlyphAtlas> atlas;
  GLuint texture = 0;
};

class FontCache {
 public:
  explicit FontCache(std::string fontDir);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // Throws RenderError when neither the font nor the fallback can be loaded.
  const Font& Get(const std::string& name);
  const GpuAtlas& AtlasFor(const std::string& name, float px);

 private:
  struct Face {
    std::shared_ptr<Font> font;
    std::map<int, GpuAtlas> atlases;  // by baked pixel height
  };
  Face& FaceOf(const std::string& name);

  std::string dir_;
  std::unordered_map<std::string, Face*> by_name_;
  std::unordered_map<std::string, std::unique_ptr<Face>> by_path_;
};

}  // namespace platform
