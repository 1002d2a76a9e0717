/*
 * Lays a model's cells into the voxel world, spread over frames. A starting form launches a
 * coroutine, which keeps its progress in a shared Running record and advances it each frame
 * through WalkTo into Walk, the one loop that writes cells for both passes. End then places
 * torches, records the site, and runs the callback and listeners under one transaction. running_
 * lists the records under way, so the save listener hooked in Start can finish them early; the
 * record's ended flag tells the waiting coroutine that this happened.
 */
#include "game/building/world_model_placement.h"

#include <algorithm>
#include <cmath>

#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "game/building/model_cells.h"
#include "game/building/site_area.h"
#include "game/building/world_document_transaction.h"
#include "game/data/data_api_controller.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {

// Scales red, green and blue and keeps alpha. The clamp comes before the narrowing to 8 bits,
// where a larger value would not fit: 200 at brightness 1.5 gives 300 and is stored as 255.
// Fractions are dropped, so 101 at 0.5 becomes 50.
voxel::Color32 Brightened(voxel::Color32 c, float colorBrightness) {
  if (colorBrightness == 1) return c;
  auto scale = [&](std::uint8_t v) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * colorBrightness, 0.0f, 255.0f));
  };
  return voxel::Color32(scale(c.r), scale(c.g), scale(c.b), c.a);
}

// Registers the types of the range's cells that the world does not know yet,
// as the shared definitions the model keeps alive where it has them.
void RegisterTypes(voxel::VoxelWorld& w, const voxel::ModelDefinition& model, int from, int to) {
  for (int i = from; i <= to; ++i) {
    const voxel::VoxelDefinition* type = model.cells[static_cast<std::size_t>(i)].voxelDefinition;
    if (!type || w.IsVoxelDefinitionKnown(type)) continue;
    // The cell holds a raw pointer, so the model's shared entry is found by comparing addresses. A
    // type that is not in model.types is left unregistered.
    auto shared = std::find_if(model.types.begin(), model.types.end(), [&](const auto& t) { return t.get() == type; });
    if (shared != model.types.end()) w.AddVoxelDefinition(*shared);
  }
}

// The request the walks make for a cell they wrote.
void RequestChunkWork(voxel::VoxelWorld& w, voxel::Chunk* chunk, int voxelIndex, bool useUnpopulatedChunks,
                      bool refreshChunks) {
  w.SetChunkModified(chunk);
  w.SetChunkWithoutTrees(chunk);
  // For unpopulated chunks the walk only marks the change and requests no refresh.
  if (useUnpopulatedChunks) return;
  // The request with face neighbours below reaches the chunks across the
  // faces; a cell on an edge or corner shades faces in the chunks beyond it too.
  w.RequestRefreshBeyond(chunk, voxel::LocalOfIndex(voxelIndex));
  // This check comes after the request above because that one depends on the cell: another cell of
  // a chunk already in the queue may lie on a different edge or corner.
  if (chunk->isInQueue()) return;
  w.RequestRefreshWithFaceNeighbours(chunk);
  if (refreshChunks) w.RequestRefresh(chunk);
}

}  // namespace

voxel::VoxelWorld* WorldModelPlacement::world() const {
  if (auto* own = GetComponent<voxel::VoxelWorld>()) return own;
  return voxel::VoxelWorld::Instance();
}

// ---------------------------------------------------------------- routines

void WorldModelPlacement::ModelPlace(glm::vec3 position, voxel::ModelDefinition* model, glm::vec3 modelPreviewPos,
                                     float buildDuration, int rotationDegrees, float colorBrightness, bool fitTerrain,
                                     ModelBuildEvent callback) {
  // Only this starting form plays the sound; running ModelPlaceWithDuration directly is silent.
  engine::Audio::Play("reserve");
  StartCoroutine(ModelPlaceWithDuration(position, model, modelPreviewPos, buildDuration, rotationDegrees,
                                        colorBrightness, fitTerrain, std::move(callback)));
}

void WorldModelPlacement::ModelPlaceComplete(glm::vec3 position, voxel::ModelDefinition* model,
                                             glm::vec3 modelPreviewPos, float buildDuration, int rotationDegrees,
                                             float colorBrightness, bool fitTerrain, ModelBuildEvent callback) {
  StartCoroutine(ModelPlaceWithDurationComplete(position, model, modelPreviewPos, buildDuration, rotationDegrees,
                                                colorBrightness, fitTerrain, std::move(callback)));
}

engine::Routine WorldModelPlacement::ModelPlaceWithDuration(glm::vec3 position, voxel::ModelDefinition* model,
                                                            glm::vec3 modelPreviewPos, float buildDuration,
                                                            int rotationDegrees, float colorBrightness, bool fitTerrain,
                                                            ModelBuildEvent callback) {
  return PlaceWithDuration(Pass::Reserve, position, model, modelPreviewPos, buildDuration, rotationDegrees,
                           colorBrightness, fitTerrain, std::move(callback));
}

engine::Routine WorldModelPlacement::ModelPlaceWithDurationComplete(glm::vec3 position, voxel::ModelDefinition* model,
                                                                    glm::vec3 modelPreviewPos, float buildDuration,
                                                                    int rotationDegrees, float colorBrightness,
                                                                    bool fitTerrain, ModelBuildEvent callback) {
  return PlaceWithDuration(Pass::Fill, position, model, modelPreviewPos, buildDuration, rotationDegrees,
                           colorBrightness, fitTerrain, std::move(callback));
}

// Common body of both routines. Each turn of the loop turns elapsed time into a cell index, walks
// up to it and waits for the end of the frame; the last turn has t at 1, and End follows after its
// wait.
engine::Routine WorldModelPlacement::PlaceWithDuration(Pass pass, glm::vec3 position, voxel::ModelDefinition* model,
                                                       glm::vec3 modelPreviewPos, float buildDuration,
                                                       int rotationDegrees, float colorBrightness, bool fitTerrain,
                                                       ModelBuildEvent callback) {
  if (voxel::VoxelWorld* w = world(); w && w->OnModelBuildStart.HasListeners())
    w->OnModelBuildStart.Invoke(model, position);

  // Shared because End drops the entry in running_ while the coroutine still has to read the ended
  // flag. The last index is -1 for a null or empty model, and the bounds start as a box of size 1
  // around the position.
  auto run = std::make_shared<Running>(Running{pass,
                                               position,
                                               model,
                                               modelPreviewPos,
                                               buildDuration,
                                               rotationDegrees,
                                               colorBrightness,
                                               fitTerrain,
                                               std::move(callback),
                                               0,
                                               model ? static_cast<int>(model->cells.size()) - 1 : -1,
                                               ModelBounds{position, glm::vec3(1)},
                                               false,
                                               {}});
  // The list is copied before this run records its own house in End, so that record is not in it.
  // The filling pass takes no list, since it has to write inside the footprint the reservation
  // recorded.
  if (pass == Pass::Reserve)
    if (DataAPIController* api = DataAPIController::Instance())
      if (const auto builder = api->GetPlayerBuilder()) run->keep = builder->modelBuilders;
  running_.push_back(run);
  const float start = engine::Time::time();
  float t = 0;
  while (t < 1) {
    // A duration of 0 (or less) places everything in the first pass.
    t = buildDuration > 0 ? std::min((engine::Time::time() - start) / buildDuration, 1.0f) : 1.0f;
    // The product is truncated to the last index due by now. With 101 cells and a duration of 4
    // seconds, one second gives t = 0.25 and index 25, so cells 0 to 25 are written by then.
    WalkTo(*run, static_cast<int>(t * static_cast<float>(run->lastIndex)));
    co_await engine::EndOfFrame{};
    if (run->ended) co_return;  // finished early, for a save
  }
  End(*run);
}

void WorldModelPlacement::WalkTo(Running& run, int last) {
  // In a slow build several frames can truncate to the same index, and those have nothing to do.
  // The test also keeps a last index of -1 away from Walk, which would read a negative end as the
  // model's last cell.
  if (run.nextIndex > last) return;
  Walk(run.pass, run.position, run.model, run.bounds, run.rotationDegrees, run.colorBrightness, run.fitTerrain, nullptr,
       run.nextIndex, last, false, true, run.keep.empty() ? nullptr : &run.keep);
  run.nextIndex = last + 1;
}

// Reached from the coroutine when its time is up or from FinishRunningPlacements before that. The
// caller must hold its own shared pointer to the run, because the list's pointer is erased here
// while the reference is still in use.
void WorldModelPlacement::End(Running& run) {
  if (run.ended) return;
  WalkTo(run, run.lastIndex);
  // The flag is set and the entry removed before the callback and listeners run, so a call from
  // them into FinishRunningPlacements does not end this run a second time.
  run.ended = true;
  std::erase_if(running_, [&run](const std::shared_ptr<Running>& r) { return r.get() == &run; });

  voxel::VoxelWorld* w = world();
  // The remaining cells are already written in memory at this point. Everything that may write the
  // document, from the site record to the listeners, has to stay between here and Commit.
  WorldDocumentTransaction transaction(w);
  if (w) w->ModelPlaceTorches(run.position, run.model, run.rotationDegrees);
  if (run.pass == Pass::Reserve) {
    // The bounds are complete only after the WalkTo above. The record takes half extents, so a box
    // 8 wide in x passes 4.
    if (DataAPIController* api = DataAPIController::Instance())
      api->SaveDataModel(run.position, run.modelPreviewPos, run.bounds.size.x * 0.5f, run.bounds.size.z * 0.5f);
  }
  if (run.callback) run.callback(run.model, run.position);
  const bool endListened = w && w->OnModelBuildEnd.HasListeners();
  if (run.pass == Pass::Fill && endListened) engine::Debug::Log("Ahihi 1");
  if (endListened) w->OnModelBuildEnd.Invoke(run.model, run.position);
  transaction.Commit();
}

void WorldModelPlacement::FinishRunningPlacements() {
  // End() removes each from the list; a callback may start another, which
  // is finished in turn.
  for (int guard = 0; !running_.empty() && guard < 64; ++guard) {
    // A copy of the pointer, not a reference into the list, since End erases that entry. The guard
    // ends the loop after 64 runs should callbacks keep starting new ones.
    const std::shared_ptr<Running> run = running_.front();
    End(*run);
  }
}

void WorldModelPlacement::Start() {
  // The world is remembered so that OnDestroy removes the listener from the same one it was added
  // to, even if world() would give another by then.
  listened_ = world();
  if (auto* w = listened_.Get()) saveListener_ = w->OnBeforeAppSave.Add([this] { FinishRunningPlacements(); });
}

void WorldModelPlacement::OnDestroy() {
  if (auto* w = listened_.Get()) w->OnBeforeAppSave.Remove(saveListener_);
  listened_.Reset();
}

// ---------------------------------------------------------------- walks

void WorldModelPlacement::ModelPlace(glm::vec3 position, const voxel::ModelDefinition* model, ModelBounds& bounds,
                                     int rotationDegrees, float colorBrightness, bool fitTerrain,
                                     std::vector<PlacedCell>* indices, int indexStart, int indexEnd,
                                     bool useUnpopulatedChunks, bool refreshChunks) {
  // No keep list is passed here, so a direct walk also writes inside the footprints of houses
  // already placed.
  Walk(Pass::Reserve, position, model, bounds, rotationDegrees, colorBrightness, fitTerrain, indices, indexStart,
       indexEnd, useUnpopulatedChunks, refreshChunks);
}

void WorldModelPlacement::ModelPlaceComplete(glm::vec3 position, const voxel::ModelDefinition* model,
                                             ModelBounds& bounds, int rotationDegrees, float colorBrightness,
                                             bool fitTerrain, std::vector<PlacedCell>* indices, int indexStart,
                                             int indexEnd, bool useUnpopulatedChunks, bool refreshChunks) {
  Walk(Pass::Fill, position, model, bounds, rotationDegrees, colorBrightness, fitTerrain, indices, indexStart, indexEnd,
       useUnpopulatedChunks, refreshChunks);
}

// Reserve makes a hole of each cell it reaches; Fill writes voxels for the non-empty cells and
// holes for the empty ones. Sharing the loop keeps positions, bounds and ground fill the same in
// both passes. With no model or no world it returns with the bounds untouched.
void WorldModelPlacement::Walk(Pass pass, glm::vec3 position, const voxel::ModelDefinition* model, ModelBounds& bounds,
                               int rotationDegrees, float colorBrightness, bool fitTerrain,
                               std::vector<PlacedCell>* indices, int indexStart, int indexEnd,
                               bool useUnpopulatedChunks, bool refreshChunks,
                               const std::vector<std::shared_ptr<ModelBuilder>>* keep) {
  voxel::VoxelWorld* w = world();
  if (!model || !w) return;
  const int count = static_cast<int>(model->cells.size());
  // An end past the list is cut back as well. For a model without cells this gives -1, and the
  // loop below does not run.
  if (indexEnd < 0 || indexEnd >= count) indexEnd = count - 1;
  if (indexStart < 0) indexStart = 0;

  // A draw of 3 gives 270 degrees. A draw of 0 leaves 360, a full turn, which is the unturned
  // orientation.
  if (rotationDegrees == kRandomRotation) {
    const int r = w->RandomRange(0, 4);
    if (r != 0) rotationDegrees = 90 * r;
  }
  if (indexStart <= indexEnd) RegisterTypes(*w, *model, indexStart, indexEnd);
  // Only a walk from the first cell resets the flag, so the later shares of a routine do not
  // repeat the warning.
  if (indexStart == 0) warnedKeep_ = false;

  glm::vec3 lo = bounds.center - bounds.size * 0.5f;
  glm::vec3 hi = bounds.center + bounds.size * 0.5f;
  for (int i = indexStart; i <= indexEnd; ++i) {
    const voxel::ModelCell& cell = model->cells[static_cast<std::size_t>(i)];
    const glm::vec3 at = ModelCellPosition(*model, cell.cellIndex, rotationDegrees, position);
    // Tested before any chunk is created or looked up: a kept cell is not written, does not widen
    // the bounds and gets no ground fill.
    if (keep && IsPlacedHouseCell(at, *keep)) {
      if (!warnedKeep_) {
        warnedKeep_ = true;
        engine::Debug::LogWarning(
            "WorldModelPlacement: a cell of the new house lies in a house already placed; "
            "that house keeps its blocks");
      }
      continue;
    }
    if (useUnpopulatedChunks) w->GetOrCreateEmptyChunk(at);
    voxel::Chunk* chunk = nullptr;
    int voxelIndex = -1;
    // A cell for which the world gives no voxel index is passed over and does not count towards
    // the bounds.
    if (!w->GetVoxelIndex(at, chunk, voxelIndex, true)) continue;

    if (pass == Pass::Reserve || cell.isEmpty) w->VoxelSetHole(chunk, voxelIndex);
    if (!cell.isEmpty) {
      // Type and colour are worked out in the reserving pass too, because FillGround lays them
      // under the lowest layer.
      const voxel::VoxelDefinition* type = cell.voxelDefinition ? cell.voxelDefinition : w->defaultVoxel();
      const voxel::Color32 color = Brightened(cell.finalColor, colorBrightness);
      if (pass == Pass::Fill) {
        w->VoxelSet(chunk, voxelIndex, type, color);
        // A negative result means no turn is to be set, and the voxel stays as VoxelSet left it.
        // Otherwise the rotation is changed on a copy, which has to be stored back into the chunk.
        if (const int turns = CellTextureQuarterTurns(cell.rotation, rotationDegrees); turns >= 0) {
          voxel::Voxel v = chunk->voxel(voxelIndex);
          v.SetRotation(turns);
          chunk->SetVoxel(voxelIndex, v);
        }
      }
      if (indices) indices->push_back({at, chunk, voxelIndex});
      lo = glm::min(lo, at);
      hi = glm::max(hi, at);
      // The height is taken in the model's own coordinates, so the test finds the lowest layer
      // wherever the house stands.
      if (fitTerrain && model->CellPosition(cell.cellIndex).y == 0)
        FillGround(*w, at, type, color, useUnpopulatedChunks);
    }
    RequestChunkWork(*w, chunk, voxelIndex, useUnpopulatedChunks, refreshChunks);
  }
  // Rounding outward gives whole corners. From a box centred at x = 10 with size 1, a cell at x =
  // 12.5 makes 9.5 to 12.5, which becomes 9 to 13: centre 11, size 4. The next share starts from
  // those corners, and rounding them again changes nothing.
  lo = glm::floor(lo);
  hi = glm::ceil(hi);
  bounds.center = (lo + hi) * 0.5f;
  bounds.size = hi - lo;
}

// Fills one column downwards from the cell under the house until it meets solid ground, a position
// without a voxel index or the depth limit. With the house cell at y = 20.5 and solid ground at
// 17.5, it writes 19.5 and 18.5 and stops at the third step.
void WorldModelPlacement::FillGround(voxel::VoxelWorld& w, glm::vec3 from, const voxel::VoxelDefinition* type,
                                     voxel::Color32 color, bool useUnpopulatedChunks) {
  for (int k = 1; k <= kFoundationDepth; ++k) {
    voxel::Chunk* chunk = nullptr;
    int voxelIndex = -1;
    if (!w.GetVoxelIndex(from - glm::vec3(0, static_cast<float>(k), 0), chunk, voxelIndex, false)) return;
    // A voxel of opacity 14 is still overwritten; 15 ends the column.
    if (chunk->voxel(voxelIndex).opaque > kSolidGroundOpacity) return;
    w.VoxelSet(chunk, voxelIndex, type, color);
    w.SetChunkModified(chunk);
    if (useUnpopulatedChunks) continue;
    w.RequestRefresh(chunk);
    w.RequestRefreshBeyond(chunk, voxel::LocalOfIndex(voxelIndex));
  }
}

}  // namespace tombeck
