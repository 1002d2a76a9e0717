#include "app/scenes/boot_scene.h"

#include "app/scenes/desktop_ad_view.h"

#include "engine/analytics/analytics_delivery.h"
#include "engine/engine.h"
#include "engine/storage/storage.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "game/config/config_mgr.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/frame/boot/boot_mgr.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/services/ads_control.h"
#include "game/services/analytics_mgr.h"
#include "game/services/remote_controller.h"

namespace app {
namespace {

// The loading screen: a dark cover, the game's name, a bar and its percentage.
void CreateLoadingScreen(tombeck::LoadingSceneMgr* loader, engine::Transform* parent) {
  using engine::UiLayout;
  auto* canvas = engine::CreateCanvas("LoadingCanvas", 100);
  canvas->transform()->SetParent(parent);
  auto* cover = engine::CreateImage("LoadingScreen", canvas->transform(), UiLayout::Fill(), {0.09f, 0.13f, 0.2f, 1});
  // Light text: the cover is dark navy.
  constexpr glm::vec4 kInk{0.96f, 0.97f, 1, 1};
  engine::CreateText("Title", cover->transform(), UiLayout::At({0.5f, 0.62f}, {0, 0}, {900, 120}), "TOMBECK", 84)
      ->color = kInk;
  // The bar and the tip shrink to fit a portrait phone.
  auto* back = engine::CreateImage("BarBack", cover->transform(), UiLayout::At({0.5f, 0.3f}, {0, 0}, {760, 36}),
                                   {0.2f, 0.24f, 0.32f, 1});
  back->GetComponent<engine::RectTransform>()->fitMargin = 20;
  auto* fill =
      engine::CreateImage("loadingProgressImage", back->transform(), UiLayout::Fill(4), {0.98f, 0.76f, 0.25f, 1});
  fill->fillMethod = engine::FillMethod::Horizontal;
  fill->SetFillAmount(0);
  auto* percent =
      engine::CreateText("progressLB", cover->transform(), UiLayout::At({0.5f, 0.22f}, {0, 0}, {300, 50}), "0%", 34);
  percent->color = kInk;
  auto* tip = engine::CreateText("tipLB", cover->transform(), UiLayout::At({0.5f, 0.12f}, {0, 0}, {800, 50}),
                                 "Tip: tap near the outlined cell to lay the next block.", 26);
  tip->GetComponent<engine::RectTransform>()->fitMargin = 10;
  tip->color = {0.82f, 0.86f, 0.93f, 1};
  loader->uiObject = canvas->gameObject();
  loader->loadingProgressImage = fill;
  loader->progressLB = percent;
  loader->tipLB = tip;
  canvas->gameObject()->SetActive(false);
}

// Over every screen, when saving stops: at the start, when this run cannot
// save (the player learns it before building anything, and where the save
// would have gone), and whenever a save fails later; then once more when
// saving works again. Lives on the boot object, which every scene keeps.
class StorageNoticeBanner : public engine::Component {
 public:
  static constexpr float kSeconds = 12;
  static constexpr float kSavedAgainSeconds = 4;
  engine::GameObject* banner = nullptr;
  engine::Text* label = nullptr;

 protected:
  void Start() override {
    seen_ = engine::CurrentSaveFailureNotice().serial;
    if (const std::string& notice = engine::Engine::Instance().app().storageNotice; !notice.empty())
      Show(notice, kSeconds);
  }
  void Update() override {
    const engine::SaveFailureNotice& notice = engine::CurrentSaveFailureNotice();
    if (notice.serial == seen_) return;
    seen_ = notice.serial;
    const bool wasShowing = showingFailure_;
    showingFailure_ = !notice.text.empty();
    // A run that cannot save at all has said why at its start; that reason
    // is the clearer one for each save it refuses.
    const std::string& cannotSave = engine::Engine::Instance().app().storageNotice;
    if (showingFailure_)
      Show(cannotSave.empty() ? notice.text : cannotSave, kSeconds);
    else if (wasShowing)
      Show("Progress is saved again.", kSavedAgainSeconds);
  }

 private:
  void Show(const std::string& text, float seconds) {
    if (!banner || !label) return;
    label->text = text;
    banner->SetActive(true);
    CancelInvoke("Hide");
    Invoke("Hide", seconds, [this] {
      if (banner) banner->SetActive(false);
    });
  }
  int seen_ = 0;
  bool showingFailure_ = false;
};

void CreateStorageNotice(engine::GameObject* boot) {
  using engine::UiLayout;
  auto* canvas = engine::CreateCanvas("StorageNoticeCanvas", 300);
  canvas->transform()->SetParent(boot->transform());
  auto* back = engine::CreateImage("StorageNotice", canvas->transform(), UiLayout::At({0.5f, 1}, {0, -8}, {1240, 72}),
                                   {0.45f, 0.08f, 0.06f, 0.92f});
  auto* label = engine::CreateText("StorageNoticeLB", back->transform(), UiLayout::Fill(8), "", 22);
  label->color = {1, 1, 1, 1};
  auto* view = boot->AddComponent<StorageNoticeBanner>();
  view->banner = canvas->gameObject();
  view->label = label;
  canvas->gameObject()->SetActive(false);
}

}  // namespace

void CreateBootScene() {
  engine::Engine& engine = engine::Engine::Instance();
  auto* boot = engine.CreateGameObject("BootMgr");
  boot->AddComponent<tombeck::BootMgr>();
  auto* store = boot->AddComponent<tombeck::DataBaseModel>();
  boot->AddComponent<tombeck::DataAPIController>()->model = store;
  boot->AddComponent<tombeck::ConfigMgr>();
  boot->AddComponent<tombeck::AdsControl>();
  boot->AddComponent<tombeck::RemoteController>();
  // Analytics is bound here, on the object that outlives every scene, so that
  // the first screen's events already reach the file.
  boot->AddComponent<tombeck::AnalyticsMgr>()->_initilizeOnAwake = true;
  boot->AddComponent<engine::analytics::AnalyticsDelivery>();
  CreateLoadingScreen(boot->AddComponent<tombeck::LoadingSceneMgr>(), boot->transform());
  CreateDesktopAdView(boot->transform());
  engine::CreateEventSystem()->transform()->SetParent(boot->transform());
  CreateStorageNotice(boot);
}

}  // namespace app
