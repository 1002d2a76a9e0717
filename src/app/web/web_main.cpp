// The browser build's entry: the same game as the desktop window, on the web
// host, its store the page's database. The page (web/index.html) has read
// the database and, for `?script=URL`, the script before this runs.
//
// Each line a script prints goes to window.tombeck.output and the console;
// `dump NAME` prints "dump NAME: <document>"; window.tombeck.done turns true
// when the script is over. Without a script the player plays.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "app/host_frame.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "app/summary.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/net/url_policy.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "platform/web/js_string.h"
#include "platform/web/page_analytics.h"
#include "platform/web/web_backends.h"
#include "platform/web/web_host.h"
#include "voxel/chunk.h"
#include "voxel/first_person_controller.h"
#include "voxel/grid.h"
#include "voxel/voxel_world.h"

// clang-format off
EM_JS(void, tombeck_output, (const char* line), {
  const text = UTF8ToString(line);
  window.tombeck.output.push(text);
  console.log(text);
});
EM_JS(void, tombeck_done, (int code), {
  window.tombeck.exitCode = code;
  window.tombeck.done = true;
});
EM_JS(char*, tombeck_script_text, (), {
  return Module.tombeckCString(window.tombeck.scriptText);
});
EM_JS(char*, tombeck_page_origin, (), { return Module.tombeckCString(location.origin); });
EM_JS(void, tombeck_started, (), { window.tombeck.started = performance.now(); });
// One animation frame: the browser draws the canvas and runs its events meanwhile.
EM_ASYNC_JS(void, tombeck_wait_frame, (), {
  await new Promise((resolve) => requestAnimationFrame(() => resolve()));
});
// clang-format on

namespace {
int UndrawnAroundPlayer(engine::Engine& engine) {
  auto* world = engine.FindObjectOfType<voxel::VoxelWorld>();
  engine::Transform* anchor = world ? world->anchor() : nullptr;
  if (!anchor) return -1;
  const glm::vec3 at = anchor->position();
  int undrawn = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        const voxel::Chunk* chunk = world->GetChunk(at + glm::vec3(dx, dy, dz) * static_cast<float>(voxel::kChunkSize));
        if (!chunk || !chunk->isRendered()) ++undrawn;
      }
  return undrawn;
}
}  // namespace

// What the page's tests read and do beside real touches (window.tombeck.widget,
// .text, .lookAtNext, .view, .log): where an active widget is, in the page's CSS
// pixels from the canvas's top-left, as "x y width height" of its centre and
// size ("" when it is not showing); a text widget's text; the view turned onto
// the next cell to build (the script command look_at_next), "" or why not; the
// player's view as "yaw pitch" in degrees ("" before the world).
extern "C" {
EMSCRIPTEN_KEEPALIVE const char* tombeck_widget(const char* name) {
  static std::string answer;
  answer.clear();
  if (!engine::Engine::HasCurrent()) return answer.c_str();
  engine::GameObject* widget = engine::FindActiveWidget(name);
  auto* rect = widget ? widget->GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return answer.c_str();
  const auto box = rect->ScreenRect();
  const glm::vec2 c = box.center();
  const auto& app = engine::Engine::Instance().app();
  double w = 0, h = 0;
  emscripten_get_element_css_size("#canvas", &w, &h);
  const double sx = w / std::max(1, app.screenWidth), sy = h / std::max(1, app.screenHeight);
  answer = std::to_string(c.x * sx) + " " + std::to_string(h - c.y * sy) + " " + std::to_string(box.width() * sx) +
           " " + std::to_string(box.height() * sy);
  return answer.c_str();
}

// The game's log, a line each: "[info] …", "[warning] …", "[error] …".
EMSCRIPTEN_KEEPALIVE const char* tombeck_log(const char*) {
  static std::string answer;
  answer.clear();
  for (const engine::LogLine& line : engine::Debug::Lines()) {
    answer += line.level == engine::LogLevel::Error     ? "[error] "
              : line.level == engine::LogLevel::Warning ? "[warning] "
                                                        : "[info] ";
    answer += line.text;
    answer += '\n';
  }
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tombeck_text(const char* name) {
  static std::string answer;
  answer.clear();
  if (!engine::Engine::HasCurrent()) return answer.c_str();
  engine::GameObject* widget = engine::FindActiveWidget(name);
  if (auto* text = widget ? widget->GetComponent<engine::Text>() : nullptr) answer = text->text;
  return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tombeck_view() {
  static std::string answer;
  answer.clear();
  if (!engine::Engine::HasCurrent()) return answer.c_str();
  if (const auto* player = voxel::FirstPersonController::Instance())
    answer = std::to_string(player->yaw) + " " + std::to_string(player->pitch);
  return answer.c_str();
}

// Of the chunks around the player (its own and those beside, above and
// below it), how many are not drawn yet; -1 without a world.
EMSCRIPTEN_KEEPALIVE int tombeck_undrawn_around() {
  if (!engine::Engine::HasCurrent()) return -1;
  return UndrawnAroundPlayer(engine::Engine::Instance());
}

EMSCRIPTEN_KEEPALIVE const char* tombeck_look_at_next() {
  static std::string answer;
  answer.clear();
  try {
    app::GameScriptHooks().lookAtNext();
  } catch (const std::exception& e) {
    answer = e.what();
  }
  return answer.c_str();
}
}

namespace {

// Lines written to it go to the page, one call per finished line.
class PageLines : public std::streambuf {
 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return 0;
    if (c == '\n') {
      tombeck_output(line_.c_str());
      line_.clear();
    } else {
      line_ += static_cast<char>(c);
    }
    return c;
  }

 private:
  std::string line_;
};

// The site that serves the game serves its remote configuration too
// (/Adc/…), under the desktop's address rules: a page on plain http away from
// loopback (a phone on the home network) fetches none and plays on the defaults.
std::string PageConfigHost() {
  const std::string origin = engine::compat::TakeJsString(tombeck_page_origin());
  if (std::string why = engine::net::CheckFetchUrl(origin); !why.empty()) {
    engine::Debug::Log("remote configuration: none for the page at " + origin + " (" + why + ")");
    return {};
  }
  return origin;
}

int Run() {
  platform::PageAnalytics analytics;
  engine::EngineOptions engine_options = engine::EngineOptions::With("/data", "/assets");
  engine_options.backends = platform::MakeWebBackends();
  engine::Engine engine(engine_options);
  // The console shows what went wrong; the whole log is window.tombeck.log().
  engine::Debug::SetEcho(true, engine::LogLevel::Warning);
  app::Options options;
  options.remoteConfigHost = PageConfigHost();
  app::SetUpGame(engine, options, false);

  platform::WebHostOptions host_options;
  host_options.renderer.fontDir = "/fonts";
  platform::WebHost host(engine, host_options);
  app::HostFrame frame(engine, host.renderer());
  engine.LoadScene(0);
  // A page draws the first chunks a good second after the fill (meshing in
  // one thread, uploads): the loading screen stays until they show.
  if (auto* loader = engine.FindObjectOfType<tombeck::LoadingSceneMgr>())
    loader->showWhen = [&engine] { return UndrawnAroundPlayer(engine) <= 0; };
  tombeck_started();

  PageLines lines;
  std::ostream out(&lines);
  char* raw = tombeck_script_text();
  if (!raw) {
    while (host.Frame()) tombeck_wait_frame();
    return 0;
  }
  const std::string text = engine::compat::TakeJsString(raw);
  app::ScriptHooks hooks = app::GameScriptHooks();
  hooks.screenshot = [](const std::string&) { return false; };
  hooks.dump = [&out](const std::string& name, const std::string& document) {
    out << "dump " << name << ": " << document << "\n";
  };
  hooks.die = [] { emscripten_force_exit(0); };
  app::ScriptRunner runner(
      engine,
      [&] {
        tombeck_wait_frame();
        return host.Frame();
      },
      1.0 / 60, hooks, out);
  try {
    runner.Run(app::ParseScript(text, "the page's script"));
  } catch (const std::exception& e) {
    out << "tombeck: script: " << e.what() << "\n";
    return 1;
  }
  out << "tombeck: " << host.frames() << " frames in the page; " << app::DocumentSummary() << "\n";
  return 0;
}

}  // namespace

int main() {
  int code = 1;
  try {
    code = Run();
  } catch (const std::exception& e) {
    tombeck_output((std::string("tombeck: ") + e.what()).c_str());
  }
  tombeck_done(code);
  return code;
}
