#pragma once
// Chunks whose mesh is not what meshing them afresh against their neighbours
// gives now: a change whose refresh missed a chunk it shows in.
#include <string>
#include <vector>

#include "voxel/chunk_mesher.h"
#include "voxel/voxel_world.h"

namespace testsupport {

inline std::vector<std::string> StaleMeshes(const voxel::VoxelWorld& world) {
  auto same = [](const voxel::ChunkMesh& a, const voxel::ChunkMesh& b) {
    for (auto part : {&voxel::ChunkMesh::opaque, &voxel::ChunkMesh::transparent, &voxel::ChunkMesh::water,
                      &voxel::ChunkMesh::cutout}) {
      if ((a.*part).quads != (b.*part).quads) return false;
    }
    return true;
  };
  std::vector<std::string> stale;
  for (const voxel::Chunk* chunk : world.map().All()) {
    if (!chunk->mesh) continue;
    const voxel::ChunkMesh fresh =
        voxel::MeshGreedy(voxel::BuildChunkVolume(world.map(), world.voxelDefinitions(), *chunk));
    if (!same(*chunk->mesh, fresh))
      stale.push_back(std::to_string(chunk->coord().x) + "," + std::to_string(chunk->coord().y) + "," +
                      std::to_string(chunk->coord().z));
  }
  return stale;
}

}  // namespace testsupport
