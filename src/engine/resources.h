#pragma once
// Resources by path: data assets ("DataTable/ConfigHouse") loaded once and
// shared, and object templates ("Dialog/DialogPause") instantiated on demand.
// The app registers what exists; Load of an unknown path gives empty.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Transform;

class ResourceRegistry {
 public:
  template <class T>
  void RegisterAsset(const std::string& path, std::function<std::shared_ptr<T>()> loader) {
    assets_[path] = Entry{[loader]() -> std::any { return std::any(loader()); }, {}};
  }
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    auto it = assets_.find(path);
    if (it == assets_.end()) return nullptr;
    if (!it->second.cached.has_value()) it->second.cached = it->second.load();
    auto* value = std::any_cast<std::shared_ptr<T>>(&it->second.cached);
    return value ? *value : nullptr;
  }
  void Unload(const std::string& path);

  using TemplateBuilder = std::function<GameObject*(Transform* parent)>;
  void RegisterTemplate(const std::string& path, TemplateBuilder builder) { templates_[path] = std::move(builder); }
  bool HasTemplate(const std::string& path) const { return templates_.count(path) > 0; }
  // Builds the template as one batch (Awake after it is wired). Empty when unknown.
  GameObject* Instantiate(const std::string& path, Transform* parent);

  void Clear() {
    assets_.clear();
    templates_.clear();
  }

 private:
  struct Entry {
    std::function<std::any()> load;
    std::any cached;
  };
  std::map<std::string, Entry> assets_;
  std::map<std::string, TemplateBuilder> templates_;
};

class Resources {
 public:
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path) {
    return Registry().Load<T>(path);
  }
  static GameObject* Instantiate(const std::string& path, Transform* parent = nullptr);
  // The path of a shipped file below the assets folder.
  static std::string AssetFile(const std::string& relative);
  static ResourceRegistry& Registry();
};

}  // namespace engine
