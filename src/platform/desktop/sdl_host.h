#pragma once
// The desktop host: an SDL2 window with an OpenGL context, the renderer, the
// input of mouse, touch screen and keyboard, and the frame loop on the real
// clock.
//
//   - The engine's screen is the render size in pixels: the window's drawable
//     size (high-DPI aware), capped in height when the game asked for a lower
//     resolution (Screen.SetResolution), at the window's aspect. The frame is
//     scaled to the window. Whether the window is full screen is the player's
//     choice (--fullscreen); the game's own request does not change it.
//   - Focus loss sends OnApplicationPause(true) (the game saves) and stops the
//     frame loop: no steps run, the last frame stays on screen. Focus gain
//     sends OnApplicationPause(false) and resumes without a jump in time.
//   - Closing the window takes the normal quit path: the frame ends, the quit
//     event is sent (the game saves), and Frame() returns false.
//   - F2 saves a screenshot into the data folder, F3 toggles the overlay; both
//     keys also reach the game.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "platform/render/renderer.h"

struct SDL_Window;
union SDL_Event;

namespace platform {

class SdlInput;

struct SdlHostOptions {
  int width = 1280;  // window size in points
  int height = 720;
  bool fullscreen = false;
  bool hidden = false;  // no window on screen: tests, benchmarks, screenshot runs
  bool vsync = true;
  std::string title = "Tombeck";
  RendererOptions renderer;
};

class SdlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SdlHost {
 public:
  // Opens the window and the GL context; throws SdlError (no display, no
  // suitable GL) or RenderError.
  SdlHost(engine::Engine& engine, SdlHostOptions options = {});
  ~SdlHost();
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // One frame: events, a Tick on the real clock, present. False once the run
  // is over (the quit event has been sent).
  bool Frame();
  // Frames until the game quits or the window is closed.
  void Run();
  // Shows the renderer's last frame in the window (Frame does this itself).
  void Present();
  // Resizes the window to `points` and waits (a second at most) for it to
  // take the size, handling the window's events meanwhile; false if it did
  // not. For benchmarks that compare sizes in one run.
  bool ResizeWindow(glm::ivec2 points);

  Renderer& renderer() { return *renderer_; }
  glm::ivec2 renderSize() const { return render_size_; }
  glm::ivec2 drawableSize() const { return drawable_; }
  unsigned windowId() const;
  bool isPaused() const { return paused_; }
  bool hasQuit() const { return quit_; }
  long frames() const { return frames_; }
  // Where F2 writes; the engine's data folder unless set.
  void SetScreenshotFolder(std::string folder) { screenshot_folder_ = std::move(folder); }

 private:
  void PollEvents();
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_Event& e);
  void UpdateSizes();
  void SetFocus(bool focused);
  void FinishQuit();
  void Pace();

  engine::Engine& engine_;
  SdlHostOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<SdlInput> input_;
  glm::ivec2 drawable_{0};
  glm::ivec2 render_size_{0};
  int height_cap_ = 0;  // 0: none
  bool paused_ = false;
  bool quit_ = false;
  long frames_ = 0;
  std::uint64_t last_counter_ = 0;
  double next_frame_at_ = 0;
  std::string screenshot_folder_;
};

}  // namespace platform
