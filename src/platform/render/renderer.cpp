#include "platform/render/renderer.h"

#include "platform/render/gl.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "platform/render/font_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/png_writer.h"
#include "platform/render/sprite_registry.h"
#include "platform/render/ui_pass.h"
#include "platform/render/world_pass.h"

namespace platform {
namespace {

// The overlay's figures settle over about half a second at 60 fps.
constexpr double kSmoothing = 0.06;

void CheckContext() {
  const bool desktop = epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if ((desktop && version < 33) || (!desktop && version < 30))
    throw RenderError("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                      " is too old: the renderer needs OpenGL 3.3 core or OpenGL ES 3.0");
}

}  // namespace

Renderer::Renderer(RendererOptions options) {
  CheckContext();
  sprites_ = std::make_unique<SpriteRegistry>();
  fonts_ = std::make_unique<FontCache>(options.font_dir);
  fonts_->Get("DejaVuSans");  // a missing fallback font fails here, not mid-frame
  world_ = std::make_unique<WorldPass>();
  ui_ = std::make_unique<UiPass>(*sprites_, *fonts_);
}

Renderer::~Renderer() {
  ui_.reset();
  world_.reset();
  fonts_.reset();
  sprites_.reset();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
}

void Renderer::EnsureTarget(glm::ivec2 size) {
  size = glm::max(size, glm::ivec2(1));
  if (fbo_ && size == frame_size_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw RenderError("frame target of " + std::to_string(size.x) + "x" + std::to_string(size.y) + " is incomplete");
  frame_size_ = size;
}

void Renderer::Render(engine::Engine& engine, const RenderScene& scene) {
  const auto start = std::chrono::steady_clock::now();
  if (has_last_frame_) {
    const double ms = std::chrono::duration<double, std::milli>(start - last_frame_).count();
    current_.frameMs = last_.frameMs > 0 ? last_.frameMs + (ms - last_.frameMs) * kSmoothing : ms;
    current_.fps = current_.frameMs > 0 ? 1000.0 / current_.frameMs : 0;
  }
  last_frame_ = start;
  has_last_frame_ = true;

  EnsureTarget({engine.app().screen_width, engine.app().screen_height});
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, frame_size_.x, frame_size_.y);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(scene.background.r, scene.background.g, scene.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (scene.world || !scene.meshes.empty()) world_->Draw(scene, current_);

  const std::vector<engine::UiDrawItem> items = engine::DrawList();
  // Sprites are resolved before the pass starts: a resolver may render icons.
  for (const engine::UiDrawItem& item : items)
    if (item.kind == engine::UiDrawItem::Kind::Image) sprites_->Find(item.sprite);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, frame_size_.x, frame_size_.y);
  ui_->Begin(frame_size_, &current_);
  ui_->DrawItems(items);
  if (scene.crosshair) DrawCrosshair();
  if (overlay_) DrawOverlay();
  ui_->Finish();

  current_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  last_ = current_;
  const long total = current_.chunksMeshedTotal;
  current_ = RenderStats{};
  current_.chunksMeshedTotal = total;
  current_.frameMs = last_.frameMs;
  current_.fps = last_.fps;
}

void Renderer::DrawCrosshair() {
  const glm::vec2 c = glm::round(glm::vec2(frame_size_) * 0.5f);
  const float s = std::max(1.0f, static_cast<float>(frame_size_.y) / 720.0f);
  const float arm = std::round(11 * s), half = std::max(1.0f, std::round(s));
  // A plus: one horizontal bar and the two halves of the vertical one, so
  // that no pixel is covered twice and the translucent outline stays even.
  auto bars = [&](float grow, glm::vec4 color) {
    const float w = half + grow, a = arm + grow;
    ui_->AddRect({{c.x - a, c.y - w}, {c.x + a, c.y + w}}, color);
    ui_->AddRect({{c.x - w, c.y - a}, {c.x + w, c.y - w}}, color);
    ui_->AddRect({{c.x - w, c.y + w}, {c.x + w, c.y + a}}, color);
  };
  bars(1, glm::vec4(0, 0, 0, 0.45f));
  bars(0, glm::vec4(1, 1, 1, 0.92f));
}

void Renderer::DrawOverlay() {
  char line1[128], line2[160];
  std::snprintf(line1, sizeof line1, "%.0f fps   frame %.1f ms   cpu %.1f ms", last_.fps, last_.frameMs, last_.cpuMs);
  std::snprintf(line2, sizeof line2, "chunks meshed %d (%ld)   drawn %d/%d   draw calls %d", last_.chunksMeshed,
                last_.chunksMeshedTotal, last_.chunksDrawn, last_.chunksResident, last_.drawCalls);
  const float px = 16;
  const float top = static_cast<float>(frame_size_.y) - 8;
  ui_->AddRect({{6, top - 46}, {430, top + 2}}, glm::vec4(0, 0, 0, 0.55f));
  ui_->AddText(line1, px, {{14, top - 22}, {430, top}}, engine::TextAnchor::MiddleLeft, glm::vec4(1));
  ui_->AddText(line2, px, {{14, top - 44}, {430, top - 22}}, engine::TextAnchor::MiddleLeft, glm::vec4(1));
}

void Renderer::Present(int drawable_width, int drawable_height) {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable_width, drawable_height);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBlitFramebuffer(0, 0, frame_size_.x, frame_size_.y, 0, 0, drawable_width, drawable_height, GL_COLOR_BUFFER_BIT,
                    frame_size_ == glm::ivec2(drawable_width, drawable_height) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameImage Renderer::ReadFrame() {
  FrameImage image;
  if (!fbo_) return image;
  image.width = frame_size_.x;
  image.height = frame_size_.y;
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return image;
}

std::string Renderer::SaveScreenshot(const std::string& path) {
  FrameImage frame = ReadFrame();
  return WritePngBottomUp(path, frame.width, frame.height, std::move(frame.rgba));
}

std::string Renderer::SaveScreenshotInFolder(const std::string& folder) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string path;
  for (int n = 0;; ++n) {
    const std::string name = "screenshot-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "") + ".png";
    path = (std::filesystem::path(folder) / name).string();
    if (!std::filesystem::exists(path)) break;
  }
  const std::string error = SaveScreenshot(path);
  if (!error.empty()) {
    engine::Debug::LogError(error);
    return {};
  }
  engine::Debug::Log("Screenshot saved to " + path);
  return path;
}

void Renderer::RegisterSprite(const std::string& name, const SpriteImage& image) { sprites_->Register(name, image); }

void Renderer::SetSpriteResolver(std::function<void(const std::string&)> resolver) {
  sprites_->SetResolver(std::move(resolver));
}

void Renderer::RenderMeshIcon(const std::string& name, const voxel::ChunkMesh& mesh, glm::vec3 box_min,
                              glm::vec3 box_max, int pixels) {
  GLint previous_fbo = 0, viewport[4];
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_fbo);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  const GLboolean blend = glIsEnabled(GL_BLEND);

  GLuint fbo = 0, color = 0, depth = 0;
  glGenFramebuffers(1, &fbo);
  glGenTextures(1, &color);
  glGenRenderbuffers(1, &depth);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pixels, pixels, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixels, pixels);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  glViewport(0, 0, pixels, pixels);
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  world_->DrawIcon(mesh, box_min, box_max, current_);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  sprites_->Adopt(name, color, pixels, pixels);

  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (blend) glEnable(GL_BLEND);
}

}  // namespace platform
