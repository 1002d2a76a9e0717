#pragma once
// GeneralBuildingView: the house shop of the game scene. Lists every house of
// the house table with its icon and name, shows the selected house's icon and
// rewards, and leads into build mode: pick a house, preview it in the world,
// turn it, then build it there or cancel. Every way out (exit, build, cancel)
// passes the interstitial-ad step first and raises E_OnShow_GeneralShop once
// when the shop has closed.
//
// Two sub-panels, one active at a time: the model panel (list and preview)
// and the build-mode panel (while the preview stands in the world).
//
// Lifecycle: Start wires the buttons once. Each activation shows the model
// panel and hides `defaultShow`; each deactivation shows `defaultShow` again.
// The list is built by the first OnSetup and never again while the scene
// lives; the selection survives closing.
#include <functional>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/callback.h"
#include "engine/component.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace voxel {
class VoxelCamera;
}

namespace tombeck {

class GeneralBuildingView : public engine::Component {
 public:
  static constexpr const char* kItemPrefix = "HouseItem_";
  // What a refused press is answered with instead of the click.
  static constexpr const char* kRefusalSound = "cancel";

  // Scene-set.
  engine::GameObject* defaultShow = nullptr;
  // A list item: a button, its first child an image (the icon), a text label
  // somewhere below (the name). Kept inactive as the first child of transParent.
  engine::GameObject* model_template = nullptr;
  engine::Transform* transParent = nullptr;
  engine::GameObject* panel_Model = nullptr;
  engine::GameObject* panel_BuildMode = nullptr;
  engine::Button* btnExit = nullptr;
  engine::Button* btnBuild = nullptr;
  engine::Button* btnCancel = nullptr;
  engine::Button* btnRotate = nullptr;
  engine::Image* m_Preview_Image = nullptr;
  engine::Text* m_Preview_Reward_Gold = nullptr;
  engine::Text* m_Preview_Reward_Exp = nullptr;
  engine::Button* btn_BuildPreview = nullptr;
  // The list items' background colour, and the chosen item's.
  glm::vec4 itemColor{0.22f, 0.26f, 0.34f, 1};
  glm::vec4 itemChosenColor{0.16f, 0.38f, 0.66f, 1};

  // Found on first use.
  engine::Transform* tranPlayer = nullptr;
  voxel::VoxelCamera* m_Camera = nullptr;

  int numberNowClick = -1;

  // Builds the list the first time; `callBack` is never called.
  void OnSetup(engine::Callback callBack);
  void OnClick_Model();
  void OnClick_Item(int k);
  void OnClick_Rotate();
  void OnClick_Build();
  void OnClick_Cancel();
  void OnClick_Exit();

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ShowPreview(int k);
  void HighlightChosen();
  void StoreChoice(int k);
  bool FindPlayer();
  // DoBuild at the player with the selected house: opens the preview the
  // first time, confirms it the second (the controller tells them apart).
  void CallDoBuild();
  void Close();
  void AfterInterstitial(std::function<void(GeneralBuildingView&)> then);

  bool leaving_ = false;  // an exit, build or cancel waits for its interstitial step
  // The construction strip of a house under way, put away while the
  // build-mode panel stands over it (its buttons are out of reach there).
  engine::GameObject* hiddenStrip_ = nullptr;
  void HideConstructionStrip();
  void RestoreConstructionStrip();
};

}  // namespace tombeck
