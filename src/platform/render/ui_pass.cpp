/*
 * Turns images and labels into textured quads and draws them in the order given, so later items
 * cover earlier ones. Begin sets the GL state, the drawing calls append vertices through Use and
 * Push, and Finish sends the last batch. Use must come before Push, since the pending vertices
 * share one texture and one clip; a change of either flushes them first. ScaleDrawItems works on
 * the list alone and has to run before DrawItems to have an effect.
 */
#include "platform/render/ui_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/render/shaders.h"
#include "platform/render/text_layout.h"

namespace platform {
namespace {

glm::vec4 FillOf(const engine::UiDrawItem& item) {
  return glm::vec4(static_cast<float>(item.fillMethod), item.fillAmount, static_cast<float>(item.fillOrigin),
                   item.fillClockwise ? 1.0f : 0.0f);
}

engine::UiRect Scaled(const engine::UiRect& r, glm::vec2 k) { return engine::UiRect{r.min * k, r.max * k}; }

}  // namespace

void ScaleDrawItems(std::vector<engine::UiDrawItem>& items, glm::vec2 scale) {
  if (scale == glm::vec2(1)) return;
  for (engine::UiDrawItem& item : items) {
    item.screenRect = Scaled(item.screenRect, scale);
    if (item.clip) item.clip = Scaled(*item.clip, scale);
    // Font size and canvasScale are single numbers, so they follow the vertical factor; an uneven
    // scale stretches rectangles but not letter shapes.
    item.fontSize *= scale.y;
    item.canvasScale *= scale.y;
  }
}

// The sprite registry and font cache are held by reference and must outlive the pass.
UiPass::UiPass(SpriteRegistry& sprites, FontCache& fonts)
    : sprites_(sprites), fonts_(fonts), program_("ui", shaders::kUiVertex, shaders::kUiFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  // Each attribute pointer call records the buffer bound at that moment, so the buffer is bound
  // before the layout is described. A new Vertex field needs its own attribute here and in the
  // shader.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  constexpr GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised: a byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, local)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, fill)));
  glEnableVertexAttribArray(5);
  glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, mode)));
  glBindVertexArray(0);
}

UiPass::~UiPass() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void UiPass::Begin(glm::ivec2 screen, RenderStats* stats) {
  // An empty target counts as one pixel, so the shader never receives a zero size.
  screen_ = glm::max(screen, glm::ivec2(1));
  // May be null, in which case draw calls are not counted; otherwise it must stay valid until
  // Finish.
  stats_ = stats;
  texture_ = 0;
  clip_.reset();
  vertices_.clear();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage accumulates: 0.5 drawn over 0.5 gives 0.75, where
  // the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.Use();
  glUniform2f(program_.Uniform("u_screen"), static_cast<float>(screen_.x), static_cast<float>(screen_.y));
  glUniform1i(program_.Uniform("u_tex"), 0);
  glActiveTexture(GL_TEXTURE0);
}

// Depth testing and face culling stay off afterwards; a pass that needs them has to enable them
// itself.
void UiPass::Finish() {
  Flush();
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
}

void UiPass::Use(GLuint texture, const std::optional<engine::UiRect>& clip) {
  if (texture == texture_ && clip == clip_) return;
  // Flush reads texture_ and clip_, so the old vertices must go out before either is replaced.
  Flush();
  texture_ = texture;
  clip_ = clip;
}

void UiPass::Flush() {
  if (vertices_.empty()) return;
  if (clip_) {
    glEnable(GL_SCISSOR_TEST);
    // Rounded outwards to keep partly covered pixels: a clip from 10.3 to 20.2 becomes 10 to 21,
    // 11 pixels wide. An inverted clip is held to size 0, because GL rejects negative sizes.
    const int x0 = static_cast<int>(std::floor(clip_->min.x)), y0 = static_cast<int>(std::floor(clip_->min.y));
    const int x1 = static_cast<int>(std::ceil(clip_->max.x)), y1 = static_cast<int>(std::ceil(clip_->max.y));
    glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  program_.Use();
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  if (stats_) ++stats_->drawCalls;
  vertices_.clear();
}

// Appends two triangles with the position, texture and local coordinates interpolated between the
// quad's corners. Colour and fill are the same at all six vertices; mode is 0 for images and 1 for
// glyphs.
void UiPass::Push(const Quad& q, glm::vec4 color, glm::vec4 fill, float mode) {
  unsigned char c[4];
  // Clamped first, since a channel above 1 would wrap around when narrowed to a byte.
  for (int i = 0; i < 4; ++i) c[i] = static_cast<unsigned char>(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 255));
  auto v = [&](float fx, float fy) {
    Vertex out;
    out.pos = glm::mix(q.rect.min, q.rect.max, glm::vec2(fx, fy));
    out.uv = glm::mix(q.uv0, q.uv1, glm::vec2(fx, fy));
    std::copy_n(c, 4, out.color);
    out.local = glm::mix(q.local0, q.local1, glm::vec2(fx, fy));
    out.fill = fill;
    out.mode = mode;
    return out;
  };
  const Vertex a = v(0, 0), b = v(1, 0), d = v(1, 1), e = v(0, 1);
  vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void UiPass::DrawItems(const std::vector<engine::UiDrawItem>& items) {
  for (const engine::UiDrawItem& item : items) {
    if (item.color.a <= 0.0f) continue;
    if (item.kind == engine::UiDrawItem::Kind::Image)
      DrawImage(item);
    else
      DrawText(item);
  }
}

void UiPass::DrawImage(const engine::UiDrawItem& item) {
  if (item.fillMethod != engine::FillMethod::None && item.fillAmount <= 0.0f) return;
  const Texture* sprite = sprites_.Find(item.sprite);
  // A missing sprite still draws, as a rectangle in the item's colour.
  const Texture& tex = sprite ? *sprite : sprites_.White();
  Use(tex.id, item.clip);
  const engine::UiRect& r = item.screenRect;
  // A partly filled image is drawn as one quad even if its sprite has a border, so its fill runs
  // over a single undivided rectangle.
  if (tex.border <= 0 || item.fillMethod != engine::FillMethod::None) {
    Push(Quad{r}, item.color, FillOf(item), 0);
    return;
  }
  // Nine slices: the corners keep their size, edges and centre stretch.
  const float bs = std::min({tex.border * item.canvasScale, r.width() * 0.5f, r.height() * 0.5f});
  // For a 16-texel border in a 48-texel image, bu is 1/3. On a 100 by 20 rectangle at canvasScale
  // 1, bs is min(16, 50, 10) = 10, so the corners shrink rather than overlap.
  const float bu = tex.border / static_cast<float>(tex.width), bv = tex.border / static_cast<float>(tex.height);
  const float xs[4] = {r.min.x, r.min.x + bs, r.max.x - bs, r.max.x};
  const float ys[4] = {r.min.y, r.min.y + bs, r.max.y - bs, r.max.y};
  const float us[4] = {0, bu, 1 - bu, 1};
  const float vs[4] = {0, bv, 1 - bv, 1};
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      Quad q;
      q.rect = engine::UiRect{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}};
      // With bs at half the height the middle row is empty and is dropped. This also keeps a
      // rectangle without area from reaching the divisions below.
      if (q.rect.width() <= 0 || q.rect.height() <= 0) continue;
      q.uv0 = {us[i], vs[j]};
      q.uv1 = {us[i + 1], vs[j + 1]};
      // Local coordinates run from 0 to 1 over the whole item, not over each slice.
      q.local0 = (q.rect.min - r.min) / r.size();
      q.local1 = (q.rect.max - r.min) / r.size();
      Push(q, item.color, glm::vec4(0), 0);
    }
  }
}

void UiPass::DrawText(const engine::UiDrawItem& item) {
  if (item.text.empty() || item.fontSize <= 0) return;
  const Font& font = fonts_.Get(item.font);
  const GpuAtlas& atlas = fonts_.AtlasFor(item.font, item.fontSize);
  const TextBlock block = LayoutText(font, DecodeUtf8(item.text), item.fontSize, item.screenRect, item.alignment);
  Use(atlas.texture, item.clip);
  // Glyph boxes are in pixels of the atlas's own height: at font size 30 from an atlas of 40, k is
  // 0.75 and an offset of 4 becomes 3.
  const float k = item.fontSize / atlas.atlas->pixelHeight();
  for (const PlacedGlyph& g : block.glyphs) {
    const AtlasGlyph* a = atlas.atlas->Find(g.codepoint);
    // The layout has already replaced characters the font lacks; this covers one absent from the
    // chosen atlas. If the question mark is absent too, the glyph leaves a gap, as the pen
    // positions are already fixed.
    if (!a) a = atlas.atlas->Find(U'?');
    if (!a) continue;
    Quad q;
    // Atlas boxes are y-down from the baseline; the screen is y-up.
    q.rect = engine::UiRect{{g.pen.x + a->xoff * k, g.pen.y - a->yoff2 * k},
                            {g.pen.x + a->xoff2 * k, g.pen.y - a->yoff * k}};
    // The lower screen edge takes t1 and the upper one t0, matching the vertical flip of the box
    // above.
    q.uv0 = {a->s0, a->t1};
    q.uv1 = {a->s1, a->t0};
    Push(q, item.color, glm::vec4(0), 1);
  }
}

// Goes straight to DrawImage with no sprite name or clip set, and so bypasses the zero-alpha test
// in DrawItems.
void UiPass::AddRect(const engine::UiRect& rect, glm::vec4 color) {
  engine::UiDrawItem item;
  item.screenRect = rect;
  item.color = color;
  DrawImage(item);
}

void UiPass::AddText(const std::string& text, float px, const engine::UiRect& rect, engine::TextAnchor alignment,
                     glm::vec4 color, const std::string& font) {
  engine::UiDrawItem item;
  item.kind = engine::UiDrawItem::Kind::Text;
  item.text = text;
  item.fontSize = px;
  item.screenRect = rect;
  item.alignment = alignment;
  item.color = color;
  item.font = font;
  DrawText(item);
}

}  // namespace platform
