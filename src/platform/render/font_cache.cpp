/*
 * Resolves a font name to a face, then a pixel size to one of that face's baked atlases, creating
 * each on first request. Faces are owned by file path, and names merely point at them, so names
 * that fall back share one face and its textures. Baking an atlas and destroying the cache make GL
 * calls, so both need the context current.
 */
#include "platform/render/font_cache.h"

#include <filesystem>

#include "engine/debug_log.h"
#include "platform/render/gl_program.h"

namespace platform {
namespace {

constexpr const char* kFallbackFont = "DejaVuSans";
// Must stay ascending, since AtlasFor takes the first height that is at least px: 24 gives 28, and
// 100 finds none and gets 80.
constexpr int kAtlasHeights[] = {14, 20, 28, 40, 56, 80};

}  // namespace

FontCache::FontCache(std::string fontDir) : dir_(std::move(fontDir)) {}

FontCache::~FontCache() {
  for (auto& [path, face] : by_path_)
    for (auto& [px, a] : face->atlases) glDeleteTextures(1, &a.texture);
}

FontCache::Face& FontCache::FaceOf(const std::string& name) {
  if (auto it = by_name_.find(name); it != by_name_.end()) return *it->second;
  std::string path = (std::filesystem::path(dir_) / (name + ".ttf")).string();
  if (!std::filesystem::exists(path)) {
    engine::Debug::LogWarning("Renderer: no font file " + path + "; using " + kFallbackFont);
    path = (std::filesystem::path(dir_) / (std::string(kFallbackFont) + ".ttf")).string();
  }
  auto it = by_path_.find(path);
  if (it == by_path_.end()) {
    // Loaded before it is listed: a font that fails to load leaves no empty face behind.
    auto loaded = std::make_unique<Face>();
    loaded->font = Font::Load(path);
    it = by_path_.emplace(path, std::move(loaded)).first;
  }
  // Remembering the fallback under the requested name is what keeps the warning to once per name.
  by_name_[name] = it->second.get();
  return *it->second;
}

const Font& FontCache::Get(const std::string& name) { return *FaceOf(name).font; }

const GpuAtlas& FontCache::AtlasFor(const std::string& name, float px) {
  Face& face = FaceOf(name);
  int height = kAtlasHeights[std::size(kAtlasHeights) - 1];
  for (int h : kAtlasHeights) {
    if (static_cast<float>(h) >= px) {
      height = h;
      break;
    }
  }
  GpuAtlas& slot = face.atlases[height];
  // A null atlas marks a slot not yet baked. If baking throws, the slot stays null with texture 0,
  // so the next call tries again and the destructor's delete ignores it.
  if (!slot.atlas) {
    slot.atlas = std::make_unique<GlyphAtlas>(*face.font, static_cast<float>(height));
    glGenTextures(1, &slot.texture);
    glBindTexture(GL_TEXTURE_2D, slot.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, slot.atlas->width(), slot.atlas->height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 slot.atlas->bitmap().data());
    // No mipmaps are uploaded, and the default minifying filter needs them, so the texture would
    // be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  return slot;
}

}  // namespace platform
