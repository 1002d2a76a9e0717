/*
 * Connects the page's html5 events and its frame clock to the engine and the renderer. The
 * callbacks carry the host as user data and call its entry points, which turn positions into
 * render pixels and queue input on the engine. Frame looks for a stop or a quit, refreshes the
 * sizes, then ticks and presents unless paused. The flags hidden_, covered_ and quit_ meet in
 * UpdatePause, which pauses engine and sound together. Calls from the page's scripts find the host
 * through current_host and do nothing while it is null.
 */
#include "platform/web/web_host.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/render/gl.h"
#include "platform/render/gl_program.h"

namespace platform {
namespace {

using engine::TouchPhase;

std::optional<engine::Key> KeyForCode(const std::string& code) {
  using engine::Key;
  // Both shift codes give the same Key, so one game key can be held by two physical ones;
  // WebHost::Key counts holders for that reason.
  static const std::map<std::string, Key> keys = {
      {"KeyW", Key::W},      {"KeyA", Key::A},          {"KeyS", Key::S},           {"KeyD", Key::D},
      {"Space", Key::Space}, {"ShiftLeft", Key::Shift}, {"ShiftRight", Key::Shift}, {"Escape", Key::Escape},
      {"F2", Key::F2},       {"F3", Key::F3},           {"Digit1", Key::Num1},      {"Digit2", Key::Num2},
      {"Digit3", Key::Num3}, {"Digit4", Key::Num4},     {"Digit5", Key::Num5},      {"Digit6", Key::Num6},
      {"Digit7", Key::Num7}, {"Digit8", Key::Num8},     {"Digit9", Key::Num9},
  };
  auto it = keys.find(code);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
  auto* host = static_cast<WebHost*>(self);
  const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                           : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                           : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                                : TouchPhase::Canceled;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists fingers that did not cause it. Without this test a second finger
    // landing would report the first as Began again.
    if (!t.isChanged) continue;
    host->Touch(static_cast<int>(t.identifier), phase,
                glm::vec2(static_cast<float>(t.targetX), static_cast<float>(t.targetY)));
  }
  return EM_TRUE;  // no scrolling, zooming or mouse echo under a finger
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
  // A move has no button of its own, so it passes whatever the field says; WebHost::Mouse drops it
  // unless the left button is down.
  if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  const TouchPhase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? TouchPhase::Began
                           : type == EMSCRIPTEN_EVENT_MOUSEUP ? TouchPhase::Ended
                                                              : TouchPhase::Moved;
  static_cast<WebHost*>(self)->Mouse(phase, glm::vec2(static_cast<float>(e->targetX), static_cast<float>(e->targetY)));
  return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
  if (e->repeat) return EM_TRUE;
  if (!KeyForCode(e->code)) return EM_FALSE;  // the page's own keys (reload, developer tools) stay the page's
  static_cast<WebHost*>(self)->Key(e->code, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void* self) {
  const double dy = e->deltaY;
  // One event is one step, however large the delta: -120 gives 1, 3 gives -1, and a purely
  // sideways scroll gives nothing.
  if (dy != 0) static_cast<WebHost*>(self)->Wheel(dy < 0 ? 1.0f : -1.0f);
  return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
  static_cast<WebHost*>(self)->SetHidden(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnBlur(int type, const EmscriptenFocusEvent*, void* self) {
  // Keys held while the page loses focus never see their key-up.
  if (type == EMSCRIPTEN_EVENT_BLUR) static_cast<WebHost*>(self)->ReleaseAll();
  return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void* self) {
  static_cast<WebHost*>(self)->SetHidden(true);  // the page is leaving: save as on a hidden tab
  // Null lets the page close without a "leave this page?" prompt.
  return nullptr;
}

WebHost* current_host = nullptr;

// clang-format off
EM_JS(int, tombeck_page_stopped, (), { return window.tombeck && window.tombeck.stopBeforeStart ? 1 : 0; });
// suspend and resume return promises; the empty catches keep a refusal from surfacing as an
// unhandled rejection. Before the sound player opens its context there is nothing to pause.
EM_JS(void, tombeck_sound_pause, (int paused), {
  const audio = Module.tombeckAudio;
  if (!audio || audio.context.state === "closed") return;
  if (paused) audio.context.suspend().catch(() => {});
  else audio.context.resume().catch(() => {});  // refused until a touch where the browser asks for one
});
// A page frozen or put away in the background says so with freeze and
// pagehide, not always with visibilitychange (phones); and a cover over the
// game (the portrait sign) pauses it too.
EM_JS(void, tombeck_watch_page, (), {
  const hidden = (on) => Module._tombeck_page_hidden(on ? 1 : 0);
  document.addEventListener("freeze", () => hidden(true));
  document.addEventListener("resume", () => hidden(document.hidden));
  window.addEventListener("pagehide", () => hidden(true));
  window.addEventListener("pageshow", () => hidden(document.hidden));
  const portrait = matchMedia("(orientation: portrait) and (max-width: 700px)");
  const cover = () => Module._tombeck_set_covered(portrait.matches ? 1 : 0);
  if (portrait.addEventListener) portrait.addEventListener("change", cover);
  else portrait.addListener(cover);
  cover();
  if (document.hidden) hidden(true);  // opened in the background: no change event comes
});
// clang-format on

}  // namespace

WebHost* WebHost::Current() { return current_host; }

// The order matters: the context is made current before the renderer is built, the renderer exists
// before UpdateSizes talks to it, and the callbacks come last because they reach into both.
WebHost::WebHost(engine::Engine& engine, WebHostOptions options) : engine_(engine), options_(std::move(options)) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.antialias = EM_FALSE;
  // The world is drawn into a target of its own with its depth buffer, then
  // scaled into the canvas under the interface: the canvas needs none.
  attributes.depth = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_FALSE;
  context_ = static_cast<int>(emscripten_webgl_create_context(options_.canvas.c_str(), &attributes));
  if (context_ <= 0) throw RenderError("this browser offers no WebGL 2 context on " + options_.canvas);
  emscripten_webgl_make_context_current(context_);
  options_.renderer.windowHasDepth = false;
  renderer_ = std::make_unique<Renderer>(options_.renderer);

  engine::ApplicationState& app = engine_.app();
  // Only the height is used, as a cap; zero or less removes it. The sizes are updated at once, so
  // the engine's screenWidth and screenHeight are already right when the hook returns.
  app.setResolutionHook = [this](int, int height, bool) {
    height_cap_ = height > 0 ? height : 0;
    UpdateSizes();
  };
  UpdateSizes();
  renderer_->WarmUp();

  const char* canvas = options_.canvas.c_str();
  emscripten_set_touchstart_callback(canvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(canvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(canvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(canvas, this, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(canvas, this, EM_FALSE, OnMouse);
  // Moves and releases are heard on the whole window, so a drag that leaves the canvas still ends;
  // a press counts on the canvas only.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnMouse);
  emscripten_set_wheel_callback(canvas, this, EM_FALSE, OnWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, OnVisibility);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnBlur);
  emscripten_set_beforeunload_callback(this, OnBeforeUnload);
  // Set after WarmUp, so that its time does not count into the first frame.
  last_ms_ = emscripten_get_now();
  // Must come before tombeck_watch_page, which calls back into tombeck_set_covered at once;
  // without a current host that first answer would be lost.
  current_host = this;
  tombeck_watch_page();
}

WebHost::~WebHost() {
  // The listeners added by tombeck_watch_page stay on the page; once this is null their calls find
  // no host and do nothing.
  if (current_host == this) current_host = nullptr;
  emscripten_html5_remove_all_event_listeners();
  // The renderer goes while its context still exists, since its GL objects belong to that context.
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Example: a canvas of 800x600 CSS pixels at ratio 2 gives a drawable of 1600x1200; a height cap
// of 720 then gives a render size of 960x720. The lower bound of 1 keeps a collapsed canvas from
// causing a division by zero here and in ToRender.
void WebHost::UpdateSizes() {
  double w = 0, h = 0;
  emscripten_get_element_css_size(options_.canvas.c_str(), &w, &h);
  css_size_ = glm::max(glm::vec2(static_cast<float>(w), static_cast<float>(h)), glm::vec2(1));
  const double ratio = emscripten_get_device_pixel_ratio();
  drawable_ = glm::max(glm::ivec2(static_cast<int>(std::lround(w * ratio)), static_cast<int>(std::lround(h * ratio))),
                       glm::ivec2(1));
  render_size_ = drawable_;
  if (height_cap_ > 0 && drawable_.y > height_cap_) {
    const double aspect = static_cast<double>(drawable_.x) / drawable_.y;
    render_size_ = glm::ivec2(static_cast<int>(std::lround(height_cap_ * aspect)), height_cap_);
  }
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(options_.canvas.c_str(), &cw, &ch);
  // Setting a canvas's size clears it even when the size is the same, so it is set only on a
  // difference.
  if (cw != drawable_.x || ch != drawable_.y)
    emscripten_set_canvas_element_size(options_.canvas.c_str(), drawable_.x, drawable_.y);
  engine::ApplicationState& app = engine_.app();
  app.screenWidth = render_size_.x;
  app.screenHeight = render_size_.y;
  app.fullScreen = EM_ASM_INT({ return document.fullscreenElement ? 1 : 0; }) != 0;
  // Polled every frame: the renderer hears of a change only.
  if (drawable_ == told_drawable_ && render_size_ == told_render_size_) return;
  // The told sizes start at 0 and real ones are at least 1, so the first call always reaches the
  // renderer.
  told_drawable_ = drawable_;
  told_render_size_ = render_size_;
  // The world at the capped size; the interface at the canvas's pixels.
  renderer_->SetOutputSize(drawable_);
  renderer_->SetWindowSize(drawable_);
  renderer_->PrepareTargets(render_size_);
}

// Scales and flips y. With CSS size 800x600 and render size 960x720, (200, 150) becomes (240,
// 540).
glm::vec2 WebHost::ToRender(glm::vec2 css) const {
  return glm::vec2(css.x * static_cast<float>(render_size_.x) / css_size_.x,
                   (css_size_.y - css.y) * static_cast<float>(render_size_.y) / css_size_.y);
}

void WebHost::Touch(int browser_id, TouchPhase phase, glm::vec2 css) {
  const glm::vec2 p = ToRender(css);
  if (phase == TouchPhase::Began) {
    if (fingers_.count(browser_id)) return;
    // Id 0 belongs to the mouse. With fingers 1 and 2 down, lifting 1 makes the next finger to
    // land 1 again.
    int id = 1;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
    fingers_[browser_id] = id;
    finger_positions_[id] = p;
    engine_.input().QueueTouch(id, phase, p);
    return;
  }
  auto it = fingers_.find(browser_id);
  // A finger that ReleaseAll canceled may still be on the glass; its later moves and its end are
  // dropped here until it lands anew.
  if (it == fingers_.end()) return;
  const int id = it->second;
  // Kept so that ReleaseAll can cancel the finger at its last known place.
  finger_positions_[id] = p;
  engine_.input().QueueTouch(id, phase, p);
  if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
    fingers_.erase(it);
    finger_positions_.erase(id);
  }
}

void WebHost::Mouse(TouchPhase phase, glm::vec2 css) {
  if (phase == TouchPhase::Began && mouse_down_) return;
  if (phase != TouchPhase::Began && !mouse_down_) return;
  mouse_ = ToRender(css);
  mouse_down_ = phase == TouchPhase::Began || phase == TouchPhase::Moved;
  engine_.input().QueueTouch(0, phase, mouse_);
}

// The engine hears the first press and the last release of a game key. With both shifts down,
// lifting the left one queues nothing, as the right still holds Key::Shift; lifting that one
// queues the release.
void WebHost::Key(const std::string& code, bool down) {
  const auto key = KeyForCode(code);
  if (!key) return;
  auto holding = [&] {
    return std::count_if(held_.begin(), held_.end(), [&](const auto& h) { return h.second == *key; });
  };
  if (down) {
    if (held_.count(code)) return;
    const bool first = holding() == 0;
    held_[code] = *key;
    if (first) engine_.input().QueueKey(*key, true);
    if (*key == engine::Key::F3) renderer_->ToggleOverlay();
  } else {
    // Erased before counting, so holding() sees only the other holders. ReleaseAll passes a
    // reference to the erased entry's own code, so nothing after this line may read code.
    if (!held_.erase(code)) return;
    if (holding() == 0) engine_.input().QueueKey(*key, false);
  }
}

void WebHost::Wheel(float steps) { engine_.input().QueueWheel(steps); }

void WebHost::ReleaseAll() {
  if (mouse_down_) {
    mouse_down_ = false;
    engine_.input().QueueTouch(0, TouchPhase::Canceled, mouse_);
  }
  for (const auto& [browser_id, id] : fingers_)
    engine_.input().QueueTouch(id, TouchPhase::Canceled, finger_positions_[id]);
  fingers_.clear();
  finger_positions_.clear();
  while (!held_.empty()) Key(held_.begin()->first, false);
}

void WebHost::SetHidden(bool hidden) {
  hidden_ = hidden;
  UpdatePause();
}

void WebHost::SetCovered(bool covered) {
  covered_ = covered;
  UpdatePause();
}

// Acts only when the combined state changes: a tab both hidden and covered stays paused until both
// flags clear, and the engine gets one pause message, not two.
void WebHost::UpdatePause() {
  const bool pause = hidden_ || covered_ || quit_;
  if (pause == paused_) return;
  paused_ = pause;
  tombeck_sound_pause(pause ? 1 : 0);
  if (!pause) {
    engine_.SendApplicationPause(false);
    last_ms_ = emscripten_get_now();  // the time away is no frame time
    return;
  }
  // Releases are queued before the pause message, so no key or finger stays held across the time
  // away.
  ReleaseAll();
  engine_.SendApplicationPause(true);
}

// The pause goes out through hidden_ while quit_ is still false. If the host was already paused,
// no second one is sent. From then on quit_ keeps UpdatePause at paused, so a later pageshow
// cannot resume the game.
void WebHost::Stop() {
  if (quit_) return;
  hidden_ = true;
  UpdatePause();  // saves, as a hidden tab does
  quit_ = true;
}

bool WebHost::Frame() {
  // Catches a stop the page left as a flag, since tombeck_stop does nothing before a host exists.
  if (!quit_ && tombeck_page_stopped()) Stop();
  if (quit_) return false;
  if (engine_.app().quitRequested) {
    // Set first, so later frames return above and the quit message is sent once.
    quit_ = true;
    engine_.SendApplicationQuit();
    return false;
  }
  UpdateSizes();
  // True keeps the page asking for frames, so the game can go on once the pause ends.
  if (paused_) return true;
  const double now = emscripten_get_now();
  // A frame after a long stall (a busy tab) counts as a tenth of a second.
  const double dt = std::min((now - last_ms_) / 1000.0, 0.1);
  last_ms_ = now;
  engine_.Tick(dt);
  ++frames_;
  renderer_->Present(drawable_.x, drawable_.y);
  return true;
}

}  // namespace platform

// The size the last frame's world was drawn at, "WxH" (dynamic resolution
// lowers it): bench/web/figures.js reports it.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tombeck_world_size() {
  // The page reads this buffer and must not free it; the next call overwrites it. Two ints, the
  // "x" and the final zero take at most 24 bytes. Without a host the answer is "".
  static char answer[32];
  answer[0] = 0;
  if (auto* host = platform::WebHost::Current()) {
    const glm::ivec2 size = host->renderer().worldSize();
    std::snprintf(answer, sizeof answer, "%dx%d", size.x, size.y);
  }
  return answer;
}

// The page's calls into the running game's host (web/tombeck_pre.js, the
// page's tests).
extern "C" {
// Shares hidden_ with the visibilitychange callback, so the latest of the two decides.
EMSCRIPTEN_KEEPALIVE void tombeck_page_hidden(int hidden) {
  if (auto* host = platform::WebHost::Current()) host->SetHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void tombeck_set_covered(int covered) {
  if (auto* host = platform::WebHost::Current()) host->SetCovered(covered != 0);
}
EMSCRIPTEN_KEEPALIVE void tombeck_stop() {
  if (auto* host = platform::WebHost::Current()) host->Stop();
}
// Gives 0 without a host as well as for a running one; after Stop it stays 1.
EMSCRIPTEN_KEEPALIVE int tombeck_paused() {
  auto* host = platform::WebHost::Current();
  return host && host->isPaused() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE double tombeck_frames() {
  auto* host = platform::WebHost::Current();
  return host ? static_cast<double>(host->frames()) : 0;
}
}
