/*
 * Runs the engine inside an SDL window: each frame drains the events, ticks the engine by the
 * measured time, presents and then waits for the next slot. Input events go to SdlInput first, and
 * what it does not take is checked for quit and window events. UpdateSizes is the single place
 * where the window's size and the game's height cap become the sizes that the engine, the input
 * and the renderer work with. Losing focus turns the loop into a slow wait for events, and a quit
 * request from any source ends in FinishQuit.
 */
#include "platform/desktop/sdl_host.h"

#include <SDL.h>

#include <cmath>

#include "engine/debug_log.h"
#include "platform/desktop/desktop_url.h"
#include "platform/desktop/sdl_input.h"

namespace platform {
namespace {

std::string SdlMessage(const std::string& what) { return what + ": " + SDL_GetError(); }

// The attributes apply to the next context created, so the second attempt must set all three
// again. If it fails too, the result is null and the constructor reports the error.
SDL_GLContext CreateContext(SDL_Window* window) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  if (SDL_GLContext c = SDL_GL_CreateContext(window)) return c;
  // Machines without desktop GL 3.3 may still offer GLES 3.0, which the
  // renderer keeps to.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  return SDL_GL_CreateContext(window);
}

}  // namespace

// The destructor does not run when a constructor throws, so every failure path here undoes by hand
// what was set up before it.
SdlHost::SdlHost(engine::Engine& engine, SdlHostOptions options) : engine_(engine), options_(std::move(options)) {
  // Touch screens report fingers; neither kind of event should echo as the other.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) throw SdlError(SdlMessage("SDL video"));
  // SDL reads the buffer attributes when the window is created, so they must be set before that.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The renderer draws straight into the window when the frame has the
  // window's size, so the window needs its own depth buffer.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options_.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                             options_.height, flags);
  if (!window_) {
    // The text is taken before the cleanup, whose own SDL calls could replace the error.
    const std::string message = SdlMessage("SDL window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw SdlError(message);
  }
  context_ = CreateContext(window_);
  if (!context_) {
    const std::string message = SdlMessage("OpenGL 3.3 core or OpenGL ES 3.0 context");
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw SdlError(message);
  }
  SDL_GL_MakeCurrent(window_, context_);
  SDL_GL_SetSwapInterval(options_.vsync ? 1 : 0);
  try {
    renderer_ = std::make_unique<Renderer>(options_.renderer);
  } catch (...) {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw;
  }
  // This must exist before the first UpdateSizes, which hands it the sizes.
  input_ = std::make_unique<SdlInput>(engine_.input());

  engine::ApplicationState& app = engine_.app();
  app.fullScreen = options_.fullscreen;
  // Only the height counts: the width follows from the window's aspect, and zero or less removes
  // the cap. The hooks capture this host, so the destructor has to clear them.
  app.setResolutionHook = [this](int, int height, bool) {
    height_cap_ = height > 0 ? height : 0;
    UpdateSizes();
  };
  app.openUrlHook = [](const std::string& url) {
    if (auto desktop = DesktopUrlFor(url)) {
      if (SDL_OpenURL(desktop->c_str()) != 0) engine::Debug::LogWarning(SdlMessage("OpenURL " + *desktop));
    } else {
      engine::Debug::LogWarning("OpenURL: not opened on the desktop: " + url);
    }
  };
  UpdateSizes();
  renderer_->WarmUp();
  // Timing starts after the warm-up, so that the first Tick does not include it.
  last_counter_ = SDL_GetPerformanceCounter();
}

// The renderer goes while its GL context still exists, and the context goes before its window.
SdlHost::~SdlHost() {
  engine::ApplicationState& app = engine_.app();
  app.setResolutionHook = nullptr;
  app.openUrlHook = nullptr;
  input_.reset();
  renderer_.reset();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

unsigned SdlHost::windowId() const { return SDL_GetWindowID(window_); }

void SdlHost::UpdateSizes() {
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  SDL_GetWindowSize(window_, &ww, &wh);
  // At least one pixel each way keeps the aspect below from dividing by zero.
  drawable_ = glm::max(glm::ivec2(dw, dh), glm::ivec2(1));
  render_size_ = drawable_;
  // A cap only shrinks. A drawable of 2560x1440 with a cap of 720 has an aspect of 1.78 and
  // renders at 1280x720; one of 1000x600 is below the cap and stays as it is.
  if (height_cap_ > 0 && drawable_.y > height_cap_) {
    const double aspect = static_cast<double>(drawable_.x) / drawable_.y;
    render_size_ = glm::ivec2(static_cast<int>(std::lround(height_cap_ * aspect)), height_cap_);
  }
  engine::ApplicationState& app = engine_.app();
  app.screenWidth = render_size_.x;
  app.screenHeight = render_size_.y;
  // The desktop full-screen flag contains this bit, so the test holds for both kinds of full
  // screen.
  app.fullScreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  input_->SetSizes(glm::ivec2(ww, wh), render_size_);
  // The world stays at the capped size; the interface is drawn at the window's pixels.
  renderer_->SetOutputSize(drawable_);
  renderer_->SetWindowSize(drawable_);
  renderer_->PrepareTargets(render_size_);
}

void SdlHost::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

void SdlHost::HandleEvent(const SDL_Event& e) {
  if (input_->Handle(e)) {
    // The input has already queued the key for the game at this point. Skipping repeats makes a
    // held F2 save one picture and a held F3 toggle once.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      if (e.key.keysym.scancode == SDL_SCANCODE_F2) {
        const std::string& folder = !screenshot_folder_.empty() ? screenshot_folder_ : engine_.app().dataDir;
        renderer_->SaveScreenshotInFolder(folder.empty() ? "." : folder);
      } else if (e.key.keysym.scancode == SDL_SCANCODE_F3) {
        renderer_->ToggleOverlay();
      }
    }
    return;
  }
  if (e.type == SDL_QUIT) engine_.app().quitRequested = true;
  if (e.type == SDL_WINDOWEVENT) HandleWindowEvent(e);
}

void SdlHost::HandleWindowEvent(const SDL_Event& e) {
  if (e.window.windowID != SDL_GetWindowID(window_)) return;
  switch (e.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      UpdateSizes();
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetFocus(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetFocus(true);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      engine_.app().quitRequested = true;
      break;
    default:
      break;
  }
}

void SdlHost::SetFocus(bool focused) {
  // Nothing changes if the state is already the wanted one, so repeated focus events send no
  // second pause or resume.
  if (focused == !paused_) return;
  paused_ = !focused;
  if (paused_) {
    input_->ReleaseAll();
    engine_.SendApplicationPause(true);
  } else {
    engine_.SendApplicationPause(false);
    last_counter_ = SDL_GetPerformanceCounter();  // the time away is no frame time
    // Zero makes Pace start a new schedule.
    next_frame_at_ = 0;
  }
}

void SdlHost::FinishQuit() {
  if (quit_) return;
  engine_.SendApplicationQuit();
  // Set after the event is sent and tested on entry, so a later call sends nothing.
  quit_ = true;
}

bool SdlHost::Frame() {
  if (quit_) return false;
  PollEvents();
  // Checked here for a closed window and again after the Tick, where the game itself may ask to
  // quit.
  if (engine_.app().quitRequested) {
    FinishQuit();
    return false;
  }
  if (paused_) {
    Present();
    // Waiting takes the event it wakes for: handled now, not lost behind the
    // poll sentinel SDL queues.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
    return true;
  }
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double dt = static_cast<double>(now - last_counter_) / static_cast<double>(SDL_GetPerformanceFrequency());
  last_counter_ = now;
  engine_.Tick(dt);
  // Paused rounds return earlier and are not counted.
  ++frames_;
  Present();
  if (engine_.app().quitRequested) {
    FinishQuit();
    return false;
  }
  Pace();
  return true;
}

void SdlHost::Present() {
  renderer_->Present(drawable_.x, drawable_.y);
  SDL_GL_SwapWindow(window_);
}

bool SdlHost::ResizeWindow(glm::ivec2 points) {
  SDL_SetWindowSize(window_, points.x, points.y);
  for (int i = 0; i < 200; ++i) {
    PollEvents();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (glm::ivec2(w, h) == points) {
      // The size event may not have come yet, so the sizes are refreshed directly before
      // returning.
      UpdateSizes();
      return true;
    }
    SDL_Delay(5);
  }
  return false;
}

void SdlHost::Run() {
  while (Frame()) {
  }
}

// Sleeps until the frame's slot in a fixed schedule. At 50 frames a second the interval is 20 ms;
// if the slot is 5.9 ms away, the delay is cut to 5 whole milliseconds. The next slot is counted
// from the last slot and not from the current time, so such rounding does not add up. A rate of
// zero or less means no pacing.
void SdlHost::Pace() {
  const int fps = engine_.app().targetFrameRate;
  if (fps <= 0) return;
  const double interval = 1.0 / fps;
  const double now =
      static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
  // A frame that ran late starts a new schedule instead of a burst of short ones.
  if (next_frame_at_ == 0 || now - next_frame_at_ > interval) {
    next_frame_at_ = now + interval;
    return;
  }
  if (next_frame_at_ > now) SDL_Delay(static_cast<Uint32>((next_frame_at_ - now) * 1000));
  next_frame_at_ += interval;
}

}  // namespace platform
