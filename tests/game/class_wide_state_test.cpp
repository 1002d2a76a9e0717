// What the game's classes keep for all their instances (the plain singletons,
// the object pool, the data triggers, the HUD's class-wide events, the build
// mode, the endpoints a game is set up with) belongs to the engine that runs: a second engine in the same process
// starts with none of the first one's, as a new process would, with no reset.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/analytics/analytics_delivery.h"
#include "engine/engine.h"
#include "game/building/build_hud.h"
#include "game/building/voxel_build_mode.h"
#include "game/data/build_progress.h"
#include "game/data/data_trigger.h"
#include "game/frame/base/observer.h"
#include "game/frame/base/pooling_object.h"
#include "game/frame/base/singleton.h"
#include "game/services/remote_controller.h"
#include "support/engine_fixture.h"

namespace {

using Varnholt::Base::DesignPattern::Observer;
using Varnholt::Base::DesignPattern::PoolingObject;
using Varnholt::Base::DesignPattern::Singleton;

struct Tally {
  int value = 0;
};
class Pellet : public engine::Component {};

struct Heard {
  int calls = 0;
  void On(const tombeck::DataValue&) { ++calls; }
  void OnTopic(engine::Component*) { ++calls; }
};

class ClassWideStateTest : public testsupport::EngineTest {};

TEST_F(ClassWideStateTest, ASecondEngineSharesNothingWithTheFirst) {
  Heard heard;  // outlives both engines: a listener left behind would be called
  struct Case {
    const char* what;
    std::function<void()> useInFirst;
    // In the second engine: empty when it starts clean, else what it found.
    std::function<std::string()> leftInSecond;
  };
  const Case cases[] = {
      {"plain singleton", [] { Singleton<Tally>::Instance()->value = 5; },
       [] { return Singleton<Tally>::Instance()->value == 0 ? "" : "the first engine's object"; }},
      {"observer topics",
       [&] {
         Observer::Instance()->AddObserver(
             "t", Varnholt::Base::DesignPattern::CallBackObsever::Bind(&heard, &Heard::OnTopic));
       },
       [&] {
         Observer::Instance()->Notify("t");
         return heard.calls == 0 ? "" : "the first engine's callback was called";
       }},
      {"object pool",
       [&] { PoolingObject::Instance()->CreatePooling(engine->CreateGameObject("key")->AddComponent<Pellet>()); },
       [&] {
         engine::Ref<Pellet> released(engine->CreateGameObject("bullet")->AddComponent<Pellet>());
         PoolingObject::DestroyPooling(released.Get());
         Tick();
         return released ? "the first engine's list kept the object" : "";
       }},
      {"data triggers",
       [&] {
         tombeck::DataTrigger::RegisterValueChange("inventory", tombeck::DelegateValueChange::Bind(&heard, &Heard::On));
       },
       [&] {
         tombeck::DataTrigger::TriggerEventData(1, "inventory");
         if (heard.calls != 0) return "the first engine's listener was called";
         return tombeck::DataTrigger::HasPath("inventory") ? "the first engine's path" : "";
       }},
      {"HUD events",
       [&] {
         tombeck::BuildHud::E_OnShow_GeneralShop.Add([&] { ++heard.calls; });
         tombeck::BuildHud::E_OnShow_CompleteBuild.Add([&] { ++heard.calls; });
       },
       [&] {
         tombeck::BuildHud::E_OnShow_GeneralShop.Invoke();
         tombeck::BuildHud::E_OnShow_CompleteBuild.Invoke();
         return heard.calls == 0 ? "" : "the first engine's listeners were called";
       }},
      {"build mode",
       [&] {
         auto* mode = engine->CreateGameObject("mode")->AddComponent<tombeck::VoxelBuildMode>();
         Tick();
         mode->E_OnBuildMode.Invoke();
         ASSERT_TRUE(tombeck::VoxelBuildMode::IsBuildMode());
       },
       [] {
         if (tombeck::VoxelBuildMode::IsBuildMode()) return "still in build mode";
         return tombeck::BuildProgress::Instance() ? "the first engine's controller" : "";
       }},
      {"set-up endpoints",
       [] {
         ASSERT_EQ(tombeck::RemoteController::SetEndpoint("https://config.example.org"), "");
         ASSERT_EQ(engine::analytics::AnalyticsDelivery::SetConfiguredEndpoint({"https://capture.example.org", "k"}),
                   "");
       },
       [] {
         if (!tombeck::RemoteController::Endpoint().empty()) return "the first engine's configuration endpoint";
         return engine::analytics::AnalyticsDelivery::ConfiguredEndpoint().host.empty()
                    ? ""
                    : "the first engine's capture endpoint";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    heard.calls = 0;
    StartEngine();
    c.useInFirst();
    StartEngine();
    EXPECT_EQ(c.leftInSecond(), "");
  }
}

}  // namespace
