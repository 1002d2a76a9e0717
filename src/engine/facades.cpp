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

// Each call here looks up the running engine again and reads or writes the state it owns, so the
// facades hold no engine pointer between calls. Setters that concern the host store the value
// first and then call a hook if one is installed, so the record is kept even with no host
// attached. The pointer query also lives in the engine, as class-wide state, and only its reader
// checks that an engine exists.
float Time::time() { return static_cast<float>(Engine::Instance().time().time); }
float Time::deltaTime() { return static_cast<float>(Engine::Instance().time().deltaTime); }
float Time::unscaledTime() { return static_cast<float>(Engine::Instance().time().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(Engine::Instance().time().unscaledDeltaTime); }
float Time::timeScale() { return static_cast<float>(Engine::Instance().time().timeScale); }
// A negative scale is stored as 0, so -0.5 stops scaled time and 2 is kept as 2; there is no upper
// limit.
void Time::SetTimeScale(float scale) { Engine::Instance().time().timeScale = scale < 0 ? 0 : scale; }
float Time::fixedDeltaTime() { return static_cast<float>(Engine::Instance().time().fixedDeltaTime); }
long Time::frameCount() { return Engine::Instance().time().frameCount; }
const TimeState& Time::State() { return Engine::Instance().time(); }

int Screen::width() { return Engine::Instance().app().screenWidth; }
int Screen::height() { return Engine::Instance().app().screenHeight; }
bool Screen::fullScreen() { return Engine::Instance().app().fullScreen; }
// The new size is stored before the hook runs, so a hook that reads Screen already sees it.
void Screen::SetResolution(int width, int height, bool fullScreen) {
  auto& app = Engine::Instance().app();
  app.screenWidth = width;
  app.screenHeight = height;
  app.fullScreen = fullScreen;
  if (app.setResolutionHook) app.setResolutionHook(width, height, fullScreen);
}

int Application::targetFrameRate() { return Engine::Instance().app().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { Engine::Instance().app().targetFrameRate = fps; }
void Application::OpenURL(const std::string& url) {
  auto& app = Engine::Instance().app();
  app.openedUrls.push_back(url);
  if (app.openUrlHook) app.openUrlHook(url);
}
void Audio::Play(const std::string& name) {
  auto& app = Engine::Instance().app();
  // At the cap the oldest name is dropped before the new one is added, so the list stays at
  // kKeptSounds while soundsAsked goes on counting.
  if (app.playedSounds.size() >= ApplicationState::kKeptSounds) app.playedSounds.erase(app.playedSounds.begin());
  app.playedSounds.push_back(name);
  ++app.soundsAsked;
  if (app.playSoundHook) app.playSoundHook(name);
}
long Audio::PlayCount() { return Engine::Instance().app().soundsAsked; }
const std::vector<std::string>& Audio::Played() { return Engine::Instance().app().playedSounds; }

const std::vector<std::string>& Application::OpenedUrls() { return Engine::Instance().app().openedUrls; }
// Only raises the flag that isQuitting() reads; the call returns normally and the code after it
// still runs.
void Application::Quit() { Engine::Instance().app().quitRequested = true; }
bool Application::isQuitting() { return Engine::Instance().app().quitRequested; }
const std::string& Application::persistentDataPath() { return Engine::Instance().app().dataDir; }
const std::string& Application::assetsPath() { return Engine::Instance().app().assetsDir; }

int Input::touchCount() { return static_cast<int>(Engine::Instance().input().touches().size()); }
// With two touches the valid indexes are 0 and 1. Others throw std::out_of_range, including
// negatives, which the cast turns into huge values.
Touch Input::GetTouch(int index) { return Engine::Instance().input().touches().at(static_cast<std::size_t>(index)); }
const std::vector<Touch>& Input::touches() { return Engine::Instance().input().touches(); }
bool Input::GetKey(Key k) { return Engine::Instance().input().GetKey(k); }
bool Input::GetKeyDown(Key k) { return Engine::Instance().input().GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { return Engine::Instance().input().GetKeyUp(k); }
float Input::mouseWheel() { return Engine::Instance().input().wheel(); }

namespace {
// Set by the running engine's event system when it is enabled.
struct PointerOver {
  std::function<bool(int)> query;
};
// Returned by reference so that the setter can assign to the stored query in place.
std::function<bool(int)>& PointerQuery() { return ClassWide<PointerOver>().query; }
}  // namespace
bool EventSystem::IsPointerOverGameObject(int finger_id) {
  // The order matters: PointerQuery() needs a running engine, and calling an empty std::function
  // would throw. Either one missing gives false.
  return Engine::HasCurrent() && PointerQuery() && PointerQuery()(finger_id);
}
// Replaces the previous query; an empty function removes it.
void EventSystem::SetPointerOverQuery(std::function<bool(int)> query) { PointerQuery() = std::move(query); }

GameObject* Resources::Instantiate(const std::string& path, Transform* parent) {
  return Registry().Instantiate(path, parent);
}
std::string Resources::AssetFile(const std::string& relative) {
  return Engine::Instance().app().assetsDir + "/" + relative;
}
ResourceRegistry& Resources::Registry() { return Engine::Instance().resources(); }

void Destroy(GameObject* object) { Engine::Instance().Destroy(object); }
void Destroy(Component* component) { Engine::Instance().Destroy(component); }
void DontDestroyOnLoad(GameObject* object) { Engine::Instance().DontDestroyOnLoad(object); }

}  // namespace engine
