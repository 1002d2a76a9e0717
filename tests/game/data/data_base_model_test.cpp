/*
 * Exercises the store that keeps the player's document in memory and saves it as one JSON text.
 * UpdateData resolves a path, sets the value, notifies listeners from the shortest prefix to the
 * full path, then saves; ReadData hands out values or the live records themselves. Most tests put
 * a text in storage or leave it empty, call Create to load it, and compare memory, the stored
 * text, the save count and the log. Start stands for a restart of the game, with stored data kept.
 */
#include "game/data/data_base_model.h"

#include <gtest/gtest.h>

#include "game/data/data_fixture.h"

namespace {

using datatest::DataFixture;
using datatest::Recorder;
using tombeck::DataError;
using tombeck::DataPath;
using tombeck::DataTrigger;
using tombeck::DataValue;

// Compared as exact text, so the order of the keys and number forms such as 1.0 count too. A new
// field or another default has to be entered here as well.
constexpr const char* kDefaultDocument =
    R"({"info":{"sound":true,"daynight":true,"notification":true,"sensitivity":1.0,"removeads":false},)"
    R"("inventory":{"potion":0,"experience":0,"level":1},)"
    R"("playerBuilder":{"modelBuilders":[],"modelInFormation":{"id":0,"name":"not_have","price":0,"reward_gold":0,)"
    R"("reward_exp":0},"posBuilder":[],"posComplete":[],"rotationModel":0,"numberModel":0},)"
    R"("appinfor":{"version_name":"1.0.0","version_code":"1","admob_show_banner":"1","admob_show_inter":"1",)"
    R"("admob_show_native":"1","admob_show_reward":"1","inter_start":"0","inter_delay":"30",)"
    R"("admob_banner":"ca-app-pub-3940256099942544/6300978111","admob_inter":"ca-app-pub-3940256099942544/1033173712",)"
    R"("admob_native":"not-have","admob_reward":"ca-app-pub-3940256099942544/5224354917","admob_account":"vendrel",)"
    R"("product":"android_tombeck","update_mode":"0","update_tile":"New Version Available",)"
    R"("update_message":"not-have","update_action":"Update Now!","update_link":"not-have"}})";

using DataBaseModelTest = DataFixture;

TEST_F(DataBaseModelTest, FirstStartSavesTheDefaultDocumentAndASecondStartOnlyLoadsIt) {
  Create();
  EXPECT_EQ(Stored(), kDefaultDocument);
  EXPECT_EQ(saves, 1);

  // The count begins anew with the restart, so 0 means that loading an existing document added no
  // save.
  Start();
  Create();
  EXPECT_EQ(saves, 0) << "loading never writes";
  EXPECT_EQ(store->ReadData<int>(DataPath::LEVEL), 1);
  EXPECT_EQ(store->DocumentText(), kDefaultDocument);
}

TEST_F(DataBaseModelTest, UpdateAnnouncesEveryPrefixShortestFirstThenSavesOnce) {
  Create();
  std::vector<std::string> log;
  Recorder inventory{"inventory", &log}, potion{"potion", &log}, other{"other", &log};
  DataTrigger::RegisterValueChange(DataPath::INVENTORY, inventory.Delegate());
  DataTrigger::RegisterValueChange(DataPath::POTION, potion.Delegate());
  // Differs from the real path in its capital letter alone. If paths were matched without regard
  // to case, this recorder would add a line to the log.
  DataTrigger::RegisterValueChange("Inventory", other.Delegate());
  // Starts at -1, so a probe that was never called can't pass for one that saw 0 saves.
  int saves_seen_by_listener = -1;
  // Copies the save count at the moment of the notification, which shows whether the save has
  // happened by then.
  struct SaveProbe {
    int* saves;
    int* seen;
    void On(const DataValue&) { *seen = *saves; }
  } probe{&saves, &saves_seen_by_listener};
  DataTrigger::RegisterValueChange(DataPath::POTION, tombeck::DelegateValueChange::Bind(&probe, &SaveProbe::On));
  saves = 0;

  int callbacks = 0;
  store->UpdateData(DataPath::POTION, 250, [&] { ++callbacks; });

  EXPECT_EQ(callbacks, 1);
  // An update of inventory/potion notifies inventory with the whole record, then the full path
  // with the number.
  EXPECT_EQ((std::vector<std::string>{"inventory:PlayerInventory", "potion:int"}), log);
  auto record = inventory.values.at(0).AsRecord<tombeck::PlayerInventory>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->potion, 250) << "the record announced is the live one, already updated";
  EXPECT_EQ(*potion.values.at(0).Get<int>(), 250);
  EXPECT_EQ(saves_seen_by_listener, 0) << "listeners run before the save";
  EXPECT_EQ(saves, 1);
  EXPECT_NE(Stored().find(R"("potion":250)"), std::string::npos);
}

// The HUD sets the level from inside the experience notification.
struct LevelFromExperience {
  // A listener that updates the same store while the store is still notifying. It logs before and
  // after, so the log shows how the two updates interleave.
  tombeck::DataBaseModel* store;
  std::vector<std::string>* log;
  int* saves;
  void OnExperience(const DataValue& v) {
    log->push_back("experience " + std::to_string(*v.Get<int>()));
    store->UpdateData(DataPath::LEVEL, 3);
    log->push_back("nested update done, saves " + std::to_string(*saves));
  }
  void OnLevel(const DataValue& v) { log->push_back("level " + std::to_string(*v.Get<int>())); }
};

TEST_F(DataBaseModelTest, ANestedUpdateRunsToCompletionBeforeTheOuterContinues) {
  Create();
  std::vector<std::string> log;
  Recorder inventory{"inventory", &log};
  LevelFromExperience hud{store, &log, &saves};
  DataTrigger::RegisterValueChange(DataPath::INVENTORY, inventory.Delegate());
  DataTrigger::RegisterValueChange(DataPath::EXPERIENCE,
                                   tombeck::DelegateValueChange::Bind(&hud, &LevelFromExperience::OnExperience));
  DataTrigger::RegisterValueChange(DataPath::LEVEL,
                                   tombeck::DelegateValueChange::Bind(&hud, &LevelFromExperience::OnLevel));
  saves = 0;

  store->UpdateData(DataPath::EXPERIENCE, 120);

  // The outer update notifies inventory and experience. Inside the latter, the nested one notifies
  // inventory again, then level, and saves. Then the outer one saves as well, which makes two.
  EXPECT_EQ((std::vector<std::string>{"inventory:PlayerInventory", "experience 120", "inventory:PlayerInventory",
                                      "level 3", "nested update done, saves 1"}),
            log);
  EXPECT_EQ(saves, 2);
  EXPECT_NE(Stored().find(R"("experience":120,"level":3)"), std::string::npos);
}

TEST_F(DataBaseModelTest, AFailedUpdateChangesNothingCallsNothingFiresNothingSavesNothing) {
  Create();
  std::vector<std::string> log;
  Recorder inventory{"inventory", &log};
  DataTrigger::RegisterValueChange(DataPath::INVENTORY, inventory.Delegate());
  const std::string before = Stored();
  saves = 0;

  struct Case {
    std::string path;
    DataValue value;
  };
  // Values aren't converted, so 2.0f is refused for an int although it is whole. A whole number
  // such as 12.0 in the JSON text is accepted when loading.
  const std::vector<Case> cases = {
      {"inventory/gold", 5},                                           // names no field
      {"inventory/", 5},                                               // trailing slash
      {"", 5},                                                         // empty path
      {"inventory/potion/x", 5},                                       // steps into a number
      {"Inventory/potion", 5},                                         // case matters
      {DataPath::LEVEL, std::string("high")},                          // string into an int
      {DataPath::LEVEL, 2.0f},                                         // float into an int
      {DataPath::INFO, std::make_shared<tombeck::PlayerInventory>()},  // record of another type
      {DataPath::PosBuilder, 1},                                       // number into a list
  };
  // The cases share one store, so a change left behind by one of them shows in the checks after
  // the loop.
  for (const auto& c : cases) {
    int callbacks = 0;
    EXPECT_THROW(store->UpdateData(c.path, c.value, [&] { ++callbacks; }), DataError) << c.path;
    EXPECT_EQ(callbacks, 0) << c.path;
  }
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(saves, 0);
  // Both the stored text and the document in memory must be as before.
  EXPECT_EQ(Stored(), before);
  EXPECT_EQ(store->DocumentText(), before);
}

TEST_F(DataBaseModelTest, ReadsHandOutLiveRecordsAndTypedValues) {
  Create();
  auto inventory = store->ReadData<tombeck::PlayerInventory>(DataPath::INVENTORY);
  inventory->potion = 77;  // a change through the live record: in memory, not announced, not saved
  EXPECT_EQ(store->ReadData<int>(DataPath::POTION), 77);
  EXPECT_EQ(Stored().find(R"("potion":77)"), std::string::npos);
  // A save writes the whole document, so it also carries the potion value changed above without
  // notice.
  store->UpdateData(DataPath::LEVEL, 2);
  EXPECT_NE(Stored().find(R"("potion":77)"), std::string::npos) << "the next update's save carries it";

  EXPECT_TRUE(store->ReadData<bool>(DataPath::INFO + "/sound"));
  EXPECT_DOUBLE_EQ(store->ReadData<double>(DataPath::INFO + "/sensitivity"), 1.0);
  // The field is a double, and asking for a float throws instead of narrowing it.
  EXPECT_THROW(store->ReadData<float>(DataPath::INFO + "/sensitivity"), DataError) << "no conversion between types";
  EXPECT_THROW(store->ReadData<int>(DataPath::INFO), DataError);
  EXPECT_THROW(store->ReadData<tombeck::PlayerInfo>(DataPath::INVENTORY), DataError);
  EXPECT_THROW(store->ReadData<int>("inventory/"), DataError);
}

TEST_F(DataBaseModelTest, AReplacedRecordStaysWithItsOldReaderAsADetachedCopy) {
  Create();
  auto old_info = store->ReadData<tombeck::PlayerInfo>(DataPath::INFO);
  // A newly made record has false and zero values, not those of a new player. That is why the
  // stored sound is false below, while the old record still says true.
  auto new_info = std::make_shared<tombeck::PlayerInfo>();
  new_info->sensitivity = 0.25;
  store->UpdateData(DataPath::INFO, new_info);

  EXPECT_EQ(store->ReadData<tombeck::PlayerInfo>(DataPath::INFO), new_info) << "the same object, not a copy";
  // Changes the detached record; the document must go on giving 0.25.
  old_info->sensitivity = 9;
  EXPECT_DOUBLE_EQ(store->ReadData<double>("info/sensitivity"), 0.25);
  EXPECT_TRUE(old_info->sound);
  EXPECT_NE(Stored().find(R"("info":{"sound":false,"daynight":false,"notification":false,"sensitivity":0.25,)"),
            std::string::npos);
}

TEST_F(DataBaseModelTest, MissingKeysReadAsZeroValuesAndAnAbsentRecordAsEmpty) {
  // The keys extra and unknown match no field and are skipped. Experience is missing inside a
  // record that is there, while playerBuilder and appinfor are missing entirely, which gives zero
  // in the first case and null in the second.
  Store(R"({"info":{"sound":true,"extra":[1,2]},"inventory":{"potion":12.0,"level":4},"unknown":{"a":1}})");
  Create();
  EXPECT_EQ(store->ReadData<tombeck::AppInfor>(DataPath::AppInfor), nullptr);
  EXPECT_EQ(store->ReadData<tombeck::PlayerBuilder>(DataPath::PlayerBuilder), nullptr);
  EXPECT_TRUE(store->ReadData<bool>("info/sound"));
  EXPECT_FALSE(store->ReadData<bool>("info/daynight")) << "zero value, not the new-player default";
  EXPECT_EQ(store->ReadData<int>(DataPath::POTION), 12) << "any JSON number with a whole value reads as an int";
  EXPECT_EQ(store->ReadData<int>(DataPath::EXPERIENCE), 0);
  EXPECT_THROW(store->ReadData<std::string>("appinfor/version_code"), DataError) << "an empty record on the way";
  // A path can't lead through a null record: the update throws and doesn't create one.
  EXPECT_THROW(store->UpdateData("playerBuilder/numberModel", 1), DataError);

  // Updates another path to cause a save; the missing records are then written as null.
  store->UpdateData(DataPath::LEVEL, 5);
  EXPECT_NE(Stored().find(R"("playerBuilder":null,"appinfor":null)"), std::string::npos);
}

TEST_F(DataBaseModelTest, AnUnreadableDocumentIsKeptAsideAndTheGameStartsFromDefaults) {
  // One fault is enough to refuse the whole document, even deep inside a list. The text null is
  // valid JSON but still no document.
  const std::vector<std::string> unreadable = {
      R"({"info":{"sound":tru)",             // cut short
      R"({"inventory":{"potion":"lots"}})",  // a string for a number
      R"({"inventory":{"potion":1.5}})",     // not a whole number
      R"({"playerBuilder":{"posBuilder":[{"x":"1"}]}})",
      "null",
  };
  for (std::size_t i = 0; i < unreadable.size(); ++i) {
    Store(unreadable[i]);
    engine::Debug::Clear();
    Start();
    Create();
    EXPECT_EQ(Stored(), kDefaultDocument) << unreadable[i];
    // Copies stay in the preferences from one pass to the next, so the names count up:
    // DataPlayer.unreadable for the first, DataPlayer.unreadable.2 for the second, up to .5.
    const std::string kept = i == 0 ? "DataPlayer.unreadable" : "DataPlayer.unreadable." + std::to_string(i + 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString(kept), unreadable[i]) << "an earlier copy is never overwritten";
    // The log was cleared before this start, so the refusal must give exactly one line.
    ASSERT_EQ(engine::Debug::Lines().size(), 1u);
    const auto& line = engine::Debug::Lines()[0];
    EXPECT_EQ(line.level, engine::LogLevel::Error);
    EXPECT_NE(line.text.find("DataPlayer"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(kept), std::string::npos) << line.text;
  }
  // The log still holds the line from the last pass, the one for null.
  EXPECT_NE(engine::Debug::Lines()[0].text.find("null"), std::string::npos) << "names the parse error";
  Store(R"({"playerBuilder":{"posBuilder":[{"x":"1"}]}})");
  Start();
  Create();
  // The log isn't cleared for this start, so the newest line is looked at. The path in the message
  // includes the index in the list, here 0.
  EXPECT_NE(engine::Debug::Lines().back().text.find(R"(at "playerBuilder/posBuilder/0/x")"), std::string::npos)
      << engine::Debug::Lines().back().text;
}

TEST_F(DataBaseModelTest, QuitSavesTheDocumentButNeverAnEmptyOne) {
  Store(R"({"inventory":{"potion":40}})");
  saves = 0;
  // Writing here would replace the player's stored document with an empty one.
  engine->SendApplicationQuit();  // before CreateData: nothing to save
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(Stored(), R"({"inventory":{"potion":40}})");

  Create();
  // Changed through the live record, so without the save on quit this value would be lost.
  store->ReadData<tombeck::PlayerInventory>(DataPath::INVENTORY)->potion = 41;
  engine->SendApplicationQuit();
  EXPECT_EQ(saves, 1);
  EXPECT_NE(Stored().find(R"("potion":41)"), std::string::npos);
}

TEST_F(DataBaseModelTest, AListenerErrorEndsTheUpdateWithTheValueInMemoryButUnsaved) {
  Create();
  struct Thrower {
    void On(const DataValue&) { throw std::runtime_error("listener failed"); }
  } thrower;
  std::vector<std::string> log;
  Recorder potion{"potion", &log};
  // Inventory is notified before inventory/potion, so the exception keeps the second listener from
  // being called, and the save after it is not reached.
  DataTrigger::RegisterValueChange(DataPath::INVENTORY, tombeck::DelegateValueChange::Bind(&thrower, &Thrower::On));
  DataTrigger::RegisterValueChange(DataPath::POTION, potion.Delegate());
  saves = 0;
  EXPECT_THROW(store->UpdateData(DataPath::POTION, 9), std::runtime_error);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(saves, 0);
  // The value was set before the listeners ran and isn't rolled back, so memory and storage differ
  // until the next save.
  EXPECT_EQ(store->ReadData<int>(DataPath::POTION), 9);
}

// The fixture provides a store, but Create hasn't been called, so there is no document for a path
// to lead into. The failed update must not save either.
TEST_F(DataBaseModelTest, BeforeCreateDataEveryReadAndUpdateFails) {
  EXPECT_THROW(store->ReadData<int>(DataPath::POTION), DataError);
  EXPECT_THROW(store->UpdateData(DataPath::POTION, 1), DataError);
  EXPECT_EQ(saves, 0);
}

}  // namespace
