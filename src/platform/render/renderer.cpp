/*
 * Draws each frame in one path: Render times it and chooses the sizes, DrawFrame draws the world
 * and then the interface, and Present copies the result to the window unless it is already there.
 * direct_ records which of the two happened, and ReadFrame, Present and SaveScreenshotInFolder all
 * decide by it. frame_size_ is the part of the world's target in use, target_size_ what is
 * allocated and output_size_ the interface's pixels. Figures gather in current_ during a frame and
 * move to last_ at its end.
 */
#include "platform/render/renderer.h"

#include "platform/render/gl.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "platform/render/clear_spot.h"
#include "platform/render/font_cache.h"
#include "platform/render/gl_program.h"
#include "platform/render/png_writer.h"
#include "platform/render/shaders.h"
#include "platform/render/sprite_registry.h"
#include "platform/render/ui_pass.h"
#include "platform/render/warm_up_scene.h"
#include "platform/render/world_pass.h"

namespace platform {
namespace {

// The overlay's figures settle over about half a second at 60 fps.
constexpr double kSmoothing = 0.06;

// epoxy gives the version as ten times the major number plus the minor, so 3.3 is 33; desktop GL
// and GLES have separate minimums.
void CheckContext() {
  const bool desktop = epoxy_is_desktop_gl();
  const int version = epoxy_gl_version();
  if ((desktop && version < 33) || (!desktop && version < 30))
    throw RenderError("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                      " is too old: the renderer needs OpenGL 3.3 core or OpenGL ES 3.0");
}

// A frame target's picture: RGBA8 of `size`, filtered linearly when scaled.
void SizeColorTexture(GLuint texture, glm::ivec2 size) {
  glBindTexture(GL_TEXTURE_2D, texture);
  // Null data only allocates, so the pixels are undefined until something is drawn. Calling this
  // again on the same texture resizes it under the same name.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The default minifying filter expects mipmaps; with only level 0 present the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Scaled up, the picture's edge pixels blend with nothing beyond them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Of the bound framebuffer.
void CheckTargetComplete(const char* what, glm::ivec2 size) {
  // Checked right after the attachments are made, so that a size the driver cannot render to fails
  // here with its numbers instead of as GL errors in later draws.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    throw RenderError(std::string(what) + " of " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                      " is incomplete");
}

}  // namespace

Renderer::Renderer(RendererOptions options) : window_depth_(options.windowHasDepth) {
  // Comes before any GL object is made, so an old context ends in a clear message rather than a
  // shader error.
  CheckContext();
  sprites_ = std::make_unique<SpriteRegistry>();
  fonts_ = std::make_unique<FontCache>(options.fontDir);
  fonts_->Get("DejaVuSans");  // a missing fallback font fails here, not mid-frame
  world_ = std::make_unique<WorldPass>();
  // The interface pass is built on the sprites and fonts, so both must exist by now; the
  // destructor takes it down before them.
  ui_ = std::make_unique<UiPass>(*sprites_, *fonts_);
  scale_ = std::make_unique<GlProgram>("scale", shaders::kScaleVertex, shaders::kScaleFragment);
  scale_->Use();
  glUniform1i(scale_->Uniform("u_picture"), 0);
  glUseProgram(0);
  // A core profile refuses to draw without a vertex array bound, even when the draw reads no
  // attributes, as in ScaleWorldInto.
  glGenVertexArrays(1, &scale_vao_);
}

// The passes go first because the interface pass was handed references to the sprites and fonts.
// The order is spelled out here since members would otherwise be destroyed only after this body.
// The GL context must still be current.
Renderer::~Renderer() {
  ui_.reset();
  world_.reset();
  scale_.reset();
  if (scale_vao_) glDeleteVertexArrays(1, &scale_vao_);
  fonts_.reset();
  sprites_.reset();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (output_fbo_) glDeleteFramebuffers(1, &output_fbo_);
  if (output_color_) glDeleteTextures(1, &output_color_);
}

void Renderer::DropOutputTarget() {
  if (output_fbo_) glDeleteFramebuffers(1, &output_fbo_);
  if (output_color_) glDeleteTextures(1, &output_color_);
  // Zero is what makes OutputFbo fall back to the world's target, and what tells
  // EnsureOutputTarget to generate new names.
  output_fbo_ = output_color_ = 0;
}

// Compares with frame_size_, so that must already hold this frame's world size. A world of 960x540
// with an output of 1280x720 gets a second target; with both at 1280x720 the interface is drawn
// onto the world's picture. May leave its own framebuffer bound, so callers bind what they need
// afterwards.
void Renderer::EnsureOutputTarget(glm::ivec2 size) {
  if (size == frame_size_) {
    // The world's target serves: no second one.
    DropOutputTarget();
    output_size_ = size;
    return;
  }
  if (output_fbo_ && size == output_size_) return;
  if (!output_fbo_) {
    glGenFramebuffers(1, &output_fbo_);
    glGenTextures(1, &output_color_);
  }
  SizeColorTexture(output_color_, size);
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, output_color_, 0);
  CheckTargetComplete("interface target", size);
  output_size_ = size;
}

void Renderer::PrepareTargets(glm::ivec2 world) {
  const glm::ivec2 output = output_request_.x > 0 && output_request_.y > 0 ? output_request_ : world;
  // With all sizes equal, no frame to keep and a depth buffer in the window, DrawFrame draws
  // straight into the window and would not use a target.
  if (world == window_size_ && output == world && !keep_frames_ && window_depth_) return;
  EnsureTarget(world);
  // A kept frame needs a target for the interface too; otherwise the
  // interface is drawn into the window.
  if (keep_frames_) EnsureOutputTarget(output);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A new notice replaces the one showing. The deadline is on the steady clock, so setting the
// system time neither shortens nor prolongs it; DrawNotice clears the text once it has passed.
void Renderer::ShowNotice(const std::string& text, double seconds) {
  notice_ = text;
  notice_until_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                         std::chrono::duration<double>(seconds));
}

void Renderer::EnsureTarget(glm::ivec2 size) {
  // A minimised window can report zero, and a framebuffer needs at least one pixel each way.
  size = glm::max(size, glm::ivec2(1));
  // Set even when the target is reused, because EnsureOutputTarget compares against it. DrawFrame
  // then lowers it to the world's real size.
  frame_size_ = size;
  // Returns without binding anything, so a caller cannot count on fbo_ being bound afterwards.
  if (fbo_ && size == target_size_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  SizeColorTexture(color_, size);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  CheckTargetComplete("frame target", size);
  target_size_ = size;
}

void Renderer::Render(engine::Engine& engine, const RenderScene& scene) {
  const auto start = std::chrono::steady_clock::now();
  if (has_last_frame_) {
    const double ms = std::chrono::duration<double, std::milli>(start - last_frame_).count();
    // Each frame moves the average 6% of the way to the new interval: from 16 ms, a frame of 26 ms
    // gives 16 + 10 * 0.06 = 16.6 ms, about 60 fps. The first interval measured is taken whole, as
    // there is no average yet.
    current_.frameMs = last_.frameMs > 0 ? last_.frameMs + (ms - last_.frameMs) * kSmoothing : ms;
    current_.fps = current_.frameMs > 0 ? 1000.0 / current_.frameMs : 0;
  }
  const double interval_ms =
      has_last_frame_ ? std::chrono::duration<double, std::milli>(start - last_frame_).count() : 0;
  last_frame_ = start;
  // False on the very first frame, which has no interval to measure; dynamic resolution then keeps
  // its present scale instead of being fed a zero.
  const bool had_frame = std::exchange(has_last_frame_, true);

  const glm::ivec2 size = glm::max(glm::ivec2(engine.app().screenWidth, engine.app().screenHeight), glm::ivec2(1));
  const glm::ivec2 output = output_request_.x > 0 && output_request_.y > 0 ? output_request_ : size;
  // The interface goes into the window whenever it is drawn at the window's
  // pixels and the frame need not outlive the swap.
  const bool direct = !keep_frames_ && pending_shots_.empty() && output == window_size_;
  glm::ivec2 world = size;
  if (dynamic_on_ && !keep_frames_) {
    const float scale = had_frame ? dynamic_.Update(interval_ms) : dynamic_.scale();
    // A 1280x720 screen at scale 0.75 draws its world at 960x540. The clamp keeps the result
    // within the target, which DrawFrame allocates at the screen's size.
    world = glm::clamp(glm::ivec2(glm::round(glm::vec2(size) * scale)), glm::ivec2(1), size);
  }
  DrawFrame(size, world, output, direct, scene, engine::DrawList());

  current_.cpuMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // Published only when complete, so stats() and the overlay never show a half-counted frame. The
  // reset then starts the next frame's counters at zero, while the running total and the smoothed
  // times carry over.
  last_ = current_;
  const long total = current_.chunksMeshedTotal;
  current_ = RenderStats{};
  current_.chunksMeshedTotal = total;
  current_.frameMs = last_.frameMs;
  current_.fps = last_.fps;
}

// Serves both Render and WarmUp. The order matters: the world first, then its scaling onto the
// final surface, then the interface over it. `items` is taken by value because it is rescaled in
// place.
void Renderer::DrawFrame(glm::ivec2 size, glm::ivec2 world, glm::ivec2 output, bool direct, const RenderScene& scene,
                         std::vector<engine::UiDrawItem> items) {
  direct_ = direct;
  // The world straight into the window when it has the window's size: a
  // software GL then rasterizes while the frame is recorded instead of all
  // at once in a final copy. Otherwise into the world's target (made at the
  // screen's size; a world scaled down uses its lower left), scaled once
  // into the window (or into the interface's target of a kept frame).
  const bool world_in_window = direct_ && world == output && window_depth_;
  GLuint target = 0;
  if (world_in_window) {
    frame_size_ = world;
  } else {
    // Allocated at the full screen size even for a smaller world, so a change of dynamic scale
    // only moves the viewport and does not reallocate.
    EnsureTarget(size);
    frame_size_ = world;
    target = fbo_;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glViewport(0, 0, frame_size_.x, frame_size_.y);
  // glClear obeys the scissor test and the write masks, so whatever earlier drawing left behind
  // must be undone or parts of the old frame would remain.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(scene.background.r, scene.background.g, scene.background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Loose meshes are enough to run the 3D pass, even without a world.
  if (scene.world || !scene.meshes.empty()) world_->Draw(scene, current_);

  // The interface at the output size over the world's picture, scaled there.
  if (direct_) {
    DropOutputTarget();
    output_size_ = output;
  } else {
    EnsureOutputTarget(output);
  }
  const GLuint surface = direct_ ? 0 : OutputFbo();
  // When the surface is the world's own target the picture is already in place, and scaling it
  // would sample the texture being drawn to.
  if (!world_in_window && surface != fbo_) {
    glBindFramebuffer(GL_FRAMEBUFFER, surface);
    ScaleWorldInto(output_size_);
  }
  // Interface items are laid out in screen units: a 1280x720 screen on a 2560x1440 output scales
  // them by 2 each way.
  const glm::vec2 to_output = glm::vec2(output_size_) / glm::vec2(size);
  ScaleDrawItems(items, to_output);
  // Sprites are resolved before the pass starts: a resolver may render icons.
  for (const engine::UiDrawItem& item : items)
    if (item.kind == engine::UiDrawItem::Kind::Image) sprites_->Find(item.sprite);
  // Bound again because preparing the output target or rendering an icon for a sprite may have
  // changed the binding or the viewport.
  glBindFramebuffer(GL_FRAMEBUFFER, surface);
  glViewport(0, 0, output_size_.x, output_size_.y);
  ui_->Begin(output_size_, &current_);
  ui_->DrawItems(items);
  if (scene.crosshair) DrawCrosshair();
  const float ui_scale = engine::Canvas::ScaleFactorFor(glm::vec2(size), glm::vec2(1280, 720), 0.5f) * to_output.y;
  if (overlay_) DrawOverlay(ui_scale, items);
  if (pending_shots_.empty()) {
    DrawNotice(ui_scale, items);
    ui_->Finish();
  } else {
    // Pictures asked for while frames went straight into the window are of
    // this frame, without the notice that announces them.
    ui_->Finish();
    // The list is emptied as the loop starts, so the next frame may go straight into the window
    // again and no picture is written twice.
    for (const std::string& path : std::exchange(pending_shots_, {})) {
      const std::string error = SaveScreenshot(path);
      if (error.empty())
        engine::Debug::Log("Screenshot saved to " + path);
      else
        engine::Debug::LogError(error);
    }
    // ReadFrame changes only the read binding, so this second pass still draws onto the same
    // surface.
    ui_->Begin(output_size_, &current_);
    DrawNotice(ui_scale, items);
    ui_->Finish();
  }
}

void Renderer::WarmUp() {
  const bool was_direct = direct_;
  const RenderStats figures = current_;
  // Set aside so that the frames drawn here do not use up pictures the user asked for; they are
  // put back at the end.
  std::vector<std::string> shots = std::exchange(pending_shots_, {});
  auto frame = [&](glm::ivec2 size, glm::ivec2 output, bool direct) {
    const glm::vec2 aspect = glm::vec2(size);
    DrawFrame(size, size, output, direct, WarmUpScene(aspect.x / aspect.y), WarmUpItems(glm::vec2(output)));
  };
  // A zero output size marks that there was no separate interface target, and the end of this
  // method then drops the one made here.
  const glm::ivec2 prepared = target_size_, prepared_output = output_fbo_ ? output_size_ : glm::ivec2(0);
  // Chunks already uploaded are set aside: their CPU copies are gone.
  ChunkCache uploaded;
  uploaded.Swap(world_->chunks());
  // Into the window; a small world scaled into the window under the
  // interface; then into the frame target with a larger interface target,
  // scaled into the window as Present does: each path's formats and copies.
  const glm::ivec2 small(30, 18);
  if (window_size_.x > 0 && window_size_.y > 0) {
    frame(window_size_, window_size_, true);
    frame(small, window_size_, true);
  }
  // World 30x18 and output 60x36 differ, so this one frame makes both targets and runs the scaling
  // between them.
  frame(small, small * 2, false);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputFbo());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // An equal-sized copy with nearest filtering, then a doubled one with linear: the two cases
  // Present chooses between.
  glBlitFramebuffer(0, 0, output_size_.x, output_size_.y, 0, 0, output_size_.x, output_size_.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBlitFramebuffer(0, 0, output_size_.x, output_size_.y, 0, 0, output_size_.x * 2, output_size_.y * 2,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Wipes the test pictures from the back buffer, so a later swap cannot show them; glFinish then
  // waits for the driver, so the cost falls here and not in the first real frame.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glFinish();
  // The targets the host prepared stay as they were.
  if (prepared.x > 0) EnsureTarget(prepared);
  if (prepared_output.x > 0) {
    EnsureOutputTarget(prepared_output);
  } else {
    DropOutputTarget();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // The test chunks are cleared while they are still in the world's cache; after the swap, the
  // same call would free the real ones.
  world_->chunks().Clear();
  world_->chunks().Swap(uploaded);
  world_->ForgetMeshes();
  direct_ = was_direct;
  current_ = figures;
  pending_shots_ = std::move(shots);
}

void Renderer::ScaleWorldInto(glm::ivec2 output) {
  // A textured triangle rather than a scaled blit: software GLs run their
  // shader code for it, where a blit takes a slower general path.
  glViewport(0, 0, output.x, output.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  scale_->Use();
  // The share of the target that holds this frame's world: 960x540 within 1280x720 gives 0.75 each
  // way, so the unused remainder is not sampled.
  scale_->Set("u_extent", glm::vec2(frame_size_) / glm::vec2(target_size_));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color_);
  glBindVertexArray(scale_vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void Renderer::DrawCrosshair() {
  // Rounded to a whole pixel so that the bars' edges fall on pixel borders and stay sharp.
  const glm::vec2 c = glm::round(glm::vec2(output_size_) * 0.5f);
  const float s = std::max(1.0f, static_cast<float>(output_size_.y) / 720.0f);
  // At 1080 pixels high s is 1.5, so arm is 17 and half is 2: bars 34 long and 4 thick. The
  // outline pass grows both by one pixel and is drawn first, leaving a dark rim around the white.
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

void Renderer::DrawOverlay(float ui_scale, const std::vector<engine::UiDrawItem>& items) {
  char line1[128], line2[160];
  // Reads last_ and not current_, whose counts are still growing while this frame is drawn.
  // snprintf cuts a line that outgrows its buffer.
  std::snprintf(line1, sizeof line1, "%.0f fps   frame %.1f ms   cpu %.1f ms", last_.fps, last_.frameMs, last_.cpuMs);
  std::snprintf(line2, sizeof line2, "chunks meshed %d (%ld)   drawn %d/%d   draw calls %d", last_.chunksMeshed,
                last_.chunksMeshedTotal, last_.chunksDrawn, last_.chunksResident, last_.drawCalls);
  const float k = ui_scale;
  const float px = 14 * k;
  const engine::UiRect box = ClearSpot(OverlayPlaces(glm::vec2(output_size_), k), items, glm::vec2(output_size_));
  ui_->AddRect(box, glm::vec4(0, 0, 0, 0.7f));
  // The two lines are stacked from the box's upper edge, each 18 units high: from 1 to 19 below
  // it, then from 19 to 37.
  ui_->AddText(line1, px, {{box.min.x + 8 * k, box.max.y - 19 * k}, {box.max.x, box.max.y - 1 * k}},
               engine::TextAnchor::MiddleLeft, glm::vec4(1));
  ui_->AddText(line2, px, {{box.min.x + 8 * k, box.max.y - 37 * k}, {box.max.x, box.max.y - 19 * k}},
               engine::TextAnchor::MiddleLeft, glm::vec4(1));
}

void Renderer::DrawNotice(float ui_scale, const std::vector<engine::UiDrawItem>& items) {
  if (notice_.empty()) return;
  // Expiry is noticed only when a frame is drawn; the text, and with it notice(), stays set until
  // then.
  if (std::chrono::steady_clock::now() >= notice_until_) {
    notice_.clear();
    return;
  }
  const float k = ui_scale;
  const engine::UiRect box =
      ClearSpot(NoticePlaces(glm::vec2(output_size_), k, notice_), items, glm::vec2(output_size_));
  ui_->AddRect(box, glm::vec4(0.05f, 0.06f, 0.09f, 0.85f));
  ui_->AddText(notice_, 20 * k, box, engine::TextAnchor::MiddleCenter, glm::vec4(1));
}

void Renderer::Present(int drawable_width, int drawable_height) {
  if (direct_ && output_size_ == glm::ivec2(drawable_width, drawable_height)) return;
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawable_width, drawable_height);
  // The scissor test would cut both the clear and the blit down to its box.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Nothing has been drawn into a target yet, so the window stays black.
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputFbo());
  // Stretches to the whole window without regard to its aspect. Equal sizes use nearest filtering,
  // which copies the pixels exactly.
  glBlitFramebuffer(0, 0, output_size_.x, output_size_.y, 0, 0, drawable_width, drawable_height, GL_COLOR_BUFFER_BIT,
                    output_size_ == glm::ivec2(drawable_width, drawable_height) ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

FrameImage Renderer::ReadFrame() {
  FrameImage image;
  // Before any frame there is nothing to read, and the image returned has zero size and no pixels.
  if (!fbo_ && !direct_) return image;
  image.width = output_size_.x;
  image.height = output_size_.y;
  image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, direct_ ? 0 : OutputFbo());
  // Reads the back buffer, where the frame was drawn; it must happen before the swap, after which
  // its contents are undefined.
  if (direct_) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return image;
}

std::string Renderer::SaveScreenshot(const std::string& path) {
  FrameImage frame = ReadFrame();
  return WritePngBottomUp(path, frame.width, frame.height, std::move(frame.rgba));
}

// Two paths: a frame in the window is queued, and the path is returned before the file exists; a
// frame in a target is written at once, and the notice follows only on success.
std::string Renderer::SaveScreenshotInFolder(const std::string& folder) {
  const std::string path = NewScreenshotPath(folder);
  if (direct_) {
    pending_shots_.push_back(path);
    ShowNotice(ScreenshotNotice(path));
    return path;
  }
  const std::string error = SaveScreenshot(path);
  if (!error.empty()) {
    engine::Debug::LogError(error);
    return {};
  }
  engine::Debug::Log("Screenshot saved to " + path);
  ShowNotice(ScreenshotNotice(path));
  return path;
}

// The stamp is local time to the second. A second picture within the same second gets "-1", the
// next "-2". Queued paths count as taken, since their files are not on disk yet and a test for
// existence alone would hand out the same name twice.
std::string Renderer::NewScreenshotPath(const std::string& folder) const {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string path;
  for (int n = 0;; ++n) {
    const std::string name = "screenshot-" + std::string(stamp) + (n ? "-" + std::to_string(n) : "") + ".png";
    path = (std::filesystem::path(folder) / name).string();
    if (!std::filesystem::exists(path) &&
        std::find(pending_shots_.begin(), pending_shots_.end(), path) == pending_shots_.end())
      break;
  }
  return path;
}

void Renderer::SetDynamicResolution(bool on) {
  if (on == dynamic_on_) return;
  dynamic_on_ = on;
  // Starts the scaling afresh each time it is switched, so a scale reached in an earlier spell
  // does not carry over.
  dynamic_.Reset();
}

void Renderer::SetChunkUploadBudget(std::size_t bytes) { world_->SetUploadBudget(bytes); }

ChunkCache::Footprint Renderer::chunkMeshFootprint() const { return world_->chunks().footprint(); }

void Renderer::RegisterSprite(const std::string& name, const SpriteImage& image) { sprites_->Register(name, image); }

void Renderer::SetSpriteResolver(std::function<void(const std::string&)> resolver) {
  sprites_->SetResolver(std::move(resolver));
}

void Renderer::RenderMeshIcon(const std::string& name, const voxel::ChunkMesh& mesh, glm::vec3 box_min,
                              glm::vec3 box_max, int pixels) {
  // A sprite resolver may call this in the middle of DrawFrame, so the framebuffer, viewport,
  // scissor and blend state are noted here and put back at the end.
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
  // Zero alpha leaves the area around the mesh transparent in the finished sprite.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  world_->DrawIcon(mesh, box_min, box_max, current_);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous_fbo));
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depth);
  // The texture is handed to the registry under `name`, which is why only the framebuffer and the
  // depth buffer are deleted here.
  sprites_->Adopt(name, color, pixels, pixels);

  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  if (scissor) glEnable(GL_SCISSOR_TEST);
  if (blend) glEnable(GL_BLEND);
}

}  // namespace platform
