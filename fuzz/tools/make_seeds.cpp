// Writes the generated seeds of the fuzz corpus: chunk blobs as the world's
// save encodes them (both row formats, and the LZ packings alone), and saved player documents and remote configuration
// bodies in the game's own written form. Run once when a format changes:
//   fuzz_make_seeds fuzz/corpus
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/data/app_infor.h"
#include "game/data/data_base_model.h"
#include "game/data/player_records.h"
#include "platform/desktop/desktop_backends.h"
#include "voxel/chunk_codec.h"
#include "voxel/model_loader.h"

namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const void* data, std::size_t size) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::cout << path.string() << " (" << size << " bytes)\n";
}
void WriteText(const fs::path& path, const std::string& text) { WriteFile(path, text.data(), text.size()); }

voxel::Voxel Solid(const voxel::VoxelDefinitions& types, const char* name, voxel::Color32 color) {
  voxel::Voxel v;
  v.typeIndex = types.FindIndex(name);
  v.hasContent = static_cast<std::uint8_t>(voxel::VoxelContent::Solid);
  v.opaque = types.Get(v.typeIndex)->opacity;
  v.color = color;
  return v;
}

void WriteChunks(const fs::path& dir, voxel::VoxelDefinitions& types) {
  const auto models = voxel::LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", types);
  for (const auto& m : models)
    for (const auto& t : m->types) types.Add(t);
  // Each chunk twice: the stored row, and its payload alone (the chunk
  // target also tries every input as a payload in a fresh zstd frame).
  auto save = [&](const std::string& name, const voxel::Chunk& chunk) {
    const auto blob = voxel::EncodeChunk(chunk, types);
    WriteFile(dir / (name + ".bin"), blob.data(), blob.size());
    std::vector<std::uint8_t> payload(ZSTD_getFrameContentSize(blob.data() + 5, blob.size() - 5));
    payload.resize(ZSTD_decompress(payload.data(), payload.size(), blob.data() + 5, blob.size() - 5));
    WriteFile(dir / ("payload_" + name + ".bin"), payload.data(), payload.size());
    // The portable row, and its packing with the stated size in front (the packing target's input).
    const auto portable = voxel::EncodeChunk(chunk, types, voxel::ChunkBlobFormat::Lz);
    WriteFile(dir / ("lz_" + name + ".bin"), portable.data(), portable.size());
    std::vector<std::uint8_t> packing = {static_cast<std::uint8_t>(payload.size()),
                                         static_cast<std::uint8_t>(payload.size() >> 8)};
    packing.insert(packing.end(), portable.begin() + 9, portable.end());
    WriteFile(dir.parent_path() / "chunk_packing" / (name + ".bin"), packing.data(), packing.size());
  };

  voxel::Chunk empty(voxel::ChunkCoord(0, 2, 0));
  empty.Set(voxel::ChunkFlags::Modified);
  empty.Set(voxel::ChunkFlags::AboveSurface);
  save("empty_modified", empty);

  // Ground as the terrain lays it, with one dug hole and a pond.
  voxel::Chunk ground(voxel::ChunkCoord(0, 0, 0));
  ground.Set(voxel::ChunkFlags::Modified);
  for (int y = 0; y < 6; ++y)
    for (int z = 0; z < 16; ++z)
      for (int x = 0; x < 16; ++x) {
        const char* type = y < 3 ? "Stone" : y < 5 ? "Dirt" : "Grass";
        ground.SetVoxel(voxel::VoxelIndex(x, y, z),
                        Solid(types, type, {static_cast<std::uint8_t>(90 + x * 4), 140, 70}));
      }
  for (int y = 3; y < 6; ++y) ground.EditVoxel(voxel::VoxelIndex(4, y, 4), [](voxel::Voxel& v) { v.hasContent = 2; });
  for (int x = 10; x < 14; ++x) ground.SetVoxel(voxel::VoxelIndex(x, 5, 10), Solid(types, "Water", {60, 90, 200, 160}));
  save("ground_with_hole", ground);

  // A finished house standing on the ground: the first model's cells, turned
  // a quarter, and its torch.
  voxel::Chunk house = ground;
  const auto& model = *models.front();
  for (const auto& cell : model.cells) {
    const glm::ivec3 p = model.CellPosition(cell.cellIndex) + glm::ivec3(6, 6, 6);
    if (cell.isEmpty) {
      house.SetVoxel(voxel::VoxelIndex(p), voxel::Voxel{});
      continue;
    }
    const auto* type = cell.voxelDefinition ? cell.voxelDefinition : types.Get(types.FindIndex("Planks"));
    voxel::Voxel v = Solid(types, type->name.c_str(), cell.finalColor);
    v.SetRotation(1);
    house.SetVoxel(voxel::VoxelIndex(p), v);
  }
  for (const auto& torch : model.torches)
    house.torches().push_back({model.CellPosition(torch.cellIndex) + glm::ivec3(6, 6, 6), torch.normal});
  save("house_on_ground", house);
}

void WriteDocuments(const fs::path& dir, const fs::path& remoteDir) {
  const fs::path data = fs::temp_directory_path() / "tombeck-fuzz-seeds";
  fs::remove_all(data);
  {
    engine::Engine engine(platform::DesktopEngineOptions(data.string()));
    auto* store = engine.CreateGameObject("Data")->AddComponent<tombeck::DataBaseModel>();
    store->CreateData({});
    WriteText(dir / "default.json", store->DocumentText());

    // A player with two houses placed and a third one half built.
    auto inventory = store->ReadData<tombeck::PlayerInventory>("inventory");
    inventory->potion = 1234;
    inventory->experience = 260;
    inventory->level = 5;
    auto builder = store->ReadData<tombeck::PlayerBuilder>("playerBuilder");
    for (int i = 0; i < 2; ++i) {
      auto placed = std::make_shared<tombeck::ModelBuilder>();
      placed->centerPos = {10.5f + 12 * i, 5, -3.25f};
      placed->modelPreviewPos = {10 + 12.0f * i, 5, -4};
      placed->xAxis = 2.5f;
      placed->zAxis = 1.5f;
      builder->modelBuilders.push_back(placed);
    }
    builder->modelInFormation->id = 3;
    builder->modelInFormation->name = "Cabin";
    builder->modelInFormation->price = 300;
    builder->modelInFormation->reward_gold = 200;
    builder->modelInFormation->reward_exp = 100;
    builder->numberModel = 2;
    builder->rotationModel = 90;
    for (int i = 0; i < 6; ++i) builder->posBuilder.push_back({30.0f + i, 6, 0.1f * i});
    for (int i = 0; i < 4; ++i) builder->posComplete.push_back({30.0f + i, 5, -0.5f});
    auto info = store->ReadData<tombeck::PlayerInfo>("info");
    info->sensitivity = 0.35;
    info->removeads = true;
    WriteText(dir / "house_in_progress.json", store->DocumentText());
  }
  fs::remove_all(data);

  WriteText(remoteDir / "default.json", tombeck::ToJson(*tombeck::MakeDefaultAppInfor()));
  auto newer = tombeck::MakeDefaultAppInfor();
  newer->version_code = " 7 ";
  newer->version_name = "1.3.0";
  newer->inter_delay = "45.5";
  newer->admob_show_banner = "0";
  newer->update_message = "Line one\nLine \"two\" \u00e9";
  WriteText(remoteDir / "newer_with_escapes.json", tombeck::ToJson(*newer));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_make_seeds CORPUS_DIR\n";
    return 2;
  }
  const fs::path corpus = argv[1];
  auto types = voxel::VoxelDefinitions::WithDefaults();
  WriteChunks(corpus / "chunk", types);
  WriteDocuments(corpus / "document", corpus / "remote_config");
  return 0;
}
