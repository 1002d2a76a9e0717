/*
 * Drops cached assets and builds object templates inside an engine batch.
 */
#include "engine/resources.h"

#include "engine/engine.h"

namespace engine {

// Clears only the cached value: the loader stays registered and runs again at the next Load, while
// shared pointers already handed out stay valid.
void ResourceRegistry::Unload(const std::string& path) {
  if (auto it = assets_.find(path); it != assets_.end()) it->second.cached.reset();
}

GameObject* ResourceRegistry::Instantiate(const std::string& path, Transform* parent) {
  auto it = templates_.find(path);
  if (it == templates_.end()) return nullptr;
  Engine& engine = Engine::Instance();
  engine.BeginBatch();
  GameObject* made = nullptr;
  // A builder that throws must still close the batch, or BeginBatch would stay unmatched.
  try {
    made = it->second(parent);
  } catch (...) {
    engine.EndBatch();
    throw;
  }
  engine.EndBatch();
  return made;
}

}  // namespace engine
