#include "voxel/mesh_volume.h"

#include <algorithm>

#include "voxel/model_definition.h"
#include "voxel/voxel_map.h"

namespace voxel {

MeshVolume::MeshVolume(int sizeX, int sizeY, int sizeZ)
    : nx_(sizeX), ny_(sizeY), nz_(sizeZ), cells_(static_cast<std::size_t>((sizeX + 2) * (sizeY + 2) * (sizeZ + 2))) {}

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
  c.torchLight = v.torchLight;
  if (v.IsEmpty()) return c;
  c.kind = KindOf(def);
  c.tiles = def ? def->tiles : 0;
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
  // The box is the chunk and a one-cell rim from each of the 26 chunks
  // around it, copied a block at a time; a missing chunk leaves its part of
  // the rim empty, as the box starts.
  struct Span {
    int from, to;  // interior coordinates in the box
  };
  static constexpr Span kSpans[3] = {{-1, -1}, {0, kChunkSize - 1}, {kChunkSize, kChunkSize}};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const Chunk* c = (dx | dy | dz) == 0 ? &chunk : map.GetChunk(chunk.coord() + glm::ivec3(dx, dy, dz));
        if (!c) continue;
        const Span sx = kSpans[dx + 1], sy = kSpans[dy + 1], sz = kSpans[dz + 1];
        // A chunk's cells share a few looks: each made into a mesh cell once.
        std::vector<MeshCell> ofLook;
        ofLook.reserve(c->looks().size());
        for (const VoxelLook& l : c->looks()) {
          Voxel v;
          v.typeIndex = l.typeIndex;
          v.hasContent = l.hasContent;
          v.color = l.color;
          ofLook.push_back(MakeMeshCell(v, types.Get(v.typeIndex)));
        }
        for (int y = sy.from; y <= sy.to; ++y)
          for (int z = sz.from; z <= sz.to; ++z)
            for (int x = sx.from; x <= sx.to; ++x) {
              const int i = VoxelIndex(x - dx * kChunkSize, y - dy * kChunkSize, z - dz * kChunkSize);
              MeshCell& cell = vol.at(x, y, z);
              cell = ofLook[c->LookIndex(i)];
              const std::uint8_t lit = c->LightByte(i);
              cell.light = std::max<std::uint8_t>(lit >> 4, lit & 0x0F);
              cell.torchLight = lit & 0x0F;
            }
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
