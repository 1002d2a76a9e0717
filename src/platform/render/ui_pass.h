#pragma once
// The interface layer of a frame: the engine's draw list (images with their
// sprites, colours and fills, labels), then whatever the renderer adds on top
// (crosshair, overlay). Quads are batched while the texture and the clip stay
// the same; each batch is one draw call.
#include "platform/render/gl.h"

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_tree.h"
#include "platform/render/font_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/render_stats.h"
#include "platform/render/sprite_registry.h"

namespace platform {

// Carries a draw list laid out in screen pixels to an output `scale` times
// as many pixels each way: rectangles, clips, font sizes and nine-slice
// borders grow with it.
void ScaleDrawItems(std::vector<engine::UiDrawItem>& items, glm::vec2 scale);

class UiPass {
 public:
  UiPass(SpriteRegistry& sprites, FontCache& fonts);
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  // Starts a layer over a target of `screen` pixels; Finish draws what is left.
  void Begin(glm::ivec2 screen, RenderStats* stats);
  void Finish();

  void DrawItems(const std::vector<engine::UiDrawItem>& items);
  void AddRect(const engine::UiRect& rect, glm::vec4 color);
  void AddText(const std::string& text, float px, const engine::UiRect& rect, engine::TextAnchor alignment,
               glm::vec4 color, const std::string& font = "DejaVuSans");

 private:
  struct Vertex {
    glm::vec2 pos;
    glm::vec2 uv;
    unsigned char color[4];
    glm::vec2 local;
    glm::vec4 fill;
    float mode;
  };
  struct Quad {
    engine::UiRect rect;
    glm::vec2 uv0{0}, uv1{1};  // at rect.min and rect.max
    glm::vec2 local0{0}, local1{1};
  };
  void Use(GLuint texture, const std::optional<engine::UiRect>& clip);
  void Push(const Quad& q, glm::vec4 color, glm::vec4 fill, float mode);
  void DrawImage(const engine::UiDrawItem& item);
  void DrawText(const engine::UiDrawItem& item);
  void Flush();

  SpriteRegistry& sprites_;
  FontCache& fonts_;
  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0;
  std::vector<Vertex> vertices_;
  GLuint texture_ = 0;
  std::optional<engine::UiRect> clip_;
  glm::ivec2 screen_{1};
  RenderStats* stats_ = nullptr;
};

}  // namespace platform
