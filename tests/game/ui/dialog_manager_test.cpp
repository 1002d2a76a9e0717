#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_tree.h"
#include "game/ui/dialog_config.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/dialog_templates.h"
#include "support/engine_fixture.h"

namespace {
using namespace tombeck;
using D = DialogIndex;

class RecordingDialog : public BaseDialog {
 public:
  std::vector<std::string>* log = nullptr;
  void OnSetup(std::shared_ptr<DialogParam>) override { log->push_back(DialogIndexName(index) + ".OnSetup"); }
  void OnShowComplete() override { log->push_back(DialogIndexName(index) + ".OnShowComplete"); }
  void OnHideComplete() override { log->push_back(DialogIndexName(index) + ".OnHideComplete"); }
};

class DialogManagerTest : public testsupport::EngineTest {
 protected:
  // Templates that record their hooks; RealTemplates() swaps in the game's own.
  DialogManagerTest() {
    for (DialogIndex index : DialogConfig::indices) {
      engine->resources().RegisterTemplate(
          "Dialog/" + DialogIndexName(index), [this, index](engine::Transform* parent) {
            engine::GameObject* go =
                engine::CreateImage(DialogIndexName(index), parent, engine::UiLayout::Fill())->gameObject();
            auto* animation = go->AddComponent<BaseDialogAnimation>();
            auto* dialog = go->AddComponent<RecordingDialog>();
            dialog->index = index;
            dialog->baseDialogAnimation = animation;
            dialog->log = &log;
            return go;
          });
    }
  }
  void Build() {
    engine->BeginBatch();
    canvas = engine::CreateCanvas("Canvas");
    engine::CreateEventSystem();
    mgr = engine->CreateGameObject("DialogManager")->AddComponent<DialogManager>();
    mgr->anchorView = canvas->transform();
    engine->EndBatch();
  }
  double SecondsUntil(const std::function<bool()>& done, double limit = 3) {
    for (int frame = 1; frame <= limit * 60; ++frame) {
      Tick();
      if (done()) return frame / 60.0;
    }
    return -1;
  }
  void Seconds(double s) {
    SecondsUntil([] { return false; }, s);
  }
  BaseDialog* Dialog(DialogIndex i) { return mgr->dicDialog.at(i).Get(); }
  bool Active(DialogIndex i) { return Dialog(i)->gameObject()->activeSelf(); }
  float Scale(DialogIndex i) { return Dialog(i)->transform()->localScale().x; }
  std::vector<BaseDialog*> Shown() const {
    std::vector<BaseDialog*> out;
    for (const auto& d : mgr->dialogShows) out.push_back(d.Get());
    return out;
  }

  std::vector<std::string> log;
  engine::Canvas* canvas = nullptr;
  DialogManager* mgr = nullptr;
};

constexpr double kFrameSlack = 2.5 / 60;

TEST_F(DialogManagerTest, CreationMakesTheEightDialogsInactiveUnderTheAnchor) {
  Build();
  ASSERT_EQ(mgr->dicDialog.size(), 8u);
  EXPECT_EQ(mgr->dicDialog.count(D::DialogDailyReward), 0u);
  const auto& children = canvas->transform()->children();
  ASSERT_EQ(children.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(children[i]->gameObject()->name(), DialogIndexName(DialogConfig::indices[i]));
    EXPECT_FALSE(children[i]->gameObject()->activeSelf());
  }
  EXPECT_TRUE(mgr->dialogShows.empty());
  EXPECT_FALSE(mgr->currentDialog);
  EXPECT_THROW(mgr->ShowDialog(D::DialogDailyReward), std::out_of_range);
  EXPECT_THROW(mgr->ShowDialogBack(D::DialogDailyReward), std::out_of_range);
}

TEST_F(DialogManagerTest, AMissingTemplateIsNamedInTheLog) {
  engine::Debug::Clear();
  engine->resources().Clear();
  Build();
  EXPECT_TRUE(
      engine::Debug::Contains("DialogManager.Awake failed: DialogManager: no dialog template at Dialog/DialogEquip"));
}

// Replacing takes 0.25 s down and 0.25 s up; with nothing open only the 0.25 s up.
// Run at the normal time scale and at 0: the transitions run on unscaled time.
class DialogTimings : public DialogManagerTest, public ::testing::WithParamInterface<float> {};

TEST_P(DialogTimings, ShowingAloneAndReplacing) {
  Build();
  engine->time().timeScale = GetParam();
  bool pause_shown = false, setting_shown = false;
  mgr->ShowDialog(D::DialogPause, nullptr, [&](const std::any&) { pause_shown = true; });
  EXPECT_TRUE(Active(D::DialogPause));
  EXPECT_EQ(mgr->currentDialog.Get(), Dialog(D::DialogPause));
  double t = SecondsUntil([&] { return pause_shown; });
  EXPECT_GE(t, 0.25 - 1e-9);
  EXPECT_LE(t, 0.25 + kFrameSlack);

  mgr->ShowDialog(D::DialogSetting, nullptr, [&](const std::any&) { setting_shown = true; });
  t = SecondsUntil([&] { return setting_shown; });
  EXPECT_GE(t, 0.5 - 1e-9);
  EXPECT_LE(t, 0.5 + kFrameSlack);
  EXPECT_FALSE(Active(D::DialogPause));
  EXPECT_EQ(Shown(), (std::vector<BaseDialog*>{Dialog(D::DialogSetting)}));
  EXPECT_EQ(mgr->currentDialog.Get(), Dialog(D::DialogSetting));
  EXPECT_EQ(canvas->transform()->children().back(), Dialog(D::DialogSetting)->transform());
  // The replacement's continuation is the old dialog's hide callback, which runs before its OnHideComplete.
  EXPECT_EQ(log, (std::vector<std::string>{"DialogPause.OnSetup", "DialogPause.OnShowComplete", "DialogSetting.OnSetup",
                                           "DialogPause.OnHideComplete", "DialogSetting.OnShowComplete"}));
}

INSTANTIATE_TEST_SUITE_P(TimeScales, DialogTimings, ::testing::Values(1.0f, 0.0f));

TEST_F(DialogManagerTest, ATemplateAtScaleOneShowsWithoutAPopThenPopsFromZero) {
  Build();
  mgr->ShowDialog(D::DialogMessage);
  Seconds(0.1);
  EXPECT_EQ(Scale(D::DialogMessage), 1);
  Seconds(0.2);
  mgr->HideDialog(D::DialogMessage);
  Seconds(0.3);
  EXPECT_EQ(Scale(D::DialogMessage), 0);
  EXPECT_FALSE(Active(D::DialogMessage));
  mgr->ShowDialog(D::DialogMessage);
  Seconds(0.1);
  EXPECT_GT(Scale(D::DialogMessage), 0);
  EXPECT_LT(Scale(D::DialogMessage), 1);
}

TEST_F(DialogManagerTest, ShowDialogBackTwiceListsTheDialogTwiceAndOneHideRemovesOne) {
  Build();
  mgr->ShowDialogBack(D::DialogAds);
  mgr->ShowDialogBack(D::DialogAds);
  EXPECT_EQ(Shown(), (std::vector<BaseDialog*>{Dialog(D::DialogAds), Dialog(D::DialogAds)}));
  Seconds(0.3);
  mgr->HideDialog(D::DialogAds);
  Seconds(0.3);
  EXPECT_EQ(Shown(), (std::vector<BaseDialog*>{Dialog(D::DialogAds)}));
  EXPECT_FALSE(Active(D::DialogAds));
}

TEST_F(DialogManagerTest, HidingTheTopOfAStackLeavesTheOthersOpenAndNoneCurrent) {
  Build();
  mgr->ShowDialogBack(D::DialogEquip);
  mgr->ShowDialogBack(D::DialogUnlock);
  Seconds(0.3);
  mgr->HideDialog(D::DialogUnlock);
  EXPECT_FALSE(mgr->currentDialog);
  Seconds(0.3);
  EXPECT_TRUE(Active(D::DialogEquip));
  // With no current dialog, a replacing show closes nothing.
  bool shown = false;
  mgr->ShowDialog(D::DialogEnd, nullptr, [&](const std::any&) { shown = true; });
  EXPECT_LE(SecondsUntil([&] { return shown; }), 0.25 + kFrameSlack);
  EXPECT_TRUE(Active(D::DialogEquip));
  EXPECT_EQ(Shown(), (std::vector<BaseDialog*>{Dialog(D::DialogEquip), Dialog(D::DialogEnd)}));
  EXPECT_EQ(canvas->transform()->children().back(), Dialog(D::DialogEnd)->transform());
}

TEST_F(DialogManagerTest, HideAllClosesAtOnceAndTheHidesFinishLater) {
  Build();
  mgr->HideAllDialog();  // nothing shown: only clears the current dialog
  EXPECT_TRUE(log.empty());
  mgr->ShowDialog(D::DialogPause);
  mgr->ShowDialogBack(D::DialogUpdate);
  Seconds(0.3);
  log.clear();
  engine->time().timeScale = 0;
  mgr->HideAllDialog();
  EXPECT_FALSE(Active(D::DialogPause));
  EXPECT_FALSE(Active(D::DialogUpdate));
  EXPECT_TRUE(mgr->dialogShows.empty());
  EXPECT_FALSE(mgr->currentDialog);
  EXPECT_TRUE(log.empty());
  Seconds(0.25 + kFrameSlack);
  EXPECT_EQ(log, (std::vector<std::string>{"DialogPause.OnHideComplete", "DialogUpdate.OnHideComplete"}));
}

TEST_F(DialogManagerTest, TheGameTemplatesCloseFromTheirButton) {
  engine->resources().Clear();
  RegisterDialogTemplates(engine->resources());
  Build();
  ASSERT_EQ(mgr->dicDialog.size(), 8u);
  mgr->ShowDialog(D::DialogPause);
  Seconds(0.3);
  BaseDialog* pause = Dialog(D::DialogPause);
  engine::GameObject* close = pause->gameObject()->FindChild("btn_Close");
  ASSERT_NE(close, nullptr);
  ASSERT_NE(pause->gameObject()->FindChild("_txt_Title"), nullptr);
  const glm::vec2 centre = engine::ScreenRectOf(close)->center();
  engine->input().QueueTouch(0, engine::TouchPhase::Began, centre);
  engine->input().QueueTouch(0, engine::TouchPhase::Ended, centre);
  Seconds(0.3 + kFrameSlack);
  EXPECT_FALSE(pause->gameObject()->activeSelf());
  EXPECT_TRUE(mgr->dialogShows.empty());
}

}  // namespace
