#include "app/scenes/game_scene_screens.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/building/voxel_build_mode.h"
#include "game/ui/general_building_view.h"
#include "game/ui/screen_style.h"
#include "game/ui/voxel_ui_setting.h"

namespace tombeck {
namespace {

using engine::UiLayout;
namespace style = screen_style;

constexpr glm::vec4 kDim{0, 0, 0, 0.55f};
constexpr glm::vec4 kGoldText{1.0f, 0.84f, 0.3f, 1};
constexpr glm::vec4 kExpText{0.55f, 0.8f, 1.0f, 1};
constexpr glm::vec4 kBarBack{0.08f, 0.1f, 0.14f, 1};
constexpr glm::vec4 kClear{0, 0, 0, 0};
// Panels keep this far (canvas units) from the screen's edges when they have to shrink.
constexpr float kScreenMargin = 10;
// The construction panel fits between the top corners' boxes on screens at
// least this wide (canvas units): 300 on the left, 260 on the right, 540 for
// itself. From here on too the build-mode buttons fit in a row between the
// stick (to 280) and the round buttons (from 330 before the right edge).
constexpr float kWideEnoughForTopRow = 1100;
// The construction strip (520) clears the level box (to 300) centred from here on.
constexpr float kWideEnoughForStrip = 1140;
// The pause button fits left of the shop button, clear of a construction
// panel between the top corners' boxes, from here on.
constexpr float kWideEnoughForPauseTopRight = 1270;

// A box centred on `position` from the anchor.
UiLayout Centered(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  // Moving the pivot to the middle makes the position mean the box's centre. Anchor {0.5, 1},
  // position {0, -110} and size {500, 180} cover 20 to 200 units below the top edge.
  UiLayout l = UiLayout::At(anchor, position, size);
  l.pivot = glm::vec2(0.5f);
  return l;
}

// Gives up touches, so an icon does not swallow the tap meant for its button and the gold and
// level boxes do not block the world beneath.
engine::Image* Decor(const std::string& name, engine::Transform* parent, const UiLayout& layout, glm::vec4 color,
                     const std::string& sprite = "UISprite") {
  engine::Image* image = engine::CreateImage(name, parent, layout, color, sprite);
  image->raycastTarget = false;
  return image;
}

engine::Text* Label(const std::string& name, engine::Transform* parent, const UiLayout& layout, const std::string& text,
                    float size, engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                    glm::vec4 color = style::kLightLabel) {
  engine::Text* label = style::MakeLabel(name, parent, layout, text, size);
  label->alignment = alignment;
  label->color = color;
  return label;
}

// A bar: a dark track and a horizontally filled image on it.
engine::Image* Bar(const std::string& name, engine::Transform* parent, const UiLayout& layout, glm::vec4 color) {
  // The track takes the layout and the fill is its child. The caller gets the fill, empty at
  // first, and drives progress on it.
  engine::Image* track = Decor(name + "Back", parent, layout, kBarBack);
  engine::Image* fill = Decor(name, track->transform(), UiLayout::Fill(3), color, "");
  fill->fillMethod = engine::FillMethod::Horizontal;
  fill->SetFillAmount(0);
  return fill;
}

// Looks the caption up by the child name Text, so it finds nothing once that child is renamed.
// Returns null when there is no such child.
engine::Text* CaptionOf(engine::Button* button) {
  engine::GameObject* caption = button->gameObject()->FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>() : nullptr;
}

// The list item the shop copies per house: button, icon first, then the name.
engine::GameObject* CreateItemTemplate(engine::Transform* list) {
  engine::Image* background = engine::CreateImage("model_template", list, UiLayout::At({0.5f, 1}, {0, 0}, {520, 112}),
                                                  style::kPanelLight, "UISprite");
  background->gameObject()->AddComponent<engine::Button>();
  Decor("Icon", background->transform(), UiLayout::At({0, 0.5f}, {12, 0}, {96, 96}), glm::vec4(1), "");
  Label("Name", background->transform(), UiLayout::At({0, 0.5f}, {126, 0}, {370, 80}), "House", 36,
        engine::TextAnchor::MiddleLeft);
  // Kept inactive so that it does not show as a row among its copies.
  background->gameObject()->SetActive(false);
  return background->gameObject();
}

// The list takes 30 to 610 of the card's 1140 units. The preview column is centred at 0.78 of the
// width, about 889, so its widest label (400) starts near 689, clear of the list.
void CreateModelPanel(GeneralBuildingView* shop, engine::Transform* root) {
  engine::Image* dim = engine::CreateImage("panel_Model", root, UiLayout::Fill(), kDim);
  shop->panel_Model = dim->gameObject();
  engine::Image* card = engine::CreateImage("Card", dim->transform(), Centered({0.5f, 0.5f}, {0, 0}, {1140, 640}),
                                            style::kPanel, "UISprite");
  card->GetComponent<engine::RectTransform>()->fitMargin = kScreenMargin;
  engine::Transform* c = card->transform();
  Label("_txt_Title", c, UiLayout::At({0, 1}, {40, -24}, {600, 70}), "House Shop", 50, engine::TextAnchor::MiddleLeft);
  shop->btnExit = style::MakeButton("btnExit", c, UiLayout::At({1, 1}, {-20, -20}, {90, 90}), "X", 48, style::kDanger,
                                    style::kLightLabel);

  // The list reaches 540 up from the card's bottom and the title ends at 640 - 24 - 70 = 546, so
  // there are 6 units to spare between them.
  engine::ScrollList* list = engine::CreateScrollList("HouseList", c, UiLayout::At({0, 0}, {30, 30}, {580, 510}));
  list->spacing = 10;
  // Rows belong under the scrolling content, not under the list object itself, so the template is
  // made there too.
  shop->transParent = list->content->transform();
  shop->model_template = CreateItemTemplate(shop->transParent);

  // Both share one centre, so the 290 back shows as a 15-unit frame round the 260 image. The back
  // must come first or it would cover the picture.
  Decor("PreviewBack", c, Centered({0.78f, 0.5f}, {0, 95}, {290, 290}), style::kPanelLight);
  shop->m_Preview_Image = Decor("m_Preview_Image", c, Centered({0.78f, 0.5f}, {0, 95}, {260, 260}), glm::vec4(1), "");
  Label("_txt_Rewards", c, Centered({0.78f, 0.5f}, {0, -85}, {400, 40}), "Rewards when built", 28);
  shop->m_Preview_Reward_Gold = Label("m_Preview_Reward_Gold", c, Centered({0.78f, 0.5f}, {-85, -135}, {170, 56}), "0$",
                                      42, engine::TextAnchor::MiddleCenter, kGoldText);
  shop->m_Preview_Reward_Exp = Label("m_Preview_Reward_Exp", c, Centered({0.78f, 0.5f}, {85, -135}, {170, 56}), "0exp",
                                     42, engine::TextAnchor::MiddleCenter, kExpText);
  shop->btn_BuildPreview = style::MakeButton("btn_BuildPreview", c, Centered({0.78f, 0}, {0, 75}, {320, 100}),
                                             "Preview", 48, style::kPrimary);
}

void CreateBuildModePanel(GeneralBuildingView* shop, engine::Transform* root) {
  // The world shows through; the clear cover keeps the HUD's buttons under it
  // from opening the shop a second time while the preview stands.
  engine::Image* panel = engine::CreateImage("panel_BuildMode", root, UiLayout::Fill(), kClear, "");
  shop->panel_BuildMode = panel->gameObject();
  engine::Transform* p = panel->transform();
  // The hint sits low, over the ground in front of the ghost house, above
  // the row of buttons; on narrow screens at the top below the corner boxes
  // (the construction strip is put away while the preview stands).
  engine::Image* hint = Decor("HintBack", p, Centered({0.5f, 0}, {-25, 158}, {480, 64}), glm::vec4(0, 0, 0, 0.75f));
  auto* hint_rect = hint->GetComponent<engine::RectTransform>();
  engine::SetNarrowLayout(hint_rect, kWideEnoughForTopRow, Centered({0.5f, 1}, {0, -290}, {540, 64}));
  hint_rect->fitMargin = kScreenMargin;
  Label("_txt_Hint", hint->transform(), UiLayout::Fill(2), "Red: this site is taken", 30);
  // Rotate, Build and Cancel in a row along the bottom, where the block bar
  // stands outside build mode: between the stick and the round buttons,
  // whichever of those are drawn. On narrow screens a wider row above the
  // (lifted) touch controls, below the ghost house.
  struct Place {
    const char* name;
    const char* label;
    float x;       // the row's, from the block bar's centre
    float narrow;  // the narrow row's, from the middle
    glm::vec4 color;
    glm::vec4 ink;
  };
  const Place places[] = {{"btnRotate", "Rotate", -166, -205, style::kSecondary, style::kDarkLabel},
                          {"btnBuild", "Build", 0, 0, style::kPrimary, style::kDarkLabel},
                          {"btnCancel", "Cancel", 166, 205, style::kDanger, style::kLightLabel}};
  engine::Button* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Place& at = places[i];
    made[i] =
        style::MakeButton(at.name, p, Centered({0.5f, 0}, {-25 + at.x, 68}, {150, 96}), at.label, 38, at.color, at.ink);
    engine::SetNarrowLayout(made[i]->GetComponent<engine::RectTransform>(), kWideEnoughForTopRow,
                            Centered({0.5f, 0}, {at.narrow, 478}, {190, 96}));
  }
  shop->btnRotate = made[0];
  shop->btnBuild = made[1];
  shop->btnCancel = made[2];
  panel->gameObject()->SetActive(false);
}

void CreateConstructionPanel(VoxelUISetting* hud, engine::Transform* root, VoxelBuildMode* mode) {
  // One low strip at the top, so the house going up under it stays in sight:
  // the count and its bar on the left, Finish and Abandon on the right.
  engine::Image* panel =
      engine::CreateImage("_buildOption", root, Centered({0.5f, 1}, {0, -62}, {520, 96}), style::kPanel, "UISprite");
  // On a tablet right of the level box rather than centred; below the gold,
  // level, shop and free-gold boxes where the screen is too narrow for it
  // between them.
  auto* strip = panel->GetComponent<engine::RectTransform>();
  engine::SetNarrowLayout(strip, kWideEnoughForStrip, UiLayout::At({0, 1}, {310, -14}, {520, 96}));
  engine::SetNarrowLayout(strip, kWideEnoughForTopRow, Centered({0.5f, 1}, {0, -300}, {520, 96}));
  panel->GetComponent<engine::RectTransform>()->fitMargin = kScreenMargin;
  engine::Transform* p = panel->transform();
  Label("_txt_Building", p, UiLayout::At({0, 1}, {16, -8}, {110, 40}), "Building", 28, engine::TextAnchor::MiddleLeft);
  engine::Text* count = Label("_txt_NumberVoxel", p, UiLayout::At({0, 1}, {120, -8}, {90, 40}), "0/0", 28,
                              engine::TextAnchor::MiddleRight);
  engine::Image* fill = Bar("_image_fillVoxel", p, UiLayout::At({0, 0}, {16, 16}, {194, 24}), style::kGood);
  hud->_btn_CompleteBuild = style::MakeButton("_btn_CompleteBuild", p, Centered({0, 0.5f}, {302, 0}, {170, 76}),
                                              "Finish 0$", 30, style::kPrimary);
  engine::Text* finish = CaptionOf(hud->_btn_CompleteBuild);
  finish->gameObject()->SetName("_txt_Complete");
  hud->_btn_Exit = style::MakeButton("_btn_Exit", p, Centered({0, 0.5f}, {452, 0}, {124, 76}), "Abandon", 26,
                                     style::kDanger, style::kLightLabel);
  panel->gameObject()->SetActive(false);
  if (!mode) return;
  mode->_buildOption = panel->gameObject();
  mode->_txt_Complete = finish;
  mode->_image_fillVoxel = fill;
  mode->_txt_NumberVoxel = count;
}

// Left of the shop button on wide screens; on a tablet (where the
// construction panel reaches it there) below the level box, which the
// taller canvas leaves clear of the bag; on a portrait phone at the top
// between the gold box and the shop, the construction panel being lower.
void CreatePauseButton(engine::Transform* hud) {
  engine::Button* pause =
      style::MakeButton("btn_Pause", hud, UiLayout::At({1, 1}, {-280, -20}, {80, 80}), "II", 40, style::kSecondary);
  auto* rect = pause->GetComponent<engine::RectTransform>();
  engine::SetNarrowLayout(rect, kWideEnoughForPauseTopRight, UiLayout::At({0, 1}, {20, -184}, {80, 80}));
  engine::SetNarrowLayout(rect, kWideEnoughForTopRow, Centered({0.5f, 1}, {0, -60}, {80, 80}));
}

// The full-screen button is created after the card, so a tap on the card lands on the button as
// well.
void CreateCompletePanel(VoxelUISetting* hud, engine::Transform* root) {
  engine::Image* dim = engine::CreateImage("buildCompletePanel_", root, UiLayout::Fill(), glm::vec4(0, 0, 0, 0.6f));
  hud->buildCompletePanel_ = dim->gameObject();
  engine::Image* card = Decor("Card", dim->transform(), Centered({0.5f, 0.5f}, {0, 40}, {700, 360}), style::kPanel);
  card->GetComponent<engine::RectTransform>()->fitMargin = kScreenMargin;
  Label("_txt_Complete_Title", card->transform(), Centered({0.5f, 1}, {0, -70}, {660, 90}), "House complete!", 64,
        engine::TextAnchor::MiddleCenter, kGoldText);
  hud->_txt_Complete_Reward = Label("_txt_Complete_Reward", card->transform(), Centered({0.5f, 0}, {0, 190}, {660, 60}),
                                    "+0$    +0 exp", 46, engine::TextAnchor::MiddleCenter, kGoldText);
  hud->_txt_Complete_Level = Label("_txt_Complete_Level", card->transform(), Centered({0.5f, 0}, {0, 125}, {660, 56}),
                                   "Level 1!", 42, engine::TextAnchor::MiddleCenter, kExpText);
  // The level line has its own row, 97 to 153 above the card's bottom, between the info (up to 80)
  // and the reward (from 160), so showing it moves nothing else.
  hud->_txt_Complete_Level->gameObject()->SetActive(false);
  Label("_txt_Complete_Info", card->transform(), Centered({0.5f, 0}, {0, 55}, {660, 50}),
        "Its gold and experience are yours.", 30);
  // The whole screen is the button; its caption sits near the bottom.
  hud->btn_TapToContinue = style::MakeButton("btn_TapToContinue", dim->transform(), UiLayout::Fill(), "Tap to continue",
                                             40, kClear, style::kLightLabel);
  if (engine::Text* caption = CaptionOf(hud->btn_TapToContinue)) {
    auto* rect = caption->GetComponent<engine::RectTransform>();
    // Anchors and pivot are copied along with position and size, because the last two are measured
    // from them.
    const UiLayout l = Centered({0.5f, 0}, {0, 90}, {700, 60});
    rect->anchorMin = l.anchorMin;
    rect->anchorMax = l.anchorMax;
    rect->pivot = l.pivot;
    rect->anchoredPosition = l.position;
    rect->sizeDelta = l.size;
  }
  dim->gameObject()->SetActive(false);
}

}  // namespace

// The component must exist before the panels are built, since they write into its fields. The root
// is switched off once both hang under it.
GeneralBuildingView* CreateGeneralBuildingView(engine::Transform* canvas, engine::GameObject* defaultShow) {
  engine::RectTransform* root = engine::CreateRect("object_Shop", canvas, UiLayout::Fill());
  root->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* shop = root->gameObject()->AddComponent<GeneralBuildingView>();
  shop->defaultShow = defaultShow;
  CreateModelPanel(shop, root->transform());
  CreateBuildModePanel(shop, root->transform());
  root->gameObject()->SetActive(false);
  return shop;
}

VoxelUISetting* CreateVoxelUISetting(engine::Transform* canvas, GeneralBuildingView* shop, VoxelBuildMode* buildMode) {
  engine::RectTransform* root = engine::CreateRect("VoxelUISetting", canvas, UiLayout::Fill());
  auto* hud = root->gameObject()->AddComponent<VoxelUISetting>();
  engine::Transform* r = root->transform();

  engine::Image* gold = Decor("GoldPanel", r, UiLayout::At({0, 1}, {20, -20}, {260, 72}), style::kPanel);
  Decor("Coin", gold->transform(), UiLayout::At({0, 0.5f}, {14, 0}, {46, 46}), kGoldText, "circle");
  hud->_Text_Gold = Label("_Text_Gold", gold->transform(), UiLayout::At({0, 0.5f}, {72, 0}, {176, 60}), "0$", 40,
                          engine::TextAnchor::MiddleLeft);

  engine::Image* level = Decor("LevelPanel", r, UiLayout::At({0, 1}, {20, -104}, {280, 64}), style::kPanel);
  hud->_Text_Level = Label("_Text_Level", level->transform(), UiLayout::At({0, 0.5f}, {14, 0}, {110, 56}), "Lv.1", 34,
                           engine::TextAnchor::MiddleLeft);
  hud->_Image_ProgressExperience =
      Bar("_Image_ProgressExperience", level->transform(), UiLayout::At({0, 0.5f}, {126, 0}, {138, 26}), kExpText);

  hud->btn_HouseShop =
      style::MakeButton("btn_HouseShop", r, UiLayout::At({1, 1}, {-20, -20}, {240, 96}), "Shop", 46, style::kPrimary);
  hud->_btn_Reward =
      style::MakeButton("_btn_Reward", r, Centered({1, 1}, {-140, -175}, {240, 96}), "Free 300$", 34, style::kGood);
  // The caption in the upper part, whether an ad is ready in the lower.
  if (engine::Text* caption = CaptionOf(hud->_btn_Reward)) {
    auto* rect = caption->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0.36f}, {1, 1});
    rect->sizeDelta = glm::vec2(0);
    rect->anchoredPosition = glm::vec2(0);
  }
  hud->_txt_RewardStatus =
      Label("_txt_RewardStatus", hud->_btn_Reward->transform(), UiLayout::Fill(), VoxelUISetting::kRewardNotReady, 20,
            engine::TextAnchor::MiddleCenter, style::kDarkLabel);
  {
    auto* rect = hud->_txt_RewardStatus->GetComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0.04f}, {1, 0.4f});
    hud->_txt_RewardStatus->raycastTarget = false;
  }

  // Where a tap found no pending cell: a ring at the finger, for a moment.
  hud->_image_TapMiss = Decor("_image_TapMiss", r, Centered({0, 0}, {0, 0}, {90, 90}), {1, 0.45f, 0.35f, 0.9f}, "ring");
  hud->_image_TapMiss->gameObject()->SetActive(false);

  CreatePauseButton(r);
  CreateConstructionPanel(hud, r, buildMode);
  CreateCompletePanel(hud, r);

  engine::GameObject* effect = engine::Engine::Instance().CreateGameObject("cameraEffect");
  effect->SetActive(false);
  hud->cameraEffect = effect;

  if (shop) {
    hud->object_Shop = shop->gameObject();
    shop->transform()->SetAsLastSibling();
  }
  return hud;
}

}  // namespace tombeck
