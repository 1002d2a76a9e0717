#pragma once
// The browser host: the page's canvas with a WebGL 2 context, the renderer,
// touch, mouse and keys through emscripten's html5 events, and frames driven
// by the page (each Frame() is one animation frame).
//
//   - Touches are the fingers 1, 2, … (the smallest free id when a finger
//     lands), the left mouse button is finger 0, as on the desktop.
//     Positions are render pixels, origin bottom-left. Touch events are
//     consumed, so the page neither scrolls nor zooms under a finger.
//   - The render size is the canvas's CSS size times the device pixel ratio,
//     capped in height when the game asks for a lower resolution.
//   - A hidden tab, a page being left, frozen or put away (pagehide, freeze:
//     a phone's browser in the background) and a cover over the game (the
//     portrait "turn your phone" sign) send OnApplicationPause(true): the
//     game saves, the steps and the sound stop; once all are gone the game
//     resumes without a jump in time.
//   - Stop() (another tab takes the game over) saves as a pause does and
//     ends the frames for good.
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "platform/render/renderer.h"

namespace platform {

struct WebHostOptions {
  std::string canvas = "#canvas";
  RendererOptions renderer;
};

class WebHost {
 public:
  // Creates the WebGL 2 context on the canvas; throws RenderError without one.
  WebHost(engine::Engine& engine, WebHostOptions options = {});
  ~WebHost();
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // One frame on the page's clock; false once the game quit.
  bool Frame();

  Renderer& renderer() { return *renderer_; }
  glm::ivec2 renderSize() const { return render_size_; }
  bool isPaused() const { return paused_; }
  long frames() const { return frames_; }

  // Event entry points (the html5 callbacks call these).
  void Touch(int browser_id, engine::TouchPhase phase, glm::vec2 css);
  void Mouse(engine::TouchPhase phase, glm::vec2 css);
  void Key(const std::string& code, bool down);
  void Wheel(float steps);
  void SetHidden(bool hidden);
  void SetCovered(bool covered);
  void Stop();
  // The host of the page's game, for the page's calls (nullptr before it).
  static WebHost* Current();
  // Lifts every held key, finger and button (the page lost focus).
  void ReleaseAll();

 private:
  void UpdateSizes();
  glm::vec2 ToRender(glm::vec2 css) const;

  engine::Engine& engine_;
  WebHostOptions options_;
  int context_ = 0;
  std::unique_ptr<Renderer> renderer_;
  glm::vec2 css_size_{1};
  glm::ivec2 drawable_{1};
  glm::ivec2 render_size_{1};
  glm::ivec2 told_drawable_{0}, told_render_size_{0};  // what the renderer was last told
  int height_cap_ = 0;
  std::map<int, int> fingers_;                 // browser touch id -> finger
  std::map<int, glm::vec2> finger_positions_;  // by finger
  bool mouse_down_ = false;
  glm::vec2 mouse_{0};
  std::map<std::string, engine::Key> held_;  // by key code
  void UpdatePause();

  bool hidden_ = false;
  bool covered_ = false;
  bool paused_ = false;
  bool quit_ = false;
  long frames_ = 0;
  double last_ms_ = 0;
};

}  // namespace platform
