#pragma once
// The test engine with its fresh store, and the boot scene's data objects:
// one object carrying DataBaseModel and DataAPIController, wired as the scene
// wires them. `saves` counts every write to the store.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/debug_log.h"
#include "engine/player_prefs.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"
#include "support/engine_fixture.h"

namespace datatest {

// A listener that records what it heard, as "name:value" lines in a shared log.
struct Recorder {
  Recorder(std::string n, std::vector<std::string>* l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>* log;
  std::vector<tombeck::DataValue> values;

  void On(const tombeck::DataValue& v) {
    values.push_back(v);
    log->push_back(name + ":" + v.TypeName());
  }
  tombeck::DelegateValueChange Delegate() { return tombeck::DelegateValueChange::Bind(this, &Recorder::On); }
};

class DataFixture : public testsupport::EngineTest {
 protected:
  void SetUp() override { AddDataObjects(); }

  // A fresh engine on the same data folder: a restart of the game.
  void Start() {
    StartEngine();
    AddDataObjects();
  }
  void AddDataObjects() {
    saves = 0;
    engine::PlayerPrefs::Store().AddCompanionWriter([this](engine::Storage&) { ++saves; });
    auto* go = engine->CreateGameObject("Data");
    store = go->AddComponent<tombeck::DataBaseModel>();
    api = go->AddComponent<DataApi>();
    api->model = store;
  }
  void Create() {
    int calls = 0;
    store->CreateData([&] { ++calls; });
    ASSERT_EQ(calls, 1);
  }
  std::string Stored() const { return engine::PlayerPrefs::GetString(tombeck::DataPath::DataKey, "<none>"); }
  void Store(const std::string& text) { engine::PlayerPrefs::SetString(tombeck::DataPath::DataKey, text); }

  using DataApi = tombeck::DataAPIController;

  tombeck::DataBaseModel* store = nullptr;
  DataApi* api = nullptr;
  int saves = 0;
};

}  // namespace datatest
