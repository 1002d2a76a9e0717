#include "app/script/script_runner.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <ostream>

#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "game/data/data_path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace app {
namespace {

// Checked to the end: a full disk shows only when the buffer is flushed.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw ScriptError("cannot write " + path + ": " + std::strerror(errno));
  // Each errno is saved at once because the next call may overwrite it. The file is closed even
  // after a failed write, so the handle is not leaked, and the message reports the first step that
  // failed.
  const bool wrote = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  const int writeErr = errno;
  const bool flushed = std::fflush(out) == 0;
  const int flushErr = errno;
  const bool closed = std::fclose(out) == 0;
  if (!wrote || !flushed || !closed)
    throw ScriptError("cannot write " + path + ": " + std::strerror(!wrote ? writeErr : !flushed ? flushErr : errno));
}

// Walks up the parents from object, so a label inside a button counts as the button. A null
// object, meaning nothing was hit, gives false.
bool IsAtOrBelow(const engine::GameObject* object, const engine::GameObject* root) {
  for (const engine::Transform* t = object ? object->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

std::string Point(glm::vec2 p) {
  return "(" + std::to_string(static_cast<int>(std::lround(p.x))) + ", " +
         std::to_string(static_cast<int>(std::lround(p.y))) + ")";
}

engine::Key KeyNamed(const std::string& name) {
  if (name == "escape") return engine::Key::Escape;
  if (name == "space") return engine::Key::Space;
  if (name == "shift") return engine::Key::Shift;
  if (name == "w") return engine::Key::W;
  if (name == "a") return engine::Key::A;
  if (name == "s") return engine::Key::S;
  return engine::Key::D;  // the parser let only these through
}

}  // namespace

// Keeps references to the engine and the output stream, so both must outlive the runner. The step
// must not be zero, since FramesFor divides by it, and should match the time one call of frame
// advances.
ScriptRunner::ScriptRunner(engine::Engine& engine, std::function<bool()> frame, double step, ScriptHooks hooks,
                           std::ostream& out)
    : engine_(engine), frame_(std::move(frame)), step_(step), hooks_(std::move(hooks)), out_(out) {}

void ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) const {
  throw ScriptError("line " + std::to_string(c.line) + ": " + why);
}

// An unset hook becomes a script error naming the command, instead of the std::bad_function_call
// that calling an empty std::function would throw.
template <class Hook>
const Hook& ScriptRunner::Need(const ScriptCommand& c, const Hook& hook, const char* what) const {
  if (!hook) Fail(c, std::string(what) + " is not available in this scene");
  return hook;
}

// Returns false from the frame in which the game quits onwards, and does not call frame_ again
// after that.
bool ScriptRunner::Frame() {
  if (quit_) return false;
  if (!frame_()) quit_ = true;
  return !quit_;
}

void ScriptRunner::Frames(long count) {
  for (long i = 0; i < count && Frame(); ++i) {
  }
}

// Rounds to the nearest frame: with a step of 0.02, 0.5 seconds are 25 frames, while 0.005 seconds
// are none.
long ScriptRunner::FramesFor(double seconds) const { return static_cast<long>(std::lround(seconds / step_)); }

// Names need not be unique: the first active match in the engine's object order wins. Fail does
// not return, so no return is needed at the end.
engine::GameObject* ScriptRunner::ActiveWidget(const ScriptCommand& c) const {
  for (engine::GameObject* o : engine_.Objects())
    if (o->name() == c.text && o->activeInHierarchy() && o->GetComponent<engine::RectTransform>()) return o;
  Fail(c, "no active widget named '" + c.text + "'");
}

glm::vec2 ScriptRunner::TapPoint(const ScriptCommand& c) const {
  // A touch goes to the topmost raycast target under it, so a tap at a
  // widget's centre that is scrolled out of its list, clipped or covered
  // would land on something else (or nothing) and the script go on as if it
  // had tapped the widget.
  engine::GameObject* widget = ActiveWidget(c);
  const glm::vec2 at = widget->GetComponent<engine::RectTransform>()->ScreenRect().center();
  // The right and top edges are already outside: on a screen 800 wide, x = 799.5 passes and x =
  // 800 fails.
  if (at.x < 0 || at.y < 0 || at.x >= static_cast<float>(engine::Screen::width()) ||
      at.y >= static_cast<float>(engine::Screen::height()))
    Fail(c, "cannot tap '" + c.text + "': its centre " + Point(at) + " is off the " +
                std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height()) + " screen");
  engine::GameObject* top = engine::RaycastTop(at);
  if (!IsAtOrBelow(top, widget))
    Fail(c, "cannot tap '" + c.text + "': at its centre " + Point(at) + " " +
                (top ? "'" + top->name() + "' takes the touch (covered, clipped or scrolled out of view)"
                     : "nothing takes a touch (clipped, scrolled out of view or not a touch target)"));
  return at;
}

// Only queues the event. Execute runs a frame after each one, so a press and its release fall into
// different frames.
void ScriptRunner::Touch(int finger, engine::TouchPhase phase, glm::vec2 at) {
  engine_.input().QueueTouch(finger, phase, at);
}

void ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands) {
    if (quit_) break;
    try {
      Execute(c);
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      // Errors raised through Fail already carry their line and pass unchanged. Those from hooks
      // or WriteFile do not, and get it added here.
      if (what.rfind("line ", 0) == 0) throw;
      Fail(c, what);
    }
  }
  // A script that ends without quit or die still quits the game, and the extra frame lets the game
  // act on the request.
  if (!quit_) {
    engine::Application::Quit();
    Frame();
  }
}

void ScriptRunner::Execute(const ScriptCommand& c) {
  const auto& n = c.numbers;
  switch (c.op) {
    case ScriptOp::Wait:
      Frames(FramesFor(n[0]));
      break;
    case ScriptOp::Frames:
      Frames(static_cast<long>(n[0]));
      break;
    case ScriptOp::Tap:
    case ScriptOp::Hold: {
      const glm::vec2 at = TapPoint(c);
      Touch(kScriptFinger, engine::TouchPhase::Began, at);
      Frame();
      if (c.op == ScriptOp::Hold) Frames(std::max(0L, FramesFor(n[0]) - 1));
      Touch(kScriptFinger, engine::TouchPhase::Ended, at);
      Frame();
      break;
    }
    case ScriptOp::Touch:
      Touch(static_cast<int>(n[0]), c.phase, {n[1], n[2]});
      Frame();
      break;
    case ScriptOp::TapScreen:
      Touch(kScriptFinger, engine::TouchPhase::Began, {n[0], n[1]});
      Frame();
      Touch(kScriptFinger, engine::TouchPhase::Ended, {n[0], n[1]});
      Frame();
      break;
    case ScriptOp::Drag: {
      const glm::vec2 from(n[0], n[1]), to(n[2], n[3]);
      const long steps = std::max(1L, FramesFor(n[4]));
      Touch(kScriptFinger, engine::TouchPhase::Began, from);
      Frame();
      for (long i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        Touch(kScriptFinger, engine::TouchPhase::Moved, from + (to - from) * t);
        Frame();
      }
      Touch(kScriptFinger, engine::TouchPhase::Ended, to);
      Frame();
      break;
    }
    case ScriptOp::LookAt:
      Need(c, hooks_.lookAt, "look_at")(glm::vec3(n[0], n[1], n[2]));
      Frame();
      break;
    case ScriptOp::LookAtNext:
      Need(c, hooks_.lookAtNext, "look_at_next")();
      Frame();
      break;
    case ScriptOp::MoveTo:
      Need(c, hooks_.moveTo, "move_to")(glm::vec3(n[0], n[1], n[2]));
      Frame();
      break;
    case ScriptOp::Voxel: {
      const glm::ivec3 cell(static_cast<int>(std::lround(n[0])), static_cast<int>(std::lround(n[1])),
                            static_cast<int>(std::lround(n[2])));
      out_ << "voxel " << cell.x << " " << cell.y << " " << cell.z << ": " << Need(c, hooks_.voxelName, "voxel")(cell)
           << "\n";
      break;
    }
    case ScriptOp::Player:
      out_ << "player " << Need(c, hooks_.playerPose, "player")() << "\n";
      break;
    case ScriptOp::Text: {
      engine::GameObject* widget = ActiveWidget(c);
      auto* text = widget->GetComponent<engine::Text>();
      if (!text) text = widget->GetComponentInChildren<engine::Text>();
      if (!text) Fail(c, "the widget '" + c.text + "' shows no text");
      out_ << "text " << c.text << ": " << text->text << "\n";
      break;
    }
    case ScriptOp::Dump:
      if (hooks_.dump)
        hooks_.dump(c.text, engine::PlayerPrefs::GetString(tombeck::DataPath::DataKey));
      else
        WriteFile(c.text, engine::PlayerPrefs::GetString(tombeck::DataPath::DataKey));
      break;
    case ScriptOp::Log: {
      std::string text;
      for (const auto& line : engine::Debug::Lines()) text += line.text + "\n";
      WriteFile(c.text, text);
      break;
    }
    case ScriptOp::Events:
      WriteFile(c.text, Need(c, hooks_.eventsJsonl, "events")());
      break;
    case ScriptOp::Screenshot:
      if (!hooks_.screenshot || !hooks_.screenshot(c.text)) {
        if (!said_no_renderer_) out_ << "tombeck: screenshots are skipped: no renderer here\n";
        said_no_renderer_ = true;
      }
      break;
    case ScriptOp::AdsFill:
      Need(c, hooks_.adsFill, "ads")(c.flag);
      break;
    case ScriptOp::AdsClose:
      Need(c, hooks_.adsClose, "ads")();
      Frame();
      break;
    case ScriptOp::AdsReward:
      Need(c, hooks_.adsReward, "ads")();
      Frame();
      break;
    case ScriptOp::Key:
      engine_.input().QueueKey(KeyNamed(c.text), true);
      Frame();
      engine_.input().QueueKey(KeyNamed(c.text), false);
      Frame();
      break;
    case ScriptOp::Quit:
      engine::Application::Quit();
      Frame();
      quit_ = true;
      break;
    case ScriptOp::Die:
      out_.flush();
      if (hooks_.die) {
        hooks_.die();
      } else {
        _exit(0);  // no quit event, no save: what a kill leaves behind
      }
      quit_ = true;
      break;
  }
}

}  // namespace app
