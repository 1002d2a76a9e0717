#pragma once
// Engine: owns the objects of the loaded scenes and runs the frame loop.
//
// One frame (Tick):
//   input → fixed steps (as many 0.02 s steps as game time allows) → Start of
//   new components → Update → routines resumed after Update → delayed calls →
//   tweens → LateUpdate → render hook → end-of-frame routines → deferred
//   destroys and scene activation.
//
// One engine runs at a time; the static facades (Time, Screen, Input,
// PlayerPrefs, Resources, SceneManager…) reach it through Engine::Instance().
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/async_operation.h"
#include "engine/class_wide.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine/scheduler.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace engine {

class Storage;
class KeyValueStore;
class HostBackends;
namespace net {
class HttpClient;
}
namespace platform_bridge {
class Activity;
}

struct EngineOptions {
  std::string dataDir;    // empty: no preference store until OpenStore
  std::string assetsDir;  // shipped data
  int screenWidth = 1280;
  int screenHeight = 720;
  // The host's store, outbox, HTTP and activity (host_backends.h), handed in
  // by whoever assembles the game; none: the engine opens no store.
  std::shared_ptr<HostBackends> backends;

  static EngineOptions With(std::string dataDir, std::string assetsDir = {}) {
    EngineOptions o;
    o.dataDir = std::move(dataDir);
    o.assetsDir = std::move(assetsDir);
    return o;
  }
};

using SceneBuilder = std::function<void()>;

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Instance();
  static bool HasCurrent();

  // ---- objects
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  void Destroy(GameObject* object);
  void Destroy(Component* component);
  void DontDestroyOnLoad(GameObject* object);
  // Live objects in creation order.
  std::vector<GameObject*> Objects() const;
  GameObject* Find(const std::string& name) const;  // active objects only

  template <class T>
  T* FindObjectOfType() const {
    for (const auto& object : objects_) {
      if (object->destroyed_ || !object->activeInHierarchy()) continue;
      if (T* t = object->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    for (const auto& object : objects_) {
      if (object->destroyed_ || !object->activeInHierarchy()) continue;
      for (const auto& c : object->components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }

  // Awake/OnEnable of everything created inside a batch run when the outermost
  // batch ends, so that fields wired after AddComponent are set by then.
  void BeginBatch();
  void EndBatch();

  // ---- scenes
  void RegisterScene(int build_index, std::string name, SceneBuilder builder);
  bool HasScene(int build_index) const;
  int SceneIndexOf(const std::string& name) const;  // -1 when not in the build
  // Single mode: at the end of a later frame every object not kept across loads
  // is destroyed, the new scene is built and active, and the operation is done.
  // Empty for an index or name not in the build.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int build_index);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads at once (start-up and tests).
  void LoadScene(int build_index);
  int activeScene() const { return active_scene_; }
  std::string activeSceneName() const;

  // ---- the frame
  void Tick(double dt);
  void SetRenderHook(std::function<void()> hook) { render_hook_ = std::move(hook); }
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  TimeState& time() { return time_; }
  ApplicationState& app() { return app_; }
  InputState& input() { return input_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayedCalls() { return delayed_; }
  TweenRunner& tweens() { return tweens_; }
  ResourceRegistry& resources() { return resources_; }
  // What classes keep for all their instances while this engine runs.
  ClassWideState& classWide() { return class_wide_; }

  // The host's back-ends (EngineOptions::backends); throws when there are none.
  HostBackends& backends();
  // The HTTP client the game's requests use, made by the back-ends on first use.
  net::HttpClient& http();
  // The phone platform's activity (platform_bridge::CurrentActivity), likewise; may be null.
  std::shared_ptr<platform_bridge::Activity> activity();

  // The preference store in the host's store for dataDir (the desktop's
  // dataDir/tombeck.db), opened on first use.
  KeyValueStore& prefs();
  Storage& storage();
  bool HasStorage() const { return storage_ != nullptr; }
  void OpenStore(const std::string& dataDir);
  // Installs a store the host opened itself (the browser's); replaces any open one.
  void UseStorage(std::unique_ptr<Storage> storage);
  // The game's start: opens the host's store for the data folder whatever
  // state it is in (HostBackends::OpenStorageForGame: on the desktop a damaged file
  // is moved aside and a fresh one made, a busy one is retried with back-off
  // for `busyWaitSeconds`). Where nothing can be saved (read-only folder or
  // file, full disk, a lock that stays) the store reads what it can and
  // refuses every save; the returned notice says so and where the save would
  // be, and is kept in app().storageNotice. Empty when saves work.
  std::string OpenStoreForGame(double busyWaitSeconds = 5.0);
  void CloseStore();
  // Raised with a preference's key when a value was written (see
  // KeyValueStore), and with an empty key when a store was opened, installed
  // or closed (any value may differ): for readers that keep a value until it changes.
  Event<const std::string&>& prefsChanged() { return prefs_changed_; }

  std::size_t ComponentCount() const { return components_.size(); }

 private:
  friend class GameObject;
  friend class Component;

  void Register(Component* component);
  void Activate(Component* c);    // Awake (once) and OnEnable when due
  void Deactivate(Component* c);  // OnDisable when due
  void RunStarts();
  void ForEachActive(void (Component::*hook)(), const char* name);
  void ProcessDestroys();
  void DestroyNow(GameObject* object);
  void FinishLoad();
  // Runs one hook; a failure is logged and the frame goes on, as it would on a phone.
  template <class Fn>
  void Guard(Component* c, const char* hook, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& ex) {
      LogHookFailure(c, hook, ex.what());
    }
  }
  void LogHookFailure(Component* c, const char* hook, const char* what);

  EngineOptions options_;
  TimeState time_;
  ApplicationState app_;
  InputState input_;
  RoutineScheduler routines_;
  DelayedCalls delayed_;
  TweenRunner tweens_;
  ResourceRegistry resources_;
  ClassWideState class_wide_;
  Event<const std::string&> prefs_changed_;  // before the store: it outlives it
  std::unique_ptr<net::HttpClient> http_;
  std::shared_ptr<platform_bridge::Activity> activity_;
  bool activity_made_ = false;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<KeyValueStore> prefs_;

  std::vector<std::shared_ptr<GameObject>> objects_;  // creation order
  std::vector<Component*> components_;                // creation order
  std::vector<Component*> start_queue_;
  std::vector<Component*> pending_awake_;
  std::vector<GameObject*> pending_destroy_;
  int batch_depth_ = 0;
  bool components_dirty_ = false;

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::map<int, SceneEntry> scenes_;
  int active_scene_ = -1;
  int building_scene_ = -1;
  struct PendingLoad {
    int index;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<PendingLoad> pending_loads_;
  std::function<void()> render_hook_;
  double fixed_accumulator_ = 0;
};

// Free helpers over the running engine: destroy an object or component at the end
// of the frame, keep an object across scene loads, find the first active component
// of a type.
void Destroy(GameObject* object);
void Destroy(Component* component);
void DontDestroyOnLoad(GameObject* object);
template <class T>
T* FindObjectOfType() {
  return Engine::Instance().FindObjectOfType<T>();
}
// The running engine's class-wide state of kind T (see class_wide.h).
template <class T>
T& ClassWide() {
  return Engine::Instance().classWide().Get<T>();
}

class SceneManager {
 public:
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(int build_index) {
    return Engine::Instance().LoadSceneAsync(build_index);
  }
  static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
    return Engine::Instance().LoadSceneAsync(name);
  }
  static int activeSceneIndex() { return Engine::Instance().activeScene(); }
  static std::string activeSceneName() { return Engine::Instance().activeSceneName(); }
};

}  // namespace engine
