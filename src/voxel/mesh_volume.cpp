#include "voxel/mesh_volume.h"

#include <algorithm>

#include "voxel/model_definition.h"
#include "voxel/voxel_map.h"

namespace voxel {

MeshVolume::MeshVolume(int sizeX, int sizeY, int sizeZ)
    : nx_(sizeX), ny_(sizeY), nz_(sizeZ),
      cells_(static_cast<std::size_t>((sizeX + 2) * (sizeY + 2) * (sizeZ + 2))) {}

MeshKind KindOf(const VoxelDefinition* def) {
  if (!def) return MeshKind::Opaque;
  switch (def->renderType) {
    case RenderKind::Opaque:
    case RenderKind::Custom:
      return MeshKind::Opaque;
    case RenderKind::Transparent:
      return MeshKind::Transparent;
    case RenderKind::Cutout:
      return MeshKind::Cutout;
    case RenderKind::Water:
      return MeshKind::Water;
  }
  return MeshKind::Opaque;
}

MeshCell MakeMeshCell(const Voxel& v, const VoxelDefinition* def) {
  MeshCell c;
  c.light = std::max(v.light, v.torchLight);
  if (v.IsEmpty()) return c;
  c.kind = KindOf(def);
  c.type = v.typeIndex;
  const Color32 side = def ? def->color : kWhite, top = def ? def->topColor : kWhite;
  // Most voxels are untinted, and white leaves a colour as it is.
  const bool tinted = !(v.color == kWhite);
  c.side = tinted ? Multiply(side, v.color) : side;
  c.top = tinted ? Multiply(top, v.color) : top;
  return c;
}

MeshVolume BuildChunkVolume(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk) {
  MeshVolume vol(kChunkSize, kChunkSize, kChunkSize);
  const Chunk* around[3][3][3];
  for (int dy = -1; dy <= 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx)
        around[dy + 1][dz + 1][dx + 1] =
            (dx | dy | dz) == 0 ? &chunk : map.GetChunk(chunk.coord() + glm::ivec3(dx, dy, dz));
  auto side = [](int v) { return v < 0 ? 0 : (v >= kChunkSize ? 2 : 1); };
  auto wrap = [](int v) { return v < 0 ? v + kChunkSize : (v >= kChunkSize ? v - kChunkSize : v); };
  for (int y = -1; y <= kChunkSize; ++y)
    for (int z = -1; z <= kChunkSize; ++z)
      for (int x = -1; x <= kChunkSize; ++x) {
        const Chunk* c = around[side(y)][side(z)][side(x)];
        MeshCell& out = vol.at(x, y, z);
        if (!c) {
          out = MeshCell{};
          continue;
        }
        const Voxel& v = c->voxel(VoxelIndex(wrap(x), wrap(y), wrap(z)));
        out = MakeMeshCell(v, types.Get(v.typeIndex));
      }
  const Cell origin = chunk.origin();
  for (const TorchInstance& t : chunk.torches()) vol.torches.push_back({t.cell - origin, t.normal});
  return vol;
}

MeshVolume BuildModelVolume(const ModelDefinition& model, const VoxelDefinition* defaultType) {
  MeshVolume vol(model.sizeX, model.sizeY, model.sizeZ);
  // Types only need to tell each other apart here (glass next to glass).
  std::vector<const VoxelDefinition*> seen;
  for (const ModelCell& cell : model.cells) {
    if (cell.isEmpty) continue;
    const VoxelDefinition* def = cell.voxelDefinition ? cell.voxelDefinition : defaultType;
    Voxel v;
    v.hasContent = static_cast<std::uint8_t>(VoxelContent::Solid);
    v.color = cell.finalColor;
    v.light = 15;
    auto it = std::find(seen.begin(), seen.end(), def);
    if (it == seen.end()) it = seen.insert(seen.end(), def);
    v.typeIndex = static_cast<std::uint16_t>(it - seen.begin() + 1);
    vol.at(model.CellPosition(cell.cellIndex)) = MakeMeshCell(v, def);
  }
  for (const ModelTorch& t : model.torches) vol.torches.push_back({model.CellPosition(t.cellIndex), t.normal});
  return vol;
}

}  // namespace voxel
