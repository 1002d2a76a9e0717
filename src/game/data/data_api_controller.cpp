/*
 * Reads and edits the player document held by DataBaseModel, giving game code typed calls in place
 * of paths. InitData has to finish first: it creates the document, fills in absent records and
 * then calls back. The build-state operations edit the live record in place and then write that
 * same record back through UpdateData, which is what announces and saves the edit. The
 * single-number updates pass through SaturatingTotal first. RemovePointBuilder also drives the
 * build-mode display through BuildProgress.
 */
#include "game/data/data_api_controller.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "engine/debug_log.h"
#include "game/data/build_progress.h"
#include "game/data/data_path.h"

namespace tombeck {
namespace {

// The returned reference does not keep the record alive, so a caller must hold the shared_ptr for
// as long as it uses the reference.
template <class R>
R& Require(const std::shared_ptr<R>& record, const char* what) {
  if (!record) throw DataError(std::string("DataAPIController: ") + what + " is empty");
  return *record;
}

// The build-mode controller through its accessor, which logs a missing one.
BuildProgress& NeedBuildProgress() {
  BuildProgress* progress = BuildProgress::Instance();
  if (!progress) throw DataError("DataAPIController: no build-mode controller in the loaded scenes");
  return *progress;
}

}  // namespace

DataBaseModel& DataAPIController::Model() {
  if (!model) throw DataError("DataAPIController: the store (model) is not set");
  return *model;
}

void DataAPIController::InitData(engine::Callback callBack) {
  Model().CreateData([this, callBack = std::move(callBack)] {
    // Every reader after this (the boot chain's settings, the HUD's gold, the
    // build restore) needs its record; a document that lost one still starts.
    Model().RestoreAbsentRecords();
    engine::Call(callBack);
  });
}

std::shared_ptr<PlayerInfo> DataAPIController::GetPlayerInfo() { return Model().ReadData<PlayerInfo>(DataPath::INFO); }
std::shared_ptr<PlayerInventory> DataAPIController::GetPlayerInventory() {
  return Model().ReadData<PlayerInventory>(DataPath::INVENTORY);
}
std::shared_ptr<PlayerBuilder> DataAPIController::GetPlayerBuilder() {
  return Model().ReadData<PlayerBuilder>(DataPath::PlayerBuilder);
}
// RestoreAbsentRecords does not cover this record, so the result can be null.
std::shared_ptr<AppInfor> DataAPIController::GetAppInfo() { return Model().ReadData<AppInfor>(DataPath::AppInfor); }
// Unlike a record getter, this has no empty result: when the record on the way is absent, the read
// throws DataError.
int DataAPIController::GetPotion() { return Model().ReadData<int>(DataPath::POTION); }
bool DataAPIController::IsRemoveAds() { return Model().ReadData<bool>(DataPath::INFORemoveAds); }

// Takes long long so that callers can add in the wider type before clamping: 2147483647 plus 1
// becomes 2147483647, and 5 plus -8 becomes 0.
int DataAPIController::SaturatingTotal(long long total) {
  return static_cast<int>(std::clamp<long long>(total, 0, std::numeric_limits<int>::max()));
}

void DataAPIController::UpdatePotion(int potion) {
  const int balance = Model().ReadData<int>(DataPath::POTION);
  // Saturates at both ends: a wrapped balance would be negative, which the
  // loader refuses as a document the game never writes.
  Model().UpdateData(DataPath::POTION, SaturatingTotal(static_cast<long long>(balance) + potion));
}

// An int cannot pass the upper bound, so just the clamp to 0 matters here; the warning keeps the
// given number on record.
void DataAPIController::UpdateExp(int exp) {
  if (exp < 0) engine::Debug::LogWarning("DataAPIController: experience " + std::to_string(exp) + " is stored as 0");
  Model().UpdateData(DataPath::EXPERIENCE, SaturatingTotal(exp));
}
void DataAPIController::UpdateLevel(int level) {
  if (level < 0) engine::Debug::LogWarning("DataAPIController: level " + std::to_string(level) + " is stored as 0");
  Model().UpdateData(DataPath::LEVEL, SaturatingTotal(level));
}
// Writes the whole record at once: UpdateData announces the written path and its prefixes, not the
// fields beneath it.
void DataAPIController::UpdateInfo(std::shared_ptr<PlayerInfo> playerInfo) {
  Model().UpdateData(DataPath::INFO, std::move(playerInfo));
}
void DataAPIController::UpdatePlayerInventory(std::shared_ptr<PlayerInventory> playerInventory) {
  Model().UpdateData(DataPath::INVENTORY, std::move(playerInventory));
}
void DataAPIController::UpdateAppInfor(std::shared_ptr<AppInfor> appInfor) {
  Model().UpdateData(DataPath::AppInfor, std::move(appInfor));
}

void DataAPIController::UpdatePlayerBuilder(const std::shared_ptr<PlayerBuilder>& playerBuilder) {
  auto live = GetPlayerBuilder();
  PlayerBuilder& target = Require(live, "the stored playerBuilder");
  const PlayerBuilder& source = Require(playerBuilder, "the given playerBuilder");
  // A caller may pass the very record it got from GetPlayerBuilder; its edits are then already in
  // the document and only the write below is left to do.
  if (&target != &source) {
    target.posBuilder = source.posBuilder;
    target.numberModel = source.numberModel;
    target.rotationModel = source.rotationModel;
    target.posComplete = source.posComplete;
  }
  Model().UpdateData(DataPath::PlayerBuilder, live);
}

void DataAPIController::SaveDataModel(glm::vec3 posModel, glm::vec3 modelPreviewPos, float xAxis, float zAxis) {
  auto live = GetPlayerBuilder();
  auto placed = std::make_shared<ModelBuilder>();
  placed->modelPreviewPos = modelPreviewPos;
  placed->centerPos = posModel;
  placed->xAxis = xAxis;
  placed->zAxis = zAxis;
  Require(live, "the stored playerBuilder").modelBuilders.push_back(std::move(placed));
  // The push_back has already changed the document in memory; writing the live record to its own
  // path announces and saves it.
  Model().UpdateData(DataPath::PlayerBuilder, live);
}

// Replaces the pending points as a whole; posComplete keeps what it had.
void DataAPIController::SaveListBuilder(std::vector<glm::vec3> posBuilder) {
  auto live = GetPlayerBuilder();
  Require(live, "the stored playerBuilder").posBuilder = std::move(posBuilder);
  Model().UpdateData(DataPath::PlayerBuilder, live);
}

bool DataAPIController::RemovePointBuilder(glm::vec3 pos) {
  auto live = GetPlayerBuilder();
  PlayerBuilder& builder = Require(live, "the stored playerBuilder");
  auto& pending = builder.posBuilder;
  // The limit is strict: a pending point 0.4 away counts, one exactly 0.5 away does not.
  const bool near =
      std::any_of(pending.begin(), pending.end(), [&](const glm::vec3& p) { return glm::distance(p, pos) < 0.5f; });
  if (!near) return false;
  // Found before anything changes, so a missing controller leaves the record as it was.
  BuildProgress& progress = NeedBuildProgress();

  if (auto same = std::find(pending.begin(), pending.end(), pos); same != pending.end()) pending.erase(same);
  builder.posComplete.push_back(pos);

  // The house is finished: its built points are dropped from the record, and the position passed
  // on is a filler, since isComplete hides the cube.
  if (pending.empty()) {
    builder.posComplete.clear();
    progress.OnCompletePosition(glm::vec3(0), true);
    Model().UpdateData(DataPath::PlayerBuilder, live);
    progress.HideBuildOption();
    return true;
  }
  // The total is derived from the two lists rather than stored: 7 pending and 3 built points show
  // as 3 of 10.
  const int remaining = static_cast<int>(pending.size());
  const int built = static_cast<int>(builder.posComplete.size());
  progress.SetupBuildOption(remaining + built, built);
  // The branch above has returned on an empty list, so front() is valid here. The display is
  // updated before UpdateData runs its announcements.
  progress.OnCompletePosition(pending.front(), false);
  Model().UpdateData(DataPath::PlayerBuilder, live);
  return false;
}

}  // namespace tombeck
