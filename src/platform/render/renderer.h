#pragma once
// The renderer: one frame is the world (RenderScene), then the engine's
// interface widgets in draw order, then the crosshair and the F3 overlay. The
// world is drawn at the engine's screen size (the boot's height cap keeps it
// within a phone's budget), or less under dynamic resolution; the interface
// is drawn at the output size (the window's drawable pixels, SetOutputSize),
// so text stays sharp on a high-density screen. One composite: the world goes
// straight into the window when it has the window's size (a software GL then
// rasterizes while the frame is recorded instead of all at once in a final
// copy), otherwise into the world's target, scaled once into the window,
// and the interface is drawn over it there. Only a kept frame (SetKeepFrames,
// or one a picture was asked of) goes into the renderer's own targets, which
// Present scales into the window and which stay readable at any time
// (screenshots from scripts).
//
// Needs a current OpenGL 3.3 core (or OpenGL ES 3.0) context for its whole
// life; everything it draws stays within what GLES 3.0 offers.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/ui_tree.h"
#include "platform/render/chunk_cache.h"
#include "platform/render/dynamic_resolution.h"
#include "platform/render/render_scene.h"
#include "platform/render/render_stats.h"
#include "platform/render/sprite_images.h"

namespace engine {
class Engine;
}

namespace platform {

class FontCache;
class GlProgram;
class SpriteRegistry;
class UiPass;
class WorldPass;

struct RendererOptions {
  std::string fontDir = "/usr/share/fonts/truetype/dejavu";
  // Whether the window's framebuffer has a depth buffer, so that a world of
  // the window's size can be drawn straight into it. Without one the world
  // always goes through its target (a page's canvas then needs no depth
  // buffer of its own, cleared by the browser at every frame).
  bool windowHasDepth = true;
};

// A frame read back: rows bottom to top, RGBA, origin bottom-left like touches.
struct FrameImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  glm::u8vec4 Pixel(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
};

class Renderer {
 public:
  // Throws RenderError when the context is too old or a shader fails.
  explicit Renderer(RendererOptions options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws a frame at the engine's screen size. Call it from the engine's
  // render hook, so the interface shows this frame's state.
  void Render(engine::Engine& engine, const RenderScene& scene);
  // Draws a small scene with one of everything a frame can hold, into the
  // window's back buffer and into the frame targets, and clears them again: a
  // GL driver builds the code for each shader and state on first use (tens of
  // milliseconds each on a software GL), which the host pays here at start
  // instead of in the first frame of the world. Leaves no chunk, mesh or
  // figure of its own behind; chunks uploaded before stay as they were.
  void WarmUp();
  // Copies the last frame into the window's framebuffer, scaled to fill it
  // (nothing to do when it was drawn there).
  void Present(int drawable_width, int drawable_height);
  // The pixels the interface is drawn at (the window's drawable size); zero
  // or unset: the engine's screen size.
  void SetOutputSize(glm::ivec2 pixels) { output_request_ = pixels; }
  // Shows `text` over the frame for `seconds` (what F2 saved, and where).
  void ShowNotice(const std::string& text, double seconds = 3.0);
  const std::string& notice() const { return notice_; }
  // The window's drawable size in pixels; the host keeps it current.
  void SetWindowSize(glm::ivec2 drawable) { window_size_ = drawable; }
  // Makes the frame targets for a world of `world` pixels now, when they
  // will be needed (the world, the interface and the window differ in size):
  // a resize then costs its frame nothing.
  void PrepareTargets(glm::ivec2 world);
  // Always render into the frame target, so that the last frame can still be
  // read after the window swapped (scripts that take pictures between frames).
  void SetKeepFrames(bool keep) { keep_frames_ = keep; }
  // Whether the last frame went straight into the window.
  bool drewIntoWindow() const { return direct_; }
  // Dynamic resolution (dynamic_resolution.h): the world drawn at fewer
  // pixels while frames miss 60 a second. Off by default; never for kept
  // frames, whose pictures a script compares.
  void SetDynamicResolution(bool on);
  bool isDynamicResolution() const { return dynamic_on_; }
  DynamicResolution& dynamicResolution() { return dynamic_; }
  // The size the last frame's world was drawn at.
  glm::ivec2 worldSize() const { return frame_size_; }

  // The last frame as PNG; empty on success, else the error (naming the file).
  // A frame drawn into the window is readable only until the window swaps.
  std::string SaveScreenshot(const std::string& path);
  // Into `folder` as "screenshot-YYYYMMDD-HHMMSS[-N].png"; returns the path
  // written, or empty after logging why not. A frame drawn into the window may
  // already be gone: the picture is then the next frame, drawn into the frame
  // target and written at the end of its Render (errors are logged then).
  std::string SaveScreenshotInFolder(const std::string& folder);
  FrameImage ReadFrame();
  // The size of the frame ReadFrame returns: the output size.
  glm::ivec2 frameSize() const { return output_size_; }

  // About how many bytes of chunk meshes a frame uploads (nearest first).
  void SetChunkUploadBudget(std::size_t bytes);
  void SetOverlayVisible(bool visible) { overlay_ = visible; }
  void ToggleOverlay() { overlay_ = !overlay_; }
  bool isOverlayVisible() const { return overlay_; }
  // The last completed frame's figures.
  const RenderStats& stats() const { return last_; }
  // The chunk meshes held on the GPU: their quads and the bytes they take.
  ChunkCache::Footprint chunkMeshFootprint() const;

  // Sprites by name for the interface's images: registered ones, the
  // built-in shapes (sprite_images.h), then the resolver, asked once per
  // unknown name before the frame that first shows it; it may register the
  // name (RegisterSprite, RenderMeshIcon). Unresolved names draw as plain
  // rectangles and are logged once.
  void RegisterSprite(const std::string& name, const SpriteImage& image);
  void SetSpriteResolver(std::function<void(const std::string& name)> resolver);
  // Renders a mesh (a house model's preview mesh) from above the front-left
  // corner, its box [box_min, box_max] in mesh coordinates fitted to a square
  // of `pixels`, and registers the picture as sprite `name`.
  void RenderMeshIcon(const std::string& name, const voxel::ChunkMesh& mesh, glm::vec3 box_min, glm::vec3 box_max,
                      int pixels = 128);

 private:
  // `size` is the screen's (the interface's units), `world` what the world is
  // drawn at (at most `size`), `output` the interface's pixels.
  void DrawFrame(glm::ivec2 size, glm::ivec2 world, glm::ivec2 output, bool direct, const RenderScene& scene,
                 std::vector<engine::UiDrawItem> items);
  void EnsureTarget(glm::ivec2 size);
  void EnsureOutputTarget(glm::ivec2 size);
  void DropOutputTarget();
  std::string NewScreenshotPath(const std::string& folder) const;
  // Scales the world's picture over the bound framebuffer's `output` pixels.
  void ScaleWorldInto(glm::ivec2 output);
  void DrawCrosshair();
  void DrawOverlay(float ui_scale, const std::vector<engine::UiDrawItem>& items);
  void DrawNotice(float ui_scale, const std::vector<engine::UiDrawItem>& items);
  unsigned OutputFbo() const { return output_fbo_ ? output_fbo_ : fbo_; }

  std::unique_ptr<SpriteRegistry> sprites_;
  std::unique_ptr<FontCache> fonts_;
  std::unique_ptr<WorldPass> world_;
  std::unique_ptr<UiPass> ui_;
  std::unique_ptr<GlProgram> scale_;  // the world's picture into the window
  unsigned scale_vao_ = 0;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  glm::ivec2 frame_size_{0};   // this frame's world picture
  glm::ivec2 target_size_{0};  // the world's frame target, when there is one
  // The interface's target when it is larger than the world's; else the
  // world's target is drawn on directly.
  unsigned output_fbo_ = 0, output_color_ = 0;
  glm::ivec2 output_size_{0}, output_request_{0};
  std::string notice_;
  std::chrono::steady_clock::time_point notice_until_{};
  glm::ivec2 window_size_{0};
  bool keep_frames_ = false;
  bool direct_ = false;
  bool dynamic_on_ = false;
  DynamicResolution dynamic_;
  bool window_depth_ = true;
  std::vector<std::string> pending_shots_;  // written at the end of the next Render
  bool overlay_ = false;
  RenderStats current_, last_;
  std::chrono::steady_clock::time_point last_frame_{};
  bool has_last_frame_ = false;
};

}  // namespace platform
