/*
 * Checks three kinds of single instance: one tied to the loaded scene, one that survives scene
 * changes and removes later copies, and a plain one made on first access. The fixture clears the
 * log and registers three small scenes; the tests load them in turn and compare pointers, log
 * lines and object counts.
 */
#include "game/frame/base/singleton.h"

#include <gtest/gtest.h>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "support/engine_fixture.h"

namespace {
using namespace Varnholt::Base::DesignPattern;

// Stand-ins named like the game's managers, since the log line carries the class name.
class ViewMgr : public SceneSingleton<ViewMgr> {};
class BootMgr : public PersistentSingleton<BootMgr> {};
struct Counter {
  int value = 0;
};

class SingletonTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    engine::Debug::Clear();
    engine->RegisterScene(0, "Boot", [this] {
      auto* boot = engine->CreateGameObject("Boot");
      boot->AddComponent<BootMgr>();
      engine->CreateGameObject("BootChild", boot->transform());
    });
    engine->RegisterScene(1, "Start", [this] { engine->CreateGameObject("Views")->AddComponent<ViewMgr>(); });
    engine->RegisterScene(2, "Game", [] {});
  }
};

TEST_F(SingletonTest, SceneSingletonFollowsItsScene) {
  engine->LoadScene(1);
  ViewMgr* first = ViewMgr::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ViewMgr::Instance(), first);
  engine->LoadScene(2);
  EXPECT_EQ(ViewMgr::Instance(), nullptr);
  EXPECT_EQ(engine::Debug::Lines().back().text, "ViewMgr == null.");
  engine->LoadScene(1);
  EXPECT_NE(ViewMgr::Instance(), nullptr) << "the copy in the newly loaded scene is found";
}

TEST_F(SingletonTest, PersistentSingletonMissingHasItsOwnText) {
  EXPECT_EQ(BootMgr::Instance(), nullptr);
  // The text is compared whole, so the lack of a space before ==, unlike in the scene singleton's
  // line, is part of what is fixed here.
  EXPECT_EQ(engine::Debug::Lines().back().text, "BootMgr== null.");
}

TEST_F(SingletonTest, SecondPersistentCopyRemovesItsWholeObject) {
  engine->LoadScene(0);
  BootMgr* first = BootMgr::Instance();
  ASSERT_NE(first, nullptr);
  // Going through another scene shows that the first BootMgr outlives the scene it was made in.
  engine->LoadScene(1);
  engine->LoadScene(0);  // the boot scene again: a second BootMgr is made and removes itself
  Tick();
  EXPECT_EQ(BootMgr::Instance(), first);
  int boots = 0, children = 0;
  for (auto* o : engine->Objects()) {
    // Each comparison adds 0 or 1. Had the second copy dropped just its component, both counts
    // would end at 2.
    boots += o->name() == "Boot";
    children += o->name() == "BootChild";
  }
  EXPECT_EQ(boots, 1);
  EXPECT_EQ(children, 1) << "the newcomer's children go with it";
}

TEST_F(SingletonTest, PlainSingletonIsMadeOnceOnFirstAccess) {
  Counter* first = Singleton<Counter>::Instance();
  first->value = 5;
  EXPECT_EQ(Singleton<Counter>::Instance(), first);
  EXPECT_EQ(Singleton<Counter>::Instance()->value, 5);
}

}  // namespace
