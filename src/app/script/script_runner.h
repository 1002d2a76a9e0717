#pragma once
// Plays a parsed script against a running game, one command after another,
// advancing the game frame by frame with a fixed step. What the commands need
// beyond the engine (the view, the world, ads, screenshots) comes in as hooks,
// so the same runner drives the headless host and the desktop window.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/script/script.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

struct ScriptHooks {
  std::function<void(glm::vec3)> lookAt;
  std::function<void()> lookAtNext;
  std::function<void(glm::vec3)> moveTo;
  std::function<std::string(glm::ivec3)> voxelName;  // "empty" for an empty cell
  std::function<std::string()> playerPose;           // "X Y Z yaw Y pitch P camera X Y Z forward X Y Z"
  std::function<std::string()> eventsJsonl;
  std::function<bool(const std::string&)> screenshot;  // false: no renderer here
  std::function<void(bool)> adsFill;
  std::function<void()> adsClose;
  std::function<void()> adsReward;
  std::function<void()> die;  // default: end the process at once
  // `dump NAME` hands the stored document here (the page's output); default: writes the file NAME.
  std::function<void(const std::string& name, const std::string& document)> dump;
};

class ScriptRunner {
 public:
  // `frame` runs one frame and returns false once the game has quit.
  ScriptRunner(engine::Engine& engine, std::function<bool()> frame, double step, ScriptHooks hooks, std::ostream& out);

  // Runs every command, then takes the normal quit path. Throws ScriptError
  // naming the line when a command cannot be carried out.
  void Run(const std::vector<ScriptCommand>& commands);

 private:
  void Execute(const ScriptCommand& c);
  bool Frame();
  void Frames(long count);
  long FramesFor(double seconds) const;
  engine::GameObject* ActiveWidget(const ScriptCommand& c) const;
  // The centre of the widget NAME; fails unless the widget (or a part of it)
  // is the topmost touch target there.
  glm::vec2 TapPoint(const ScriptCommand& c) const;
  void Touch(int finger, engine::TouchPhase phase, glm::vec2 at);
  [[noreturn]] void Fail(const ScriptCommand& c, const std::string& why) const;
  template <class Hook>
  const Hook& Need(const ScriptCommand& c, const Hook& hook, const char* what) const;

  engine::Engine& engine_;
  std::function<bool()> frame_;
  double step_;
  ScriptHooks hooks_;
  std::ostream& out_;
  bool quit_ = false;
  bool said_no_renderer_ = false;
};

// The script fingers: finger ids used by tap, hold and drag.
constexpr int kScriptFinger = 9;

}  // namespace app
