#pragma once
// A small generated world meshed without the world object: terrain chunks in
// a box of chunk coordinates, every empty cell in full daylight.
#include <memory>

#include "voxel/chunk_mesher.h"
#include "voxel/mesh_volume.h"
#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"

namespace platformtest {

struct TestWorld {
  voxel::VoxelDefinitions types = voxel::VoxelDefinitions::WithDefaults();
  voxel::VoxelMap map;

  void Generate(glm::ivec3 lo, glm::ivec3 hi, std::uint32_t seed = 7) {
    voxel::TerrainSettings settings;
    settings.seed = seed;
    settings.seaLevel = 2;
    voxel::TerrainGenerator terrain(settings, types);
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z)
        for (int x = lo.x; x <= hi.x; ++x) {
          voxel::Chunk* c = map.GetOrCreateChunk({x, y, z});
          terrain.Generate(*c);
          for (int i = 0; i < voxel::kChunkVoxels; ++i)
            if (c->voxel(i).IsEmpty()) c->EditVoxel(i, [](voxel::Voxel& v) { v.light = 15; });
        }
    map.ForEach([&](voxel::Chunk& c) { Remesh(c); });
  }

  void Remesh(voxel::Chunk& c) {
    c.mesh = std::make_shared<const voxel::ChunkMesh>(voxel::MeshGreedy(voxel::BuildChunkVolume(map, types, c)));
    ++c.meshRevision;
  }
};

// A solid box of `size` cells of one type, fully lit, as a preview mesh.
inline std::shared_ptr<const voxel::ChunkMesh> BoxMesh(const voxel::VoxelDefinitions& types, glm::ivec3 size,
                                                       const char* type = "Stone") {
  voxel::MeshVolume vol(size.x, size.y, size.z);
  voxel::Voxel v;
  v.hasContent = static_cast<std::uint8_t>(voxel::VoxelContent::Solid);
  v.light = 15;
  const auto index = types.FindIndex(type);
  v.typeIndex = index;
  for (int y = 0; y < size.y; ++y)
    for (int z = 0; z < size.z; ++z)
      for (int x = 0; x < size.x; ++x) vol.at(x, y, z) = voxel::MakeMeshCell(v, types.Get(index));
  return std::make_shared<const voxel::ChunkMesh>(voxel::MeshGreedy(vol));
}

}  // namespace platformtest
