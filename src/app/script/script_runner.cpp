#include "app/script/script_runner.h"

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <ostream>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace app {
namespace {

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ScriptError("cannot write " + path);
  out << text;
}

constexpr engine::TouchPhase kPhaseByIndex[] = {engine::TouchPhase::Began, engine::TouchPhase::Moved,
                                                engine::TouchPhase::Stationary, engine::TouchPhase::Ended,
                                                engine::TouchPhase::Canceled};
int PhaseIndex(const std::string& name) {
  const char* names[] = {"began", "moved", "stationary", "ended", "cancelled"};
  for (int i = 0; i < 5; ++i)
    if (name == names[i]) return i;
  return 0;
}

}  // namespace

ScriptRunner::ScriptRunner(engine::Engine& engine, std::function<bool()> frame, double step, ScriptHooks hooks,
                           std::ostream& out)
    : engine_(engine), frame_(std::move(frame)), step_(step), hooks_(std::move(hooks)), out_(out) {}

void ScriptRunner::Fail(const ScriptCommand& c, const std::string& why) const {
  throw ScriptError("line " + std::to_string(c.line) + ": " + why);
}

template <class Hook>
const Hook& ScriptRunner::Need(const ScriptCommand& c, const Hook& hook, const char* what) const {
  if (!hook) Fail(c, std::string(what) + " is not available in this scene");
  return hook;
}

bool ScriptRunner::Frame() {
  if (quit_) return false;
  if (!frame_()) quit_ = true;
  return !quit_;
}

void ScriptRunner::Frames(long count) {
  for (long i = 0; i < count && Frame(); ++i) {
  }
}

long ScriptRunner::FramesFor(double seconds) const { return static_cast<long>(std::lround(seconds / step_)); }

engine::GameObject* ScriptRunner::ActiveWidget(const ScriptCommand& c) const {
  for (engine::GameObject* o : engine_.Objects())
    if (o->name() == c.text && o->activeInHierarchy() && o->GetComponent<engine::RectTransform>()) return o;
  Fail(c, "no active widget named '" + c.text + "'");
}

glm::vec2 ScriptRunner::WidgetCentre(const ScriptCommand& c) const {
  return ActiveWidget(c)->GetComponent<engine::RectTransform>()->ScreenRect().center();
}

void ScriptRunner::Touch(int finger, int phase, glm::vec2 at) {
  engine_.input().QueueTouch(finger, kPhaseByIndex[phase], at);
}

void ScriptRunner::Run(const std::vector<ScriptCommand>& commands) {
  for (const ScriptCommand& c : commands) {
    if (quit_) break;
    try {
      Execute(c);
    } catch (const ScriptError& e) {
      const std::string what = e.what();
      if (what.rfind("line ", 0) == 0) throw;
      Fail(c, what);
    }
  }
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
      const glm::vec2 at = WidgetCentre(c);
      Touch(kScriptFinger, 0, at);
      Frame();
      if (c.op == ScriptOp::Hold) Frames(std::max(0L, FramesFor(n[0]) - 1));
      Touch(kScriptFinger, 3, at);
      Frame();
      break;
    }
    case ScriptOp::Touch:
      Touch(static_cast<int>(n[0]), PhaseIndex(c.text), {n[1], n[2]});
      Frame();
      break;
    case ScriptOp::TapScreen:
      Touch(kScriptFinger, 0, {n[0], n[1]});
      Frame();
      Touch(kScriptFinger, 3, {n[0], n[1]});
      Frame();
      break;
    case ScriptOp::Drag: {
      const glm::vec2 from(n[0], n[1]), to(n[2], n[3]);
      const long steps = std::max(1L, FramesFor(n[4]));
      Touch(kScriptFinger, 0, from);
      Frame();
      for (long i = 1; i <= steps; ++i) {
        Touch(kScriptFinger, 1, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Frame();
      }
      Touch(kScriptFinger, 3, to);
      Frame();
      break;
    }
    case ScriptOp::LookAt:
      Need(c, hooks_.look_at, "look_at")(glm::vec3(n[0], n[1], n[2]));
      Frame();
      break;
    case ScriptOp::LookAtNext:
      Need(c, hooks_.look_at_next, "look_at_next")();
      Frame();
      break;
    case ScriptOp::MoveTo:
      Need(c, hooks_.move_to, "move_to")(glm::vec3(n[0], n[1], n[2]));
      Frame();
      break;
    case ScriptOp::Voxel: {
      const glm::ivec3 cell(static_cast<int>(std::lround(n[0])), static_cast<int>(std::lround(n[1])),
                            static_cast<int>(std::lround(n[2])));
      out_ << "voxel " << cell.x << " " << cell.y << " " << cell.z << ": "
           << Need(c, hooks_.voxel_name, "voxel")(cell) << "\n";
      break;
    }
    case ScriptOp::Player:
      out_ << "player " << Need(c, hooks_.player_pose, "player")() << "\n";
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
        hooks_.dump(c.text, engine::PlayerPrefs::GetString("DataPlayer"));
      else
        WriteFile(c.text, engine::PlayerPrefs::GetString("DataPlayer"));
      break;
    case ScriptOp::Log: {
      std::string text;
      for (const auto& line : engine::Debug::Lines()) text += line.text + "\n";
      WriteFile(c.text, text);
      break;
    }
    case ScriptOp::Events:
      WriteFile(c.text, Need(c, hooks_.events_jsonl, "events")());
      break;
    case ScriptOp::Screenshot:
      if (!hooks_.screenshot || !hooks_.screenshot(c.text)) {
        if (!said_no_renderer_) out_ << "tombeck: screenshots are skipped: no renderer here\n";
        said_no_renderer_ = true;
      }
      break;
    case ScriptOp::AdsFill:
      Need(c, hooks_.ads_fill, "ads")(c.flag);
      break;
    case ScriptOp::AdsClose:
      Need(c, hooks_.ads_close, "ads")();
      Frame();
      break;
    case ScriptOp::AdsReward:
      Need(c, hooks_.ads_reward, "ads")();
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
