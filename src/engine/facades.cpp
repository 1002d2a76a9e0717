// The static facades over the running engine (PlayerPrefs's are in
// player_prefs.cpp, beside the store they reach).
#include <functional>

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace engine {

float Time::time() { return static_cast<float>(Engine::Current().time().time); }
float Time::deltaTime() { return static_cast<float>(Engine::Current().time().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(Engine::Current().time().unscaledDeltaTime); }
float Time::timeScale() { return static_cast<float>(Engine::Current().time().timeScale); }
void Time::SetTimeScale(float scale) { Engine::Current().time().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return static_cast<float>(Engine::Current().time().fixedDeltaTime); }
long Time::frameCount() { return Engine::Current().time().frameCount; }
const TimeState& Time::State() { return Engine::Current().time(); }

int Screen::width() { return Engine::Current().app().screen_width; }
int Screen::height() { return Engine::Current().app().screen_height; }
bool Screen::fullScreen() { return Engine::Current().app().full_screen; }
void Screen::SetResolution(int width, int height, bool full_screen) {
  auto& app = Engine::Current().app();
  app.screen_width = width;
  app.screen_height = height;
  app.full_screen = full_screen;
  if (app.set_resolution_hook) app.set_resolution_hook(width, height, full_screen);
}

int Application::targetFrameRate() { return Engine::Current().app().target_frame_rate; }
void Application::SetTargetFrameRate(int fps) { Engine::Current().app().target_frame_rate = fps; }
void Application::OpenURL(const std::string& url) {
  auto& app = Engine::Current().app();
  app.opened_urls.push_back(url);
  if (app.open_url_hook) app.open_url_hook(url);
}
void Audio::Play(const std::string& name) {
  auto& app = Engine::Current().app();
  if (app.played_sounds.size() >= ApplicationState::kKeptSounds) app.played_sounds.erase(app.played_sounds.begin());
  app.played_sounds.push_back(name);
  if (app.play_sound_hook) app.play_sound_hook(name);
}
const std::vector<std::string>& Audio::Played() { return Engine::Current().app().played_sounds; }

const std::vector<std::string>& Application::OpenedUrls() { return Engine::Current().app().opened_urls; }
void Application::Quit() { Engine::Current().app().quit_requested = true; }
bool Application::isQuitting() { return Engine::Current().app().quit_requested; }
const std::string& Application::persistentDataPath() { return Engine::Current().app().data_dir; }
const std::string& Application::assetsPath() { return Engine::Current().app().assets_dir; }

int Input::touchCount() { return static_cast<int>(Engine::Current().input().touches().size()); }
Touch Input::GetTouch(int index) { return Engine::Current().input().touches().at(static_cast<std::size_t>(index)); }
const std::vector<Touch>& Input::touches() { return Engine::Current().input().touches(); }
bool Input::GetKey(Key k) { return Engine::Current().input().GetKey(k); }
bool Input::GetKeyDown(Key k) { return Engine::Current().input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return Engine::Current().input().GetKeyUp(k); }
float Input::mouseWheel() { return Engine::Current().input().wheel(); }

namespace {
std::function<bool(int)>& PointerQuery() {
  static std::function<bool(int)> query;
  return query;
}
}  // namespace
bool EventSystem::IsPointerOverGameObject(int finger_id) { return PointerQuery() && PointerQuery()(finger_id); }
void EventSystem::SetPointerOverQuery(std::function<bool(int)> query) { PointerQuery() = std::move(query); }

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
  return Registry().Instantiate(path, parent);
}
std::string Resources::AssetFile(const std::string& relative) {
  return Engine::Current().app().assets_dir + "/" + relative;
}
ResourceRegistry& Resources::Registry() { return Engine::Current().resources(); }

void Destroy(GameObject* object) { Engine::Current().Destroy(object); }
void Destroy(Component* component) { Engine::Current().Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { Engine::Current().DontDestroyOnLoad(object); }

}  // namespace engine
