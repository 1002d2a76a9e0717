/*
 * Edits voxels and torches through two layers: Set and SetHole swap one voxel, while Place,
 * Destroy and ModelPlace find the chunk for a position, clear its placeholder, write through that
 * lower layer and then ask for refreshes. Torches are kept in a list on the chunk holding their
 * cell, apart from the voxels, so block edits look them up separately. Writes end by giving the
 * chunk the next number of the shared revision counter.
 */
#include "voxel/world_editor.h"

#include <algorithm>
#include <cmath>

#include "voxel/model_math.h"
#include "voxel/world_placeholders.h"

namespace voxel {

Voxel WorldEditor::HoleVoxel() {
  Voxel v;
  v.hasContent = static_cast<std::uint8_t>(VoxelContent::Hole);
  return v;
}

void WorldEditor::Set(Chunk* chunk, int voxelIndex, const VoxelDefinition* type, Color32 color) {
  // The -1 that a failed GetVoxelIndex leaves is ignored here, like a null chunk.
  if (!chunk || voxelIndex < 0 || voxelIndex >= kChunkVoxels) return;
  const Voxel was = chunk->voxel(voxelIndex);
  // Starting from a fresh voxel drops the old rotation and flags, so callers set those after Set.
  // A null type writes an empty voxel, which is how Destroy clears a cell.
  Voxel v;
  v.typeIndex = p_.types.IndexOf(type);
  v.hasContent = static_cast<std::uint8_t>(type ? VoxelContent::Solid : VoxelContent::Empty);
  v.opaque = type ? type->opacity : 0;
  v.color = color;
  v.light = was.light;
  v.torchLight = was.torchLight;
  chunk->SetVoxel(voxelIndex, v);
  Touch(chunk);
}

void WorldEditor::SetHole(Chunk* chunk, int voxelIndex) {
  if (!chunk || voxelIndex < 0 || voxelIndex >= kChunkVoxels) return;
  const Voxel was = chunk->voxel(voxelIndex);
  Voxel v = HoleVoxel();
  v.light = was.light;
  v.torchLight = was.torchLight;
  chunk->SetVoxel(voxelIndex, v);
  Touch(chunk);
}

void WorldEditor::SetModified(Chunk* chunk) {
  if (!chunk) return;
  chunk->Set(ChunkFlags::Modified);
  Touch(chunk);
}

void WorldEditor::RequestRefreshBeyond(Chunk* chunk, glm::ivec3 local) {
  // Faces reach one cell into the chunks across the cell's borders, and corner
  // shading one cell diagonally too: a cell on an edge or corner of its chunk
  // shades faces in the chunks beyond that edge or corner as well.
  int lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    // With 16-cell chunks, local (0, 5, 15) gives x -1..0, y 0..0 and z 0..1, so three chunks are
    // asked for: (-1,0,0), (0,0,1) and (-1,0,1). A corner cell reaches seven, an inner cell none.
    lo[axis] = local[axis] == 0 ? -1 : 0;
    hi[axis] = local[axis] == kChunkSize - 1 ? 1 : 0;
  }
  // The zero offset is skipped: callers request the cell's own chunk themselves.
  for (int dy = lo[1]; dy <= hi[1]; ++dy)
    for (int dz = lo[2]; dz <= hi[2]; ++dz)
      for (int dx = lo[0]; dx <= hi[0]; ++dx)
        if (dx | dy | dz)
          if (Chunk* other = p_.map.GetChunk(chunk->coord() + glm::ivec3(dx, dy, dz))) p_.refresh.Request(other);
}

bool WorldEditor::Place(glm::vec3 position, const VoxelDefinition* type, bool playSound, Color32 tintColor,
                        float amount, int rotation, bool refresh) {
  Chunk* chunk;
  int index;
  if (!type || !p_.chunks.GetVoxelIndex(position, chunk, index, true)) return false;
  const Cell cell = CellOf(position);
  // No refresh from the torch removal, since the one below covers the same cell when `refresh` is
  // set.
  TorchRemove(cell, false);
  p_.placeholders.Remove(chunk, index);
  Set(chunk, index, type, tintColor);
  Voxel v = chunk->voxel(index);
  v.SetRotation(rotation & 3);
  if (type->renderType == RenderKind::Water) {
    const float level = std::clamp(amount, 0.0f, 1.0f);
    // The water level takes the low four bits and the high four are kept: an amount of 0.5 gives
    // 7.5, rounded to 8.
    v.flags = static_cast<std::uint8_t>((v.flags & 0xF0) | static_cast<int>(std::lround(level * 15)));
  }
  chunk->SetVoxel(index, v);
  // The voxel was written again after Set took its revision, so the chunk needs a newer one.
  SetModified(chunk);
  if (refresh) {
    p_.refresh.Request(chunk);
    RequestRefreshBeyond(chunk, LocalOf(cell));
  }
  // The placement event goes with the sound: a silent placement raises neither.
  if (playSound) {
    PlaySound(type->placeSound, glm::vec3(cell));
    p_.onBlockPlaced.Invoke(cell);
  }
  return true;
}

bool WorldEditor::Destroy(glm::vec3 position, bool playSound) {
  Chunk* chunk;
  int index;
  if (!p_.chunks.GetVoxelIndex(position, chunk, index, false)) return false;
  const Voxel v = chunk->voxel(index);
  if (v.IsEmpty()) return false;
  // `v` was copied before the cell is cleared, so the type is still known for the break sound.
  const VoxelDefinition* type = p_.types.Get(v.typeIndex);
  const Cell cell = CellOf(position);
  p_.placeholders.Remove(chunk, index);
  Set(chunk, index, nullptr, kWhite);
  // Torches leaning on the block fall with it.
  for (const glm::ivec3& n : kFaceNormals)
    if (Chunk* tc = p_.map.GetChunk(ChunkOf(cell + n))) {
      // A torch's normal points from its support to itself. With n = (1,0,0), a torch in the next
      // cell falls only if its normal is (1,0,0) too; one there with normal (0,0,1) hangs on
      // another block and stays.
      auto& ts = tc->torches();
      auto it = std::find_if(ts.begin(), ts.end(),
                             [&](const TorchInstance& t) { return t.cell == cell + n && t.normal == n; });
      // This erases from the list `it` points into, so neither may be used afterwards as if
      // unchanged.
      if (it != ts.end()) TorchRemove(cell + n, true);
    }
  SetModified(chunk);
  p_.refresh.Request(chunk);
  RequestRefreshBeyond(chunk, LocalOf(cell));
  if (playSound && type) PlaySound(type->breakSound, glm::vec3(cell));
  return true;
}

void WorldEditor::RegisterBody(const VoxelBody* body) {
  // Bodies are held by plain pointer and not owned, so each must be unregistered before it is
  // destroyed. Registering twice keeps one entry.
  if (std::find(bodies_.begin(), bodies_.end(), body) == bodies_.end()) bodies_.push_back(body);
}

void WorldEditor::UnregisterBody(const VoxelBody* body) {
  bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), body), bodies_.end());
}

bool WorldEditor::Overlaps(glm::vec3 position, const VoxelDefinition* type) const {
  // Every type fills its whole cell here, whatever its turn; plants and water
  // never stand in anyone's way.
  if (!type || !type->BlocksMovement()) return false;
  const glm::vec3 c(CellOf(position));
  // Cells are centred on whole coordinates: cell (2, 0, 3) spans x 1.5 to 2.5.
  const glm::vec3 lo = c - 0.5f, hi = c + 0.5f;
  for (const VoxelBody* b : bodies_)
    if (b->OverlapsBox(lo, hi)) return true;
  return false;
}

// ---------------------------------------------------------------- torches

bool WorldEditor::HasTorch(Cell cell) const {
  const Chunk* chunk = p_.map.GetChunk(ChunkOf(cell));
  if (!chunk) return false;
  return std::any_of(chunk->torches().begin(), chunk->torches().end(),
                     [&](const TorchInstance& t) { return t.cell == cell; });
}

bool WorldEditor::TorchAttach(const VoxelHitInfo& hit, bool refreshChunks) {
  const glm::ivec3 normal(glm::round(hit.normal));
  // Only a single-axis normal passes, and never a downward one, so no torch hangs from a ceiling.
  // (0.7, 0.7, 0) rounds to (1, 1, 0), sums to 2 and is refused.
  if (std::abs(normal.x) + std::abs(normal.y) + std::abs(normal.z) != 1 || normal.y < 0) return false;
  const Cell support = CellOf(hit.voxelCenter);
  if (!p_.cells.Sample(support).Blocks()) return false;
  const Cell cell = support + normal;
  // Refusing an occupied cell keeps one torch per cell, which lets TorchRemove search by cell
  // alone.
  if (p_.cells.Sample(cell).IsSolid() || HasTorch(cell)) return false;
  Chunk* chunk;
  int index;
  if (!p_.chunks.GetVoxelIndex(glm::vec3(cell), chunk, index, true)) return false;
  // The torch belongs to the chunk of its own cell, which may differ from its support's chunk.
  chunk->torches().push_back({cell, normal});
  SetModified(chunk);
  if (refreshChunks) {
    p_.refresh.Request(chunk);
    RequestRefreshBeyond(chunk, LocalOf(cell));
  }
  return true;
}

bool WorldEditor::TorchRemove(Cell cell, bool refreshChunks) {
  Chunk* chunk = p_.map.GetChunk(ChunkOf(cell));
  if (!chunk) return false;
  auto& ts = chunk->torches();
  auto it = std::find_if(ts.begin(), ts.end(), [&](const TorchInstance& t) { return t.cell == cell; });
  if (it == ts.end()) return false;
  ts.erase(it);
  SetModified(chunk);
  if (refreshChunks) {
    p_.refresh.Request(chunk);
    RequestRefreshBeyond(chunk, LocalOf(cell));
  }
  return true;
}

void WorldEditor::ModelPlaceTorches(glm::vec3 position, const ModelDefinition* model, int rotationDegrees) {
  if (!model) return;
  for (const ModelTorch& t : model->torches) {
    const glm::vec3 at = ModelCellWorldPosition(*model, model->CellPosition(t.cellIndex), rotationDegrees, position);
    const glm::ivec3 n = TurnQuarter(t.normal, rotationDegrees);
    VoxelHitInfo hit;
    // TorchAttach expects the supporting block and adds the normal itself, so step back one cell:
    // a torch at (5, 2, 0) with normal (1, 0, 0) passes (4, 2, 0). Its checks still apply, so a
    // torch without a blocking support is left out.
    hit.voxelCenter = glm::vec3(CellOf(at) - n);
    hit.normal = glm::vec3(n);
    TorchAttach(hit, true);
  }
}

void WorldEditor::ModelPlace(glm::vec3 position, const ModelDefinition* model, int rotationDegrees,
                             const VoxelDefinition* defaultType) {
  if (!model) return;
  for (const ModelCell& cell : model->cells) {
    const glm::vec3 at = ModelCellWorldPosition(*model, model->CellPosition(cell.cellIndex), rotationDegrees, position);
    Chunk* chunk;
    int index;
    if (!p_.chunks.GetVoxelIndex(at, chunk, index, true)) continue;
    p_.placeholders.Remove(chunk, index);
    if (cell.isEmpty) {
      SetHole(chunk, index);
    } else {
      Set(chunk, index, cell.voxelDefinition ? cell.voxelDefinition : defaultType, cell.finalColor);
      // Both angles are in degrees and their sum is rounded to quarter turns, wrapping at four: 90
      // + 270 gives 4, stored as 0, and -90 gives 3.
      const int turns =
          static_cast<int>(std::lround((cell.rotation + static_cast<float>(rotationDegrees)) / 90.0f)) & 3;
      Voxel v = chunk->voxel(index);
      v.SetRotation(turns);
      chunk->SetVoxel(index, v);
    }
    SetModified(chunk);
    chunk->Set(ChunkFlags::WithoutTrees);
    p_.refresh.Request(chunk);
    RequestRefreshBeyond(chunk, LocalOf(CellOf(at)));
  }
  // Torches come last because TorchAttach looks for the support in the world, and that may be a
  // block the loop has just written.
  ModelPlaceTorches(position, model, rotationDegrees);
}

void WorldEditor::PlaySound(const std::string& name, glm::vec3 position) {
  if (!name.empty()) p_.onSound.Invoke(name, position);
}

}  // namespace voxel
