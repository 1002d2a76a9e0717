#include "voxel/voxel_definition.h"

#include <atomic>
#include <stdexcept>

namespace voxel {
namespace {

std::uint64_t NextRevision() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}

}  // namespace

VoxelDefinitions::VoxelDefinitions() : revision_(NextRevision()) { list_.push_back(nullptr); }

VoxelDefinitions VoxelDefinitions::WithDefaults() {
  VoxelDefinitions defs;
  for (const auto& row : DefaultVoxelDefinitions()) defs.Add(std::make_shared<VoxelDefinition>(row));
  return defs;
}

std::uint16_t VoxelDefinitions::Add(std::shared_ptr<VoxelDefinition> definition) {
  if (!definition) return 0;
  if (auto it = by_pointer_.find(definition.get()); it != by_pointer_.end()) return it->second;
  // The type known first under a name wins; the newcomer is not kept.
  if (auto it = by_name_.find(definition->name); it != by_name_.end()) return it->second;
  if (list_.size() >= 0xFFFF) throw std::length_error("too many voxel types");
  auto index = static_cast<std::uint16_t>(list_.size());
  by_pointer_[definition.get()] = index;
  by_name_[definition->name] = index;
  list_.push_back(std::move(definition));
  revision_ = NextRevision();
  return index;
}

std::uint16_t VoxelDefinitions::IndexOf(const VoxelDefinition* definition) {
  if (!definition) return 0;
  if (auto found = Find(definition)) return *found;
  // The registry shares ownership of what it holds; a caller's own definition
  // is copied in under its name.
  return Add(std::make_shared<VoxelDefinition>(*definition));
}

std::optional<std::uint16_t> VoxelDefinitions::Find(const VoxelDefinition* definition) const {
  if (!definition) return std::uint16_t(0);
  if (auto it = by_pointer_.find(definition); it != by_pointer_.end()) return it->second;
  // A definition the registry does not own (a model's copy) resolves by name.
  if (auto index = FindIndex(definition->name)) return index;
  return std::nullopt;
}

VoxelDefinition* VoxelDefinitions::Find(std::string_view name) const {
  auto index = FindIndex(name);
  return index ? list_[index].get() : nullptr;
}

std::uint16_t VoxelDefinitions::FindIndex(std::string_view name) const {
  auto it = by_name_.find(std::string(name));
  return it == by_name_.end() ? 0 : it->second;
}

}  // namespace voxel
