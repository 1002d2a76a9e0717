/*
 * Keeps the player document as a tree of records and moves it between memory and the key-value
 * store. CreateData loads the stored JSON or builds a default, and playerData and root_ then point
 * to the same object; until then path reads and updates throw. Paths are walked field by field
 * through the records' field tables, and UpdateData follows the walk with announcements and a
 * save. storedIsUnsafe_ ties loading to saving: once the stored game can be neither read nor kept
 * aside, it turns off saves and retries for the rest of the run. Otherwise Update retries failed
 * writes with growing pauses.
 */
#include "game/data/data_base_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/time.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"

namespace tombeck {

namespace data_detail {
void ThrowWrongType(const std::string& path, const std::string& wanted, const DataValue& found) {
  throw DataError("DataPlayer path \"" + path + "\" holds " + found.TypeName() + ", not " + wanted);
}
}  // namespace data_detail

namespace {

// One step of the walk: the field `name` of `record`, or a DataError saying why not.
const Field& FieldOf(const RecordPtr& record, const std::string& name) {
  if (!record) throw DataError("an empty record on the way to \"" + name + "\"");
  const Field* field = record->Fields().Find(name);
  if (!field) throw DataError("\"" + name + "\" names no field of " + record->Fields().RecordName());
  return *field;
}

// An empty child is no error here: the null goes back to the walk, and the next FieldOf throws,
// naming the field that could not be reached.
RecordPtr StepInto(const RecordPtr& record, const Field& field) {
  DataValue value = field.Get(*record);
  if (value.IsEmpty()) return nullptr;
  if (const RecordPtr* child = value.Get<RecordPtr>()) return *child;
  throw DataError("\"" + field.Name() + "\" is a " + field.TypeName() + ", not a record");
}

std::string WithPath(const std::string& path, const std::exception& e) {
  return "DataPlayer path \"" + path + "\": " + e.what();
}

}  // namespace

const RecordPtr& DataBaseModel::Root(const std::string& path) const {
  if (!root_) throw DataError("DataPlayer path \"" + path + "\": the player document has not been created");
  return root_;
}

// Each round takes one name off the front. For "inventory/potion" the first round steps into the
// inventory record, and the second finds no names left and reads potion from it.
void DataBaseModel::ReadDataByPath(std::deque<std::string>& paths, const RecordPtr& dataIn, DataValue& outData) const {
  RecordPtr current = dataIn;
  while (!paths.empty()) {
    std::string name = std::move(paths.front());
    paths.pop_front();
    const Field& field = FieldOf(current, name);
    if (paths.empty()) {
      outData = field.Get(*current);
      return;
    }
    current = StepInto(current, field);
  }
  throw DataError("an empty path");
}

DataValue DataBaseModel::ReadValue(const std::string& path) const {
  auto paths = SplitPath(path);
  DataValue out;
  try {
    ReadDataByPath(paths, Root(path), out);
  } catch (const DataError& e) {
    // Without a root the error comes from Root, whose message already has the path, so it is
    // passed on unwrapped.
    if (!root_) throw;
    throw DataError(WithPath(path, e));
  }
  return out;
}

void DataBaseModel::UpdateDataByPath(std::deque<std::string>& paths, const RecordPtr& data, DataValue dataNew,
                                     std::vector<DataValue>& lsDataChange, const engine::Callback& callBack) {
  RecordPtr current = data;
  while (!paths.empty()) {
    std::string name = std::move(paths.front());
    paths.pop_front();
    const Field& field = FieldOf(current, name);
    if (!paths.empty()) {
      current = StepInto(current, field);
      // A null child is listed too, but the next round then throws before anything is set, and
      // UpdateData never announces the list.
      lsDataChange.emplace_back(current);
      continue;
    }
    if (!field.Accepts(dataNew))
      throw DataError("\"" + name + "\" is a " + field.TypeName() + " and cannot take " + dataNew.TypeName());
    // Listed before it is assigned, so the list ends up with one entry per path component, which
    // UpdateData relies on to pair values with prefixes.
    lsDataChange.push_back(std::move(dataNew));
    field.Set(*current, lsDataChange.back());
    // The callback already sees the new value, but runs before the announcements and the save.
    engine::Call(callBack);
    return;
  }
  throw DataError("an empty path");
}

void DataBaseModel::UpdateData(const std::string& path, DataValue dataNew, engine::Callback callBack) {
  // The walk consumes its deque, so a second copy is kept to build the prefixes from.
  const auto components = SplitPath(path);
  auto paths = components;
  std::vector<DataValue> lsDataChange;
  lsDataChange.reserve(components.size());
  try {
    UpdateDataByPath(paths, Root(path), std::move(dataNew), lsDataChange, callBack);
  } catch (const DataError& e) {
    if (!root_) throw;
    throw DataError(WithPath(path, e));
  }

  std::string prefix;
  // For "inventory/potion" this announces "inventory" with the inventory record, then
  // "inventory/potion" with the new number.
  for (std::size_t k = 0; k < components.size(); ++k) {
    if (k) prefix += '/';
    prefix += components[k];
    DataTrigger::TriggerEventData(lsDataChange[k], prefix);
  }
  // Saved after the announcements, so a change that a listener makes while they run goes into the
  // same write.
  SaveData();
}

std::string DataBaseModel::DocumentText() const {
  if (!playerData) return {};
  return ToJson(*playerData);
}

bool DataBaseModel::SaveData() {
  // Before CreateData there is nothing to save, and writing an empty document
  // over the stored one would lose the player's progress.
  if (!playerData) return false;
  // The document in memory may be a default standing beside a stored game that was not read;
  // writing it would replace that game.
  if (storedIsUnsafe_) return false;
  try {
    engine::PlayerPrefs::SetString(DataPath::DataKey, ToJson(*playerData));
    return true;
  } catch (const engine::StorageError& e) {
    engine::ReportSaveFailure("DataPlayer: the player document was not saved", e);
    return false;
  }
}

void DataBaseModel::RefuseSavesThisRun(const std::string& why) {
  // Later calls return here, so the throwing writer is registered once and carries the first
  // reason.
  if (storedIsUnsafe_) return;
  storedIsUnsafe_ = true;
  engine::Engine::Instance().app().savedGameUnused = true;
  // The world's chunks are saved with the preferences: refused with them, so
  // no save of this run reaches the stored game without its document.
  if (engine::Engine::Instance().HasStorage())
    engine::PlayerPrefs::Store().AddCompanionWriter(
        [why](engine::Storage&) { throw engine::StorageError("DataPlayer: " + why + "; this run saves nothing"); });
}

// Copies the stored row to a free key and leaves the original in place; the default document that
// CreateData saves next is what replaces it. That save must not happen if the copy fails, hence
// the refusal in the catch.
void DataBaseModel::KeepUnreadable(const std::string& problem) {
  auto& prefs = engine::PlayerPrefs::Store();
  std::string key = kUnreadableKey;
  try {
    // Copies kept earlier are not overwritten: with the plain key and ".2" taken, the loop stops
    // at "DataPlayer.unreadable.3".
    for (int n = 2; prefs.HasKey(key); ++n) key = kUnreadableKey + "." + std::to_string(n);
    prefs.CopyRow(DataPath::DataKey, key);
  } catch (const engine::StorageError& e) {
    RefuseSavesThisRun("the stored player document can neither be read nor kept aside");
    engine::Debug::LogError("DataPlayer: the stored player document cannot be read (" + problem +
                            ") and cannot be kept aside (" + e.what() +
                            "); it stays as it is and this run saves nothing over it");
    return;
  }
  engine::Debug::LogError("DataPlayer: the stored player document cannot be read (" + problem + "); kept as \"" + key +
                          "\", starting from the default document");
}

namespace {

// Beyond this a coordinate is no cell of any world the game makes (floats
// stop telling cells apart at 2^24), and turning it into a cell would overflow.
constexpr float kMaxCoordinate = 1 << 24;

// The negated <= also catches NaN, for which every ordered comparison is false. A y of 20000000 in
// entry 2 of posBuilder is reported at "playerBuilder/posBuilder/2/y", while exactly 16777216
// still passes.
std::string FarCoordinate(const char* path, std::size_t index, const glm::vec3& v) {
  for (int axis = 0; axis < 3; ++axis)
    if (!(std::fabs(v[axis]) <= kMaxCoordinate))
      return std::string("at \"") + path + "/" + std::to_string(index) + "/" + "xyz"[axis] +
             "\": " + std::to_string(v[axis]) + " is beyond any cell of the world";
  return {};
}

// What the game could never have written into a document that parses; empty when nothing.
std::string ImpossibleContent(const PlayerData& doc) {
  if (doc.inventory) {
    const struct {
      const char* path;
      int value;
    } counts[] = {{"inventory/potion", doc.inventory->potion},
                  {"inventory/experience", doc.inventory->experience},
                  {"inventory/level", doc.inventory->level}};
    for (const auto& c : counts)
      if (c.value < 0) return std::string("at \"") + c.path + "\": " + std::to_string(c.value) + " is negative";
  }
  if (const auto& b = doc.playerBuilder) {
    // The remainder alone is not enough: -90 and 360 both divide evenly by 90 and are caught by
    // the range tests, 45 by the remainder.
    if (b->rotationModel % 90 != 0 || b->rotationModel < 0 || b->rotationModel > 270)
      return "at \"playerBuilder/rotationModel\": " + std::to_string(b->rotationModel) + " is not 0, 90, 180 or 270";
    const struct {
      const char* path;
      const Vec3List& points;
    } lists[] = {{"playerBuilder/posBuilder", b->posBuilder}, {"playerBuilder/posComplete", b->posComplete}};
    for (const auto& l : lists)
      for (std::size_t i = 0; i < l.points.size(); ++i)
        if (std::string far = FarCoordinate(l.path, i, l.points[i]); !far.empty()) return far;
    for (std::size_t i = 0; i < b->modelBuilders.size(); ++i) {
      const ModelBuilder& m = *b->modelBuilders[i];
      // The two axis values are packed into a vector to share the check, so a bad xAxis is
      // reported as x and a bad zAxis as z; the 0 between them passes.
      for (const glm::vec3& v : {m.modelPreviewPos, m.centerPos, glm::vec3(m.xAxis, 0, m.zAxis)})
        if (std::string far = FarCoordinate("playerBuilder/modelBuilders", i, v); !far.empty()) return far;
    }
  }
  return {};
}

}  // namespace

// The checks run from cheap to costly: kind, size, parse, content. The members are set only after
// all of them pass, so a false result leaves the document in memory untouched. A StorageError from
// reading the row is not caught here, which lets CreateData try again.
bool DataBaseModel::LoadData() {
  auto& prefs = engine::PlayerPrefs::Store();
  const std::string kind = prefs.KindOf(DataPath::DataKey);
  // No row is stored, so there is nothing to keep aside and no error to log.
  if (kind.empty()) return false;
  if (kind != "text") {
    KeepUnreadable("the row is of " + kind + ", not text");
    return false;
  }
  const std::string text = prefs.GetString(DataPath::DataKey);
  if (text.size() > kMaxDocumentBytes) {
    KeepUnreadable("it is " + std::to_string(text.size()) + " bytes, more than the " +
                   std::to_string(kMaxDocumentBytes) + " a document can grow to");
    return false;
  }
  auto loaded = std::make_shared<PlayerData>();
  try {
    ReadRecordJson(nlohmann::json::parse(text), *loaded);
    if (const std::string problem = ImpossibleContent(*loaded); !problem.empty()) {
      KeepUnreadable(problem);
      return false;
    }
  } catch (const nlohmann::json::exception& e) {
    KeepUnreadable(e.what());
    return false;
  } catch (const JsonShapeError& e) {
    KeepUnreadable(e.what());
    return false;
  }
  // Both members must change together: saving uses playerData, path walks use root_.
  playerData = std::move(loaded);
  root_ = playerData;
  return true;
}

std::shared_ptr<AppInfor> DataBaseModel::CreateAppInfor() const { return MakeDefaultAppInfor(); }

// Builds new records on each call, so two default documents share none of the records made here.
// Fields not set here keep the values their records are constructed with.
std::shared_ptr<PlayerData> DataBaseModel::MakeDefaultDocument() const {
  auto doc = std::make_shared<PlayerData>();
  doc->info = std::make_shared<PlayerInfo>();
  doc->info->sound = true;
  doc->info->daynight = true;
  doc->info->notification = true;
  doc->info->sensitivity = 1.0;
  doc->info->removeads = false;

  doc->inventory = std::make_shared<PlayerInventory>();
  doc->inventory->level = 1;

  doc->playerBuilder = std::make_shared<PlayerBuilder>();
  doc->playerBuilder->modelInFormation = std::make_shared<ModelInformation>();
  doc->playerBuilder->modelInFormation->name = "not_have";

  doc->appinfor = CreateAppInfor();
  return doc;
}

void DataBaseModel::CreateData(engine::Callback callBack) {
  bool loaded = false;
  // A read the disk failed once mostly works the next time.
  constexpr int kReadAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    try {
      loaded = LoadData();
      break;
    } catch (const engine::StorageError& e) {
      // At most three reads are made, and fewer when the error says the store has already retried
      // by itself.
      if (attempt < kReadAttempts && !engine::AlreadyRetried(e)) continue;
      // Must come before the default document is saved below: it makes that SaveData return
      // without writing.
      RefuseSavesThisRun("the saved game cannot be read");
      engine::Debug::LogError(std::string("DataPlayer: the saved game cannot be read (") + e.what() +
                              "); this run starts from the default document and saves nothing over it");
      engine::ShowSaveFailureNotice(
          "The saved game cannot be read (the disk reports an error). This run saves nothing; the saved game is "
          "left as it is for the next start.");
      break;
    }
  }
  if (loaded) {
    engine::Call(callBack);
    return;
  }
  // Reached with no stored row, with an unreadable one, or after failed reads. In the first two
  // cases the save puts the default under the main key, unless keeping the old row aside failed.
  playerData = MakeDefaultDocument();
  root_ = playerData;
  SaveData();
  engine::Call(callBack);
}

std::vector<std::string> DataBaseModel::RestoreAbsentRecords() {
  std::vector<std::string> restored;
  if (!playerData) return restored;
  const auto defaults = MakeDefaultDocument();
  // Fills a field only when it is null, so a record that was loaded is never replaced.
  auto restore = [&](auto& field, const auto& value, const char* path) {
    if (field) return;
    field = value;
    restored.emplace_back(path);
  };
  restore(playerData->info, defaults->info, "info");
  restore(playerData->inventory, defaults->inventory, "inventory");
  restore(playerData->playerBuilder, defaults->playerBuilder, "playerBuilder");
  // Has to follow the playerBuilder line, which guarantees the pointer followed here. A
  // playerBuilder that was just restored brings its own modelInFormation, so only the outer path
  // is listed then.
  restore(playerData->playerBuilder->modelInFormation, defaults->playerBuilder->modelInFormation,
          "playerBuilder/modelInFormation");
  if (!restored.empty()) {
    std::string names;
    for (const auto& path : restored) names += (names.empty() ? "\"" : ", \"") + path + "\"";
    engine::Debug::LogError("DataPlayer: the stored player document has no " + names +
                            "; the new player's values are used there");
  }
  return restored;
}

void DataBaseModel::Update() {
  engine::Engine& engine = engine::Engine::Instance();
  if (storedIsUnsafe_ || !engine.HasStorage()) return;
  engine::KeyValueStore& prefs = engine.prefs();
  // With nothing left to write, the next failure starts again from the short delay.
  if (!prefs.HasUnsaved()) {
    retryDelay_ = kSaveRetrySeconds;
    return;
  }
  // While a transaction is open the retry waits for a later frame, and the delay stays as it is.
  if (prefs.storage().InTransaction()) return;
  // Unscaled time keeps the retries going at the same pace when the game's time is slowed or
  // paused.
  const float now = engine::Time::unscaledTime();
  if (now < nextRetry_) return;
  try {
    prefs.Flush();
    retryDelay_ = kSaveRetrySeconds;
  } catch (const engine::StorageError& e) {
    engine::ReportSaveFailure("DataPlayer: the player document was not saved", e);
    // A store that keeps failing is tried less and less often (a try can
    // wait seconds on locks), up to twice a minute.
    nextRetry_ = now + retryDelay_;
    // Failed tries in a row are followed by waits of 1, 2, 4, 8, 16 and then 30 seconds.
    retryDelay_ = std::min(retryDelay_ * 2, kMaxSaveRetrySeconds);
  }
}

// Catches edits made through live records that no UpdateData has stored yet.
void DataBaseModel::OnApplicationQuit() { SaveData(); }

}  // namespace tombeck
