/*
 * Runs the game: owns the objects, steps them frame by frame, loads scenes and opens the store on
 * demand. A component enters through Register, is woken and enabled by Activate, gets Start at the
 * next Tick and from then on takes part in the per-frame walks. Destroying an object marks it at
 * once, but its hooks and its release wait for ProcessDestroys, near the end of Tick, just before
 * queued scene loads. The component list, start queue and pending lists hold bare pointers;
 * ownership lies with objects_ and each object's own component list.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "engine/debug_log.h"
#include "engine/host_backends.h"
#include "engine/net/http_client.h"
#include "engine/platform_bridge/platform_bridge.h"
#include "engine/player_prefs.h"
#include "engine/storage/refusing_storage.h"
#include "engine/storage/storage.h"
#include "engine/transform.h"

namespace engine {
namespace {
Engine* current_engine = nullptr;

// LoadScene looks for the keep flag on roots, so a request made on a child has to climb to the
// top.
GameObject* RootOf(GameObject* o) {
  Transform* t = o->transform();
  while (t->parent()) t = t->parent();
  return t->gameObject();
}
}  // namespace

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  assert(current_engine == nullptr && "one engine at a time");
  current_engine = this;
  app_.screenWidth = options_.screenWidth;
  app_.screenHeight = options_.screenHeight;
  app_.dataDir = options_.dataDir;
  app_.assetsDir = options_.assetsDir;
}

Engine::~Engine() {
  // Tear down in a known order: routines and tweens first (their frames may hold
  // references into objects), then the objects, then the store. No hooks run
  // here: the program is ending, and whoever made the engine may already have
  // let go of what the hooks would touch. What classes kept for all their
  // instances goes after the objects (a component's destructor may still leave
  // a class-wide event), so the next engine starts with none of it.
  routines_.Clear();
  tweens_.Clear();
  delayed_.Clear();
  // Everything is marked before anything is freed, so a destructor that calls Destroy on another
  // component returns at the destroyed_ check and runs no hooks.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
    for (const auto& c : (*it)->components_) c->destroyed_ = true;
  components_.clear();
  objects_.clear();
  class_wide_.Clear();
  // The preferences were built on the storage, so they go first.
  prefs_.reset();
  storage_.reset();
  http_.reset();  // requests still held elsewhere end as failures
  // Cleared last, so destructors run above can still reach Instance().
  if (current_engine == this) current_engine = nullptr;
}

Engine& Engine::Instance() {
  assert(current_engine && "no engine is running");
  return *current_engine;
}
bool Engine::HasCurrent() { return current_engine != nullptr; }

// ---------------------------------------------------------------- objects

GameObject* Engine::CreateGameObject(std::string name, Transform* parent) {
  auto object = std::shared_ptr<GameObject>(new GameObject(this, std::move(name)));
  GameObject* raw = object.get();
  // A child joins its parent's scene. A root joins the scene being built, or the active one when
  // building_scene_ is -1: while scene 2 is building, new roots belong to 2.
  raw->scene_ = parent ? parent->gameObject()->scene_ : (building_scene_ >= 0 ? building_scene_ : active_scene_);
  objects_.push_back(std::move(object));
  auto transform = std::make_shared<Transform>();
  // The transform is tied to its object and parent before it is attached, so code run by the
  // attach finds the tree in place.
  raw->transform_ = transform.get();
  if (parent) {
    transform->parent_ = parent;
    parent->children_.push_back(transform.get());
  }
  raw->AttachComponent(std::move(transform));
  return raw;
}

void Engine::Register(Component* c) {
  // Transforms have no per-frame hooks; keeping them out halves the frame walk.
  if (c != c->game_object_->transform_) components_.push_back(c);
  // Inside a batch the component only waits in line; EndBatch wakes it once its neighbours exist.
  if (batch_depth_ > 0)
    pending_awake_.push_back(c);
  else
    Activate(c);
}

void Engine::LogHookFailure(Component* c, const char* hook, const char* what) {
  Debug::LogError(c->ClassName() + "." + hook + " failed: " + what);
}

// May be called again at any time: the awoken_ and enabled_called_ flags let through only the
// hooks still due.
void Engine::Activate(Component* c) {
  if (c->destroyed_ || !c->game_object_->activeInHierarchy()) return;
  // A component still waiting for its batch is left to EndBatch; waking it now would run Awake on
  // a half-built tree.
  if (batch_depth_ > 0 && std::find(pending_awake_.begin(), pending_awake_.end(), c) != pending_awake_.end()) return;
  if (!c->awoken_) {
    // Set before the hook, so an Activate reached from inside Awake does not run Awake again.
    c->awoken_ = true;
    Guard(c, "Awake", [c] { c->Awake(); });
    // Awake may have destroyed the component or switched its object off, in which case OnEnable
    // must not follow.
    if (c->destroyed_ || !c->game_object_->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enabled_called_) {
    c->enabled_called_ = true;
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
    // A component enabled, disabled and enabled again before its first Start is queued twice;
    // RunStarts skips the second entry by started_.
    if (!c->started_) start_queue_.push_back(c);
  }
}

void Engine::Deactivate(Component* c) {
  if (!c->enabled_called_) return;
  // Cleared before the hook, so OnDisable runs once for each OnEnable even if the hook leads back
  // here.
  c->enabled_called_ = false;
  Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

void Engine::BeginBatch() { ++batch_depth_; }

void Engine::EndBatch() {
  assert(batch_depth_ > 0);
  // Batches nest, and only the outermost end wakes the components: with depth 2, the first call
  // returns here at 1.
  if (--batch_depth_ > 0) return;
  // Awake for the batch may create more objects; those are handled as they come.
  std::vector<Component*> batch;
  batch.swap(pending_awake_);
  for (Component* c : batch) Activate(c);
}

// Marks the whole subtree now, so lookups and frame walks skip it, and leaves hooks and release to
// ProcessDestroys. A second call on the same object does nothing.
void Engine::Destroy(GameObject* object) {
  if (!object || object->destroyed_) return;
  object->destroyed_ = true;
  for (const auto& c : object->components_) c->destroyed_ = true;
  for (GameObject* child : object->ChildObjects()) Destroy(child);
  pending_destroy_.push_back(object);
}

void Engine::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  // A transform cannot go alone: its object goes with it, at the end of the frame like any other
  // destroyed object.
  if (component == component->game_object_->transform_) {
    Destroy(component->game_object_);
    return;
  }
  component->destroyed_ = true;
  components_dirty_ = true;
  Deactivate(component);
  if (component->awoken_) Guard(component, "OnDestroy", [component] { component->OnDestroy(); });
  routines_.StopAll(component);
  delayed_.CancelAll(component);
  auto& list = component->game_object_->components_;
  // Both lists hold bare pointers, so the component leaves them before its object's owning pointer
  // is dropped below.
  start_queue_.erase(std::remove(start_queue_.begin(), start_queue_.end(), component), start_queue_.end());
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
  list.erase(std::remove_if(list.begin(), list.end(), [component](const auto& p) { return p.get() == component; }),
             list.end());
}

void Engine::DestroyNow(GameObject* object) {
  // Children first, so that a parent's OnDestroy still sees a consistent tree above it.
  for (GameObject* child : object->ChildObjects()) DestroyNow(child);
  for (const auto& c : object->components_) {
    // Marked before the hooks run, so nothing they do can activate the component again.
    c->destroyed_ = true;
    Deactivate(c.get());
    if (c->awoken_) Guard(c.get(), "OnDestroy", [&c] { c->OnDestroy(); });
    // Stopped after OnDestroy, so routines and delayed calls started by the hooks end too.
    routines_.StopAll(c.get());
    delayed_.CancelAll(c.get());
  }
  object->destroyed_ = true;
  // Unlinks the object so a surviving parent keeps no pointer to a transform about to be freed.
  if (Transform* parent = object->transform_->parent_) {
    auto& siblings = parent->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), object->transform_), siblings.end());
    object->transform_->parent_ = nullptr;
  }
  components_dirty_ = true;
}

void Engine::ProcessDestroys() {
  // OnDestroy may destroy further objects; they land in the emptied list and are taken by the next
  // round, within the same call.
  while (!pending_destroy_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(pending_destroy_);
    for (GameObject* o : batch) {
      // A child destroyed with its parent is handled by the parent's walk.
      Transform* parent = o->transform_->parent_;
      // With parent P and child C, Destroy queues C, then P. C is skipped here because P is
      // marked, and DestroyNow(P) takes C first.
      if (parent && parent->gameObject()->destroyed_) continue;
      DestroyNow(o);
    }
  }
  // Spares quiet frames the sweep through the lists.
  if (!components_dirty_) return;
  components_dirty_ = false;
  // The bare pointers are swept out before objects_ lets go of the components they point to.
  components_.erase(std::remove_if(components_.begin(), components_.end(), [](Component* c) { return c->destroyed_; }),
                    components_.end());
  start_queue_.erase(
      std::remove_if(start_queue_.begin(), start_queue_.end(), [](Component* c) { return c->destroyed_; }),
      start_queue_.end());
  // Dropping the owning pointers is what makes every Ref to these objects read empty.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->destroyed_; }),
                 objects_.end());
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  RootOf(object)->keep_across_loads_ = true;
}

std::vector<GameObject*> Engine::Objects() const {
  std::vector<GameObject*> out;
  out.reserve(objects_.size());
  for (const auto& o : objects_)
    if (!o->destroyed_) out.push_back(o.get());
  return out;
}

// Returns the earliest created match whose object is active in the hierarchy; inactive objects are
// not found.
GameObject* Engine::Find(const std::string& name) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
  return nullptr;
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(int build_index, std::string name, SceneBuilder builder) {
  scenes_[build_index] = SceneEntry{std::move(name), std::move(builder)};
}

bool Engine::HasScene(int build_index) const { return scenes_.count(build_index) > 0; }

int Engine::SceneIndexOf(const std::string& name) const {
  for (const auto& [index, entry] : scenes_)
    if (entry.name == name) return index;
  return -1;
}

std::string Engine::activeSceneName() const {
  auto it = scenes_.find(active_scene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int build_index) {
  if (!HasScene(build_index)) {
    Debug::LogError("Scene with build index " + std::to_string(build_index) + " is not in the build");
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  // The load itself runs in FinishLoad at the end of a Tick, so the caller's frame finishes in the
  // old scene.
  pending_loads_.push_back({build_index, op});
  return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
  const int index = SceneIndexOf(name);
  if (index < 0) {
    Debug::LogError("Scene '" + name + "' is not in the build");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

void Engine::LoadScene(int build_index) {
  auto it = scenes_.find(build_index);
  if (it == scenes_.end()) {
    Debug::LogError("Scene with build index " + std::to_string(build_index) + " is not in the build");
    return;
  }
  // Single mode: everything that is not kept goes.
  for (const auto& o : objects_)
    if (!o->destroyed_ && !o->transform_->parent_ && !o->keep_across_loads_) Destroy(o.get());
  // Destroy above only marked and queued, which left objects_ unchanged during the loop. The old
  // scene's last hooks run here, while active_scene_ still names it and before the builder starts.
  ProcessDestroys();
  active_scene_ = build_index;
  building_scene_ = build_index;
  // Holds back Awake until the builder has made and wired the whole scene.
  BeginBatch();
  try {
    it->second.builder();
  } catch (...) {
    // The batch must be closed on failure too, or later components would wait for Awake for good.
    // What was built so far is woken, then the error goes on to the caller.
    building_scene_ = -1;
    EndBatch();
    throw;
  }
  building_scene_ = -1;
  EndBatch();
}

void Engine::FinishLoad() {
  if (pending_loads_.empty()) return;
  std::vector<PendingLoad> loads;
  // A load asked for by a hook during this one goes into the emptied list and waits for the next
  // frame.
  loads.swap(pending_loads_);
  for (auto& load : loads) {
    LoadScene(load.index);
    // Completes after the new scene's Awake and OnEnable, but before its Start, which comes with
    // the next Tick.
    load.op->Complete();
  }
}

// ---------------------------------------------------------------- the frame

void Engine::RunStarts() {
  std::vector<Component*> queue;
  // Components enabled by a Start hook join the emptied queue and get their own Start on the next
  // frame.
  queue.swap(start_queue_);
  for (Component* c : queue) {
    if (c->destroyed_ || c->started_) continue;
    if (!c->isActiveAndEnabled()) {
      start_queue_.push_back(c);  // waits for its next activation
      continue;
    }
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
}

void Engine::ForEachActive(void (Component::*hook)(), const char* name) {
  // The count is taken up front, so components added by a hook wait for the next walk. Indexing is
  // used because adding may move the vector's storage, and the second bound covers a list that
  // shrinks.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i];
    // Requiring started_ keeps FixedUpdate, Update and LateUpdate from running before Start.
    if (!c->started_ || !c->enabled_called_ || c->destroyed_) continue;
    Guard(c, name, [c, hook] { (c->*hook)(); });
  }
}

void Engine::Tick(double dt) {
  if (dt < 0) dt = 0;
  TimeState& t = time_;
  ++t.frameCount;
  t.unscaledDeltaTime = dt;
  t.unscaledTime += dt;
  // The cap applies to real time, before scaling: with a maximum of 0.1 and a scale of 2, a 0.5 s
  // frame moves game time by 0.2 s and unscaled time by 0.5 s.
  const double game_dt = std::min(dt, t.maximumDeltaTime) * t.timeScale;
  input_.BeginFrame(static_cast<float>(dt));

  RunStarts();

  // Fixed steps catch game time up in 0.02 s steps.
  fixed_accumulator_ += game_dt;
  t.inFixedStep = true;
  t.deltaTime = t.fixedDeltaTime;
  const double base_time = t.time;
  // With steps of 0.02, a 0.05 s frame runs two and carries 0.01 over; the next 0.05 s frame makes
  // 0.06 and runs three. The 1e-9 lets a sum that rounding left just short of a step still count.
  while (fixed_accumulator_ + 1e-9 >= t.fixedDeltaTime) {
    fixed_accumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    // Each step sees its own time, held to the end of the frame: from 0.05 to 0.1 the steps run at
    // 0.06, 0.08 and 0.1.
    t.time = std::min(base_time + game_dt, t.fixedTime);
    ForEachActive(&Component::FixedUpdate, "FixedUpdate");
  }
  t.inFixedStep = false;
  // Fixed steps are done, so the rest of the frame sees the full frame's time and delta.
  t.time = base_time + game_dt;
  t.deltaTime = game_dt;

  ForEachActive(&Component::Update, "Update");
  routines_.Resume(t, false);
  delayed_.Run(t.time);
  tweens_.Step(static_cast<float>(game_dt), static_cast<float>(dt));
  ForEachActive(&Component::LateUpdate, "LateUpdate");
  if (render_hook_) render_hook_();
  routines_.Resume(t, true);
  // Objects destroyed during the frame are released only now, after the tweens, the render hook
  // and both routine passes, and before a new scene is loaded.
  ProcessDestroys();
  FinishLoad();
}

void Engine::SendApplicationPause(bool paused) {
  app_.paused = paused;
  // Walks a copy, because a hook may add components. Disabled components are told as well; having
  // been awoken is enough.
  for (Component* c : std::vector<Component*>(components_))
    if (!c->destroyed_ && c->awoken_) Guard(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

void Engine::SendApplicationQuit() {
  for (Component* c : std::vector<Component*>(components_))
    if (!c->destroyed_ && c->awoken_) Guard(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
}

// ---------------------------------------------------------------- the host

HostBackends& Engine::backends() {
  if (!options_.backends) throw StorageError("the engine was given no host back-ends (EngineOptions::backends)");
  return *options_.backends;
}

net::HttpClient& Engine::http() {
  if (!http_) http_ = backends().CreateHttpClient();
  return *http_;
}

std::shared_ptr<platform_bridge::Activity> Engine::activity() {
  // A separate flag records that the host was asked, since null is a valid answer and would
  // otherwise be asked for again on each call.
  if (!activity_made_) {
    activity_ = options_.backends ? options_.backends->CreateActivity() : nullptr;
    activity_made_ = true;
  }
  return activity_;
}

// ---------------------------------------------------------------- the store

void Engine::OpenStore(const std::string& dataDir) {
  // The old store is closed before the new one is opened, so the same folder is not held open
  // twice by this engine.
  prefs_.reset();
  storage_.reset();
  std::filesystem::create_directories(dataDir);
  app_.dataDir = dataDir;
  // Both or neither: a store whose table could not be made must not leave an
  // open store behind it, or the next use would find no store to use.
  auto storage = backends().OpenStorage(dataDir);
  auto prefs = std::make_unique<KeyValueStore>(*storage, &prefs_changed_);
  // Moving the pointer leaves the Storage object where it is, so the preferences built on it stay
  // valid.
  storage_ = std::move(storage);
  prefs_ = std::move(prefs);
  // Sent once both are in place, so a listener can read the new store.
  prefs_changed_.Invoke("");
}

// Takes ownership of a storage that must not be null, as it is dereferenced at once.
void Engine::UseStorage(std::unique_ptr<Storage> storage) {
  prefs_.reset();
  storage_.reset();
  auto prefs = std::make_unique<KeyValueStore>(*storage, &prefs_changed_);
  storage_ = std::move(storage);
  prefs_ = std::move(prefs);
  prefs_changed_.Invoke("");
}

std::string Engine::OpenStoreForGame(double busyWaitSeconds) {
  CloseStore();
  app_.storageNotice.clear();
  GameStorage store = backends().OpenStorageForGame(app_.dataDir, busyWaitSeconds);
  // The host's own notice takes precedence; the refusal is applied only when the host reported no
  // trouble. Wrapping the storage then enforces what the notice tells the player.
  if (!app_.storageRefused.empty() && store.notice.empty()) {
    store.storage = std::make_unique<RefusingStorage>(std::move(store.storage),
                                                      "progress cannot be saved this run (see the storage notice)");
    store.notice = "Progress cannot be saved: " + app_.storageRefused + ".";
  }
  UseStorage(std::move(store.storage));
  app_.storageNotice = std::move(store.notice);
  if (!app_.storageNotice.empty()) Debug::LogError("storage: " + app_.storageNotice);
  return app_.storageNotice;
}

void Engine::CloseStore() {
  prefs_.reset();
  storage_.reset();
  prefs_changed_.Invoke("");
}

// Opens the store on first use, and again on the first use after CloseStore. A reference taken
// earlier does not survive a change of store.
Storage& Engine::storage() {
  if (!storage_) {
    if (app_.dataDir.empty()) throw StorageError("no data folder is set for the preference store");
    OpenStore(app_.dataDir);
  }
  return *storage_;
}

KeyValueStore& Engine::prefs() {
  // Called for its effect: opening the storage also makes the preferences.
  storage();
  return *prefs_;
}

}  // namespace engine
