#pragma once
// DataAPIController: the typed facade through which the game reads and
// changes the player document. Every write is one UpdateData of the store,
// so it announces its path prefixes and saves the document once.
//
// Reads return the live records; code that edits one writes it back through
// the matching Update operation. Nothing here may run before the boot chain
// has created the document (CreateData).
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/callback.h"
#include "engine/object.h"
#include "game/data/data_base_model.h"
#include "game/data/player_records.h"
#include "game/frame/base/singleton.h"

namespace tombeck {

class DataAPIController : public Varnholt::Base::DesignPattern::SceneSingleton<DataAPIController> {
 public:
  // The store, wired in the scene.
  engine::Ref<DataBaseModel> model;

  void InitData(engine::Callback callBack);

  std::shared_ptr<PlayerInfo> GetPlayerInfo();
  std::shared_ptr<PlayerInventory> GetPlayerInventory();
  std::shared_ptr<PlayerBuilder> GetPlayerBuilder();
  std::shared_ptr<AppInfor> GetAppInfo();
  int GetPotion();
  bool IsRemoveAds();

  // `potion` is a change (may be negative); the balance never goes below 0.
  // Gold, experience and level totals stay within 0..INT_MAX (saturating):
  // every document the game writes is one its loader reads back.
  void UpdatePotion(int potion);
  void UpdateExp(int exp);  // the new total, not a change
  // A total clamped to 0..INT_MAX.
  static int SaturatingTotal(long long total);
  void UpdateLevel(int level);
  void UpdateInfo(std::shared_ptr<PlayerInfo> playerInfo);
  void UpdatePlayerInventory(std::shared_ptr<PlayerInventory> playerInventory);
  void UpdateAppInfor(std::shared_ptr<AppInfor> appInfor);
  // Copies posBuilder, numberModel, rotationModel and posComplete into the
  // live record and writes it; modelBuilders and modelInFormation are not copied.
  void UpdatePlayerBuilder(const std::shared_ptr<PlayerBuilder>& playerBuilder);
  // Appends one placed house (centre posModel, preview position modelPreviewPos).
  void SaveDataModel(glm::vec3 posModel, glm::vec3 modelPreviewPos, float xAxis, float zAxis);
  void SaveListBuilder(std::vector<glm::vec3> posBuilder);
  // Moves the raised build point `pos` from posBuilder to posComplete and
  // drives the build-mode display; true when it was the house's last point.
  // False, with nothing changed, when no pending point lies within 0.5 of pos.
  bool RemovePointBuilder(glm::vec3 pos);

 private:
  DataBaseModel& Model();
};

}  // namespace tombeck
