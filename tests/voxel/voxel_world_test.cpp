/*
 * Exercises a running voxel world end to end: editing cells, remeshing, overlap tests, torches,
 * models, chunk streaming, saving and a character's landing. The tests follow one path: MakeWorld
 * builds a flat world, an edit or a moved anchor queues work, Tick lets the world carry it out,
 * and the assertions read back cells, revisions or counters. Counts of pending refreshes are
 * therefore read before the Tick that clears them. The save tests call StartEngine and then
 * MakeWorld again, so the second world sees only what reached the data folder. Cells are centred
 * on whole coordinates, so cell 5 spans 4.5 to 5.5, and a chunk is 16 cells wide.
 */
#include "voxel/voxel_world.h"

#include "engine/player_prefs.h"
#include "support/stale_meshes.h"
#include "voxel/block_pop_in.h"
#include "voxel/chunk_mesher.h"
#include "voxel/first_person_controller.h"
#include "voxel/mesh_renderer.h"
#include "voxel/model_math.h"
#include "world_fixture.h"

namespace voxel {
namespace {

using testing::WorldTest;

struct Box : VoxelBody {
  glm::vec3 lo, hi;
  bool OverlapsBox(glm::vec3 a, glm::vec3 b) const override {
    // One separated axis is enough to rule out an overlap. The comparisons include equality, so a
    // box that merely touches a cell's face, such as feet at 4.5 on a block whose top is 4.5, does
    // not overlap it.
    for (int i = 0; i < 3; ++i)
      if (hi[i] <= a[i] || lo[i] >= b[i]) return false;
    return true;
  }
};

TEST_F(WorldTest, HoleVoxelStaysEmptyThroughTerrainGeneration) {
  MakeWorld();
  const glm::vec3 p(3, 2, -5);  // underground on flat terrain
  // The chunk has to exist without terrain here, because the hole must be marked before generation
  // runs and generation must then leave it alone.
  Chunk* chunk = world->GetOrCreateEmptyChunk(p);
  EXPECT_FALSE(chunk->isPopulated());
  int index;
  ASSERT_TRUE(world->GetVoxelIndex(p, chunk, index, true));
  world->VoxelSetHole(chunk, index);
  world->EnsurePopulated(*chunk);
  EXPECT_EQ(chunk->voxel(index).hasContent, static_cast<std::uint8_t>(VoxelContent::Hole));
  EXPECT_EQ(chunk->voxel(index).typeIndex, 0);
  EXPECT_FALSE(world->Sample(CellOf(p)).IsSolid());
  EXPECT_TRUE(world->Sample(CellOf(p) + glm::ivec3(1, 0, 0)).IsSolid());
  // A ray down the hole meets the block below it.
  VoxelHitInfo hit;
  // The ray starts inside the hole at y = 2.4 and leaves it at y = 1.5, so the first block it can
  // meet is the one at y = 1.
  ASSERT_TRUE(world->RayCast(p + glm::vec3(0, 0.4f, 0), {0, -1, 0}, 5, hit));
  EXPECT_EQ(hit.cell, CellOf(p) - glm::ivec3(0, 1, 0));
}

TEST_F(WorldTest, PlaceSetsTintRotationModifiedAndRefreshesEachChunkOncePerFrame) {
  MakeWorld();
  std::vector<std::string> sounds;
  world->OnSound.Add([&](const std::string& s, glm::vec3) { sounds.push_back(s); });
  const VoxelDefinition* brick = world->GetVoxelDefinition("Brick");
  // The last two arguments are the amount and the rotation; the rotation is read back below from
  // the upper four bits of flags.
  for (int x = 4; x <= 6; ++x) EXPECT_TRUE(world->VoxelPlace({float(x), 5, 5}, brick, true, Color32(10, 20, 30), 1, 3));
  EXPECT_EQ(world->PendingRefreshCount(), 1);  // three placements, one chunk
  const auto v = At({5, 5, 5});
  ASSERT_TRUE(v);
  EXPECT_EQ(world->TypeOf(*v), brick);
  EXPECT_EQ(v->color, Color32(10, 20, 30));
  EXPECT_EQ(v->flags >> 4, 3);
  Chunk* chunk = world->GetChunk({5, 5, 5});
  ASSERT_NE(chunk, nullptr);
  EXPECT_TRUE(chunk->isModified());
  EXPECT_EQ(sounds, std::vector<std::string>(3, brick->placeSound));
  // The chunk east of the first one has to exist before the border placement further down, which
  // expects two chunks to be waiting.
  world->GetOrGenerateChunk({16, 5, 5});
  // Taken after the three placements and before the frame, so a rise of exactly one shows that
  // they shared a single mesh rebuild.
  const auto before = chunk->meshRevision;
  Tick();
  EXPECT_EQ(chunk->meshRevision, before + 1);
  EXPECT_TRUE(chunk->isRendered());
  EXPECT_EQ(world->PendingRefreshCount(), 0);
  // A placement on the border refreshes the neighbour whose faces it touches.
  world->VoxelPlace({15, 5, 5}, brick, false, kWhite);
  EXPECT_EQ(world->PendingRefreshCount(), 2);
  // Setting a type plays nothing.
  sounds.clear();
  world->VoxelSetType({7, 5, 5}, world->GetVoxelDefinition("Dirt"));
  EXPECT_TRUE(sounds.empty());
}

// Corner shading reads one cell diagonally into the chunks around, so a block
// on an edge or corner of its chunk changes faces beyond that edge or corner.
TEST_F(WorldTest, ABlockOnAChunkBorderRefreshesEveryChunkWhoseFacesItShades) {
  MakeWorld();
  // Makes the eight chunks that meet at the corner beyond cell (15, 15, 15). Refreshing them and
  // ticking once empties the queue, so the counts below come from the edit alone.
  for (int y = 0; y <= 1; ++y)
    for (int z = 0; z <= 1; ++z)
      for (int x = 0; x <= 1; ++x) world->GetOrCreateEmptyChunk({x * 16.0f, y * 16.0f, z * 16.0f});
  for (Chunk* c : world->map().All()) world->RequestRefresh(c);
  Tick();
  const VoxelDefinition* brick = world->GetVoxelDefinition("Brick");
  struct Case {
    const char* where;
    glm::vec3 cell;  // on the grass (top at y = 4) or, for the corner, in the air
    int refreshed;
  };
  // Cell 15 is the last in its chunk, so each axis on which the block sits at 15 doubles the
  // chunks touched: none gives 1, x gives 2, x and z give 4, and all three give 8.
  for (const Case& c : {Case{"inside", {8, 5, 8}, 1}, Case{"face", {15, 5, 8}, 2}, Case{"edge", {15, 5, 15}, 4},
                        Case{"corner", {15, 15, 15}, 8}}) {
    SCOPED_TRACE(c.where);
    for (bool place : {true, false}) {
      if (place)
        world->VoxelPlace(c.cell, brick, false, kWhite);
      else
        world->VoxelDestroy(c.cell);
      // Destroying must queue as many chunks as placing, since the shading disappears from the
      // same faces it was cast on.
      EXPECT_EQ(world->PendingRefreshCount(), c.refreshed);
      Tick();
      EXPECT_EQ(testsupport::StaleMeshes(*world), std::vector<std::string>{}) << (place ? "placed" : "destroyed");
    }
  }
}

TEST_F(WorldTest, DestroyEmptiesAndPlantsNeverOverlap) {
  MakeWorld();
  Box body;
  // The box fills part of cells (5, 5, 5) and (5, 6, 5), reaching y = 6.3 where the upper cell
  // starts at 5.5. It ends at x = 5.3, short of cell 6, which starts at 5.5.
  body.lo = {4.7f, 4.5f, 4.7f};
  body.hi = {5.3f, 6.3f, 5.3f};
  world->RegisterBody(&body);
  EXPECT_TRUE(world->VoxelOverlaps({5, 5, 5}, world->GetVoxelDefinition("Stone"), 0));
  EXPECT_TRUE(world->VoxelOverlaps({5, 6, 5}, world->GetVoxelDefinition("Stone"), 0));
  EXPECT_FALSE(world->VoxelOverlaps({6, 5, 5}, world->GetVoxelDefinition("Stone"), 0));
  EXPECT_FALSE(world->VoxelOverlaps({5, 5, 5}, world->GetVoxelDefinition("TallGrass"), 0));
  // The world was given a pointer to a local object, so it has to be withdrawn before the test
  // ends; the same stone placement then becomes free.
  world->UnregisterBody(&body);
  EXPECT_FALSE(world->VoxelOverlaps({5, 5, 5}, world->GetVoxelDefinition("Stone"), 0));

  world->GetOrGenerateChunk({1, 4, 1});
  EXPECT_TRUE(world->VoxelDestroy({1, 4, 1}));
  EXPECT_TRUE(At({1, 4, 1})->IsEmpty());
  // The cell is already empty, and destroying nothing reports false.
  EXPECT_FALSE(world->VoxelDestroy({1, 4, 1}));
}

// A copy of the placed block, scaled about the cell, as drawn this frame.
struct PoppingCopy {
  bool drawn = false;
  float scale = 0;
};
// Finds the copy by its object's name and the cell its position falls in. With no such object the
// default result says not drawn, so callers need not tell a missing copy from one with an empty
// mesh.
PoppingCopy CopyOver(engine::Engine& engine, Cell cell) {
  for (VoxelMeshRenderer* r : engine.FindObjectsOfType<VoxelMeshRenderer>())
    if (r->gameObject()->name() == "BlockPopIn" && CellOf(r->transform()->position()) == cell)
      return {r->mesh && !r->mesh->empty(), r->transform()->localScale().x};
  return {};
}
// The copies' objects the engine still holds, drawn or not.
int CopiesLeft(engine::Engine& engine) {
  int n = 0;
  for (const engine::GameObject* o : engine.Objects()) n += o->name() == "BlockPopIn";
  return n;
}

TEST_F(WorldTest, APlacedBlockPopsInAndAStruckOneLeavesAtOnce) {
  MakeWorld();
  world->gameObject()->AddComponent<BlockPopIn>();
  const VoxelDefinition* stone = world->GetVoxelDefinition("Stone");
  const Cell a(3, 5, 3), b(6, 5, 3), quiet(9, 5, 3);
  ASSERT_TRUE(world->VoxelPlace(glm::vec3(a), stone, true, stone->tintColor));
  // Differs from the placement above only in the sound flag, which is what decides whether a block
  // pops.
  ASSERT_TRUE(world->VoxelPlace(glm::vec3(quiet), stone, false, stone->tintColor));
  Tick();
  // The world's mesh has the block at once; the copy over it starts larger.
  EXPECT_FALSE(At(a)->IsEmpty());
  const PoppingCopy first = CopyOver(*engine, a);
  EXPECT_TRUE(first.drawn);
  EXPECT_GT(first.scale, 1.05f);
  EXPECT_LE(first.scale, BlockPopIn::kStartScale);
  EXPECT_FALSE(CopyOver(*engine, quiet).drawn) << "a placement without its sound (a house laid in) does not pop";
  Tick(3);
  const PoppingCopy later = CopyOver(*engine, a);
  EXPECT_LT(later.scale, first.scale) << "it settles";
  EXPECT_GT(later.scale, 1.0f);
  TickSeconds(BlockPopIn::kSeconds + 0.05);
  EXPECT_FALSE(CopyOver(*engine, a).drawn) << "the copy goes when it has settled";
  EXPECT_EQ(CopiesLeft(*engine), 0);

  // Struck while it pops: no copy is drawn in the very frame the block went.
  ASSERT_TRUE(world->VoxelPlace(glm::vec3(b), stone, true, stone->tintColor));
  Tick();
  ASSERT_TRUE(CopyOver(*engine, b).drawn);
  // The check runs while the frame is being rendered, because looking after Tick would miss a copy
  // that was drawn and then removed within the same frame.
  engine->SetRenderHook([&] {
    if (At(b)->IsEmpty()) {
      EXPECT_FALSE(CopyOver(*engine, b).drawn) << "the struck block's copy is still drawn";
    }
  });
  // Destroys the block from inside a component's Update, so the strike falls in the middle of a
  // frame as it does in play. The exchange empties strike before calling it, so it runs once.
  struct Striker : engine::Component {
    std::function<void()> strike;
    void Update() override {
      if (strike) std::exchange(strike, nullptr)();
    }
  };
  auto* striker = engine->CreateGameObject("Striker")->AddComponent<Striker>();
  striker->strike = [&] { world->VoxelDestroy(glm::vec3(b)); };
  Tick();
  EXPECT_TRUE(At(b)->IsEmpty());
  EXPECT_EQ(CopiesLeft(*engine), 0);
  // The hook holds references to this test's locals and must not outlive them.
  engine->SetRenderHook(nullptr);
}

TEST_F(WorldTest, TorchesAttachToFacesAndModelTorchesFollowTheRotation) {
  MakeWorld();
  world->GetOrGenerateChunk({0, 4, 0});
  VoxelHitInfo hit;
  // Falling from y = 8, the ray meets the grass at y = 4 on its upper face, so the torch belongs
  // in the cell above, (2, 5, 2).
  ASSERT_TRUE(world->RayCast({2, 8, 2}, {0, -1, 0}, 10, hit));
  EXPECT_TRUE(world->TorchAttach(hit));
  EXPECT_TRUE(world->HasTorch({2, 5, 2}));
  EXPECT_FALSE(world->TorchAttach(hit));  // already one there
  hit.normal = {0, -1, 0};
  EXPECT_FALSE(world->TorchAttach(hit));  // no torch hangs from a ceiling
  Tick();
  EXPECT_GE(At({3, 5, 2})->torchLight, 12);

  auto model = world->models.at(1);
  const glm::vec3 P(10, 5, 10);
  for (int rot : {0, 90}) {
    // The rotation doubles as a distance: the second house stands 90 cells further along z, clear
    // of the first.
    world->ModelPlace(P + glm::vec3(0, 0, rot), model.get(), rot);
    const auto& t = model->torches.at(0);
    const glm::vec3 at =
        ModelCellWorldPosition(*model, model->CellPosition(t.cellIndex), rot, P + glm::vec3(0, 0, rot));
    EXPECT_TRUE(world->HasTorch(CellOf(at))) << rot;
    // It leans on a block of the house.
    EXPECT_TRUE(world->Sample(CellOf(at) - TurnQuarter(t.normal, rot)).Blocks()) << rot;
  }
}

TEST_F(WorldTest, ModelListPreviewAndSharedPreviewMaterial) {
  MakeWorld();
  ASSERT_GE(world->models.size(), 6u);
  ASSERT_EQ(world->modelItems.size(), world->models.size());
  for (std::size_t i = 0; i < world->models.size(); ++i) {
    EXPECT_EQ(world->modelItems[i].item->category, ItemCategory::Model);
    EXPECT_EQ(world->modelItems[i].item->model, world->models[i].get());
  }
  auto* a = world->ModelCreatePreviewObject(world->models[0].get());
  auto* b = world->ModelCreatePreviewObject(world->models[1].get());
  ASSERT_TRUE(a && b);
  auto* ra = a->GetComponent<VoxelMeshRenderer>();
  ASSERT_TRUE(ra && ra->mesh && !ra->mesh->empty());
  EXPECT_EQ(ra->sharedMaterial, world->previewMaterial);
  world->previewMaterial->color = {1, 0, 0, 1};
  // The colour is changed through the world's pointer and read through the second preview, which
  // proves that the previews share one material and hold no copies.
  EXPECT_EQ(b->GetComponent<VoxelMeshRenderer>()->sharedMaterial->color, glm::vec4(1, 0, 0, 1));
}

TEST_F(WorldTest, SeededRandomRepeats) {
  MakeWorld([](WorldSettings& s) { s.terrain.seed = 42; });
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(world->RandomRange(0, 4));
  // A second engine and world with the same seed must repeat the sequence from its start.
  StartEngine();
  MakeWorld([](WorldSettings& s) { s.terrain.seed = 42; });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(world->RandomRange(0, 4), first[static_cast<std::size_t>(i)]);
}

TEST_F(WorldTest, ChunksAroundTheAnchorAreGeneratedWithinTheViewDistance) {
  MakeWorld([](WorldSettings& s) {
    s.viewDistance = 1;
    s.viewDistanceVertical = 1;
    s.generateAroundAnchor = true;
    s.maxChunksPerFrame = 4;
  });
  auto* player = engine->CreateGameObject("Player");
  // This lies in chunk (-2, 0, 2), as -20 / 16 rounds down to -2. One chunk of view distance each
  // way makes 3 x 3 x 3 = 27 chunks.
  player->transform()->SetPosition({-20, 5, 40});
  world->SetAnchor(player->transform());
  Tick();
  EXPECT_EQ(world->map().Count(), 4u);  // the per-frame budget
  // Seven frames in all at four chunks each allow 28, just enough for the 27.
  Tick(6);
  EXPECT_EQ(world->map().Count(), 27u);
  // Then meshed, four a frame.
  Tick(7);
  for (Chunk* c : world->map().All()) {
    EXPECT_TRUE(c->isPopulated() && c->isRendered());
    EXPECT_LE(std::abs(c->coord().x - ChunkOf(CellOf({-20, 5, 40})).x), 1);
  }
}

TEST_F(WorldTest, SavedChunksReloadAndUnmodifiedOnesAreNotStored) {
  MakeWorld();
  const VoxelDefinition* glass = world->GetVoxelDefinition("Glass");
  world->VoxelPlace({-3, 6, -40}, glass, false, Color32(1, 2, 3, 4), 1, 2);
  world->VoxelPlace({30, 5, 2}, glass, false, kWhite);
  // Generated but never edited, so it must not add a third row to the store.
  world->GetOrGenerateChunk({100, 5, 100});
  Tick();
  ASSERT_TRUE(world->SaveGame());
  EXPECT_EQ(world->store()->RowCount(), 2);

  StartEngine();
  MakeWorld();
  const auto v = At({-3, 6, -40});
  ASSERT_TRUE(v);
  EXPECT_EQ(world->TypeOf(*v), world->GetVoxelDefinition("Glass"));
  EXPECT_EQ(v->color, Color32(1, 2, 3, 4));
  EXPECT_EQ(v->flags >> 4, 2);
  // Only the two saved chunks are present after the restart; the untouched one would have to be
  // generated again.
  EXPECT_EQ(world->map().Count(), 2u);
  // Nothing changed: nothing to write.
  EXPECT_EQ(world->store()->Save(world->map().All(), world->voxelDefinitions()), 0);
}

TEST_F(WorldTest, PlayerDocumentWritesCarryTheModifiedChunks) {
  MakeWorld();
  world->VoxelPlace({1, 5, 1}, world->GetVoxelDefinition("Brick"), false, kWhite);
  EXPECT_EQ(world->store()->RowCount(), 0);
  // Nothing here calls SaveGame: writing this key is what makes the world store its modified
  // chunks.
  engine::PlayerPrefs::SetString("DataPlayer", "{}");
  EXPECT_EQ(world->store()->RowCount(), 1);
}

TEST_F(WorldTest, CorruptChunkRowIsReportedAndTheChunkRegenerated) {
  MakeWorld();
  world->VoxelPlace({1, 4, 1}, world->GetVoxelDefinition("Brick"), false, kWhite);
  world->VoxelPlace({1, 4, 40}, world->GetVoxelDefinition("Brick"), false, kWhite);
  ASSERT_TRUE(world->SaveGame());
  auto blob = EncodeChunk(*world->map().GetChunk({0, 0, 0}), world->voxelDefinitions());
  // Cuts the end off a valid row, so decoding starts well and fails partway. The other chunk's row
  // stays intact and must still load.
  blob.resize(blob.size() - 7);
  world->store()->WriteRaw({0, 0, 0}, blob, 99);

  StartEngine();
  MakeWorld();
  EXPECT_TRUE(LogHas("chunk (0, 0, 0) is unreadable"));
  EXPECT_EQ(world->map().GetChunk({0, 0, 0}), nullptr);  // not half-applied
  EXPECT_EQ(world->TypeOf(*At({1, 4, 40})), world->GetVoxelDefinition("Brick"));
  world->GetOrGenerateChunk({1, 4, 1});
  EXPECT_EQ(world->TypeOf(*At({1, 4, 1})), world->GetVoxelDefinition("Grass"));  // the terrain again
}

}  // namespace
}  // namespace voxel

namespace voxel {
namespace {

TEST_F(WorldTest, ACharacterWaitsForItsGroundThenLandsOnIt) {
  MakeWorld([](WorldSettings& s) {
    s.generateAroundAnchor = true;
    s.viewDistance = 1;
    s.viewDistanceVertical = 1;
    s.maxChunksPerFrame = 1;
  });
  engine->BeginBatch();
  auto* go = engine->CreateGameObject("Player");
  go->transform()->SetPosition({40, 20, 40});
  auto* c = go->AddComponent<FirstPersonController>();
  engine->EndBatch();
  // The test never sets an anchor, so this holds only if the controller made its own transform the
  // anchor.
  EXPECT_EQ(world->anchor(), go->transform());
  Tick(1);
  EXPECT_NEAR(c->feet().y, 20, 1e-4f);  // its chunk is not there yet: no fall
  // Time enough for the 27 chunks, made one a frame, and for the fall from y = 20.
  Tick(180);
  // The height names the top solid cell, whose upper face is half a cell higher: 4 gives feet at
  // 4.5.
  EXPECT_NEAR(c->feet().y, world->TerrainHeight(40, 40) + 0.5f, 0.01f);
  EXPECT_TRUE(c->isGrounded);
}

}  // namespace
}  // namespace voxel
