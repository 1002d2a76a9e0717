#pragma once
// DataBaseModel: the player document in memory and in the key-value store.
//
// The root (PlayerData) is empty until CreateData has run; every read or update
// before that fails. Nodes are addressed by slash paths of field names
// ("inventory/potion"). UpdateData is the one way to change the document: it
// sets the node, announces every prefix of the path (shortest first) through
// DataTrigger and saves the whole document as compact JSON under "DataPlayer".
//
// Reads hand out live records: a change made through one is in the document
// at once, announced by nobody, and stored with the next save.
//
// A store the disk cannot read (an I/O error that stays after a few tries) is
// no damage: the run starts from the default document in memory, tells the
// player, and never saves over the stored one.
//
// A stored text that cannot be read is never overwritten unseen: CreateData
// moves it to "DataPlayer.unreadable" (or the first free "DataPlayer.unreadable.N"),
// logs one error line and starts from the default document. Unreadable is
// also a text the game could not have written: larger than kMaxDocumentBytes,
// with negative gold, experience or level, with a list entry that is not a
// record of the list's type, or a row whose kind mark is not text. The row is
// copied as stored (kind mark and bytes), never through a typed read. When
// even that copy fails, the run goes on with the default document in memory
// and never saves over the stored one.
#include <concepts>
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/callback.h"
#include "engine/component.h"
#include "game/data/data_error.h"
#include "game/data/data_value.h"
#include "game/data/player_records.h"

namespace tombeck {

namespace data_detail {
[[noreturn]] void ThrowWrongType(const std::string& path, const std::string& wanted, const DataValue& found);

template <class T>
struct ReadAs {
  using Result = T;
  static T From(const DataValue& v, const std::string& path, const std::string& wanted) {
    if (const T* p = v.Get<T>()) return *p;
    ThrowWrongType(path, wanted, v);
  }
};
template <class T>
requires std::derived_from<T, Record>
struct ReadAs<T> {
  using Result = std::shared_ptr<T>;
  static Result From(const DataValue& v, const std::string& path, const std::string& wanted) {
    if (v.IsEmpty()) return nullptr;
    if (auto r = v.AsRecord<T>()) return r;
    ThrowWrongType(path, wanted, v);
  }
};
template <class T>
std::string WantedName() {
  if constexpr (std::derived_from<T, Record>)
    return T::Table().RecordName();
  else if constexpr (std::same_as<T, bool>)
    return "bool";
  else if constexpr (std::same_as<T, int>)
    return "int";
  else if constexpr (std::same_as<T, float>)
    return "float";
  else if constexpr (std::same_as<T, double>)
    return "double";
  else if constexpr (std::same_as<T, std::string>)
    return "string";
  else
    return "the requested type";
}
}  // namespace data_detail

class DataBaseModel : public engine::Component {
 public:
  static inline const std::string kUnreadableKey = "DataPlayer.unreadable";
  // Above this a stored text is damage, kept aside unparsed: the largest
  // document the game writes (a house of 64^3 cells, thousands of houses
  // placed) is about 10 MiB, and parsing 30 MiB costs a phone seconds and
  // hundreds of megabytes at every start.
  static constexpr std::size_t kMaxDocumentBytes = 16u << 20;

  // Loads the stored document or creates (and saves) the default one, then
  // calls back, exactly once either way.
  void CreateData(engine::Callback callBack);
  // true when a stored document was read into the root.
  bool LoadData();
  // A stored document may lack whole records the game cannot run without:
  // the settings, the inventory, the build state or its house record. Each
  // one missing gets the new player's record (in memory; the next save stores
  // it) and one error line names them all. Returns their paths. Keys missing
  // inside a present record keep their zero values, as LoadData reads them.
  std::vector<std::string> RestoreAbsentRecords();
  // Writes the whole document under "DataPlayer"; nothing while there is none.
  // True when the document is in the store. A failed write is reported to the
  // store's failure log and leaves the document in memory: the game goes on,
  // and the next save (every update saves) writes it whole.
  bool SaveData();

  // The node at `path`: records come back by reference (possibly empty),
  // flags and numbers by value (an empty value or another type fails).
  template <class T>
  typename data_detail::ReadAs<T>::Result ReadData(const std::string& path) const {
    return data_detail::ReadAs<T>::From(ReadValue(path), path, data_detail::WantedName<T>());
  }
  DataValue ReadValue(const std::string& path) const;

  // Sets the node, calls `callBack`, announces the prefixes, saves. A path
  // that names no field, an empty record on the way or a value of another
  // type fails before anything changes: no callback, no announcement, no save.
  void UpdateData(const std::string& path, DataValue dataNew, engine::Callback callBack = {});

  // The resolution step of ReadData; `paths` is consumed.
  void ReadDataByPath(std::deque<std::string>& paths, const RecordPtr& dataIn, DataValue& outData) const;
  // The resolution and assignment step of UpdateData; `paths` is consumed and
  // `lsDataChange` receives the node reached at each depth, `dataNew` last.
  void UpdateDataByPath(std::deque<std::string>& paths, const RecordPtr& data, DataValue dataNew,
                        std::vector<DataValue>& lsDataChange, const engine::Callback& callBack);

  std::shared_ptr<AppInfor> CreateAppInfor() const;

  bool HasDocument() const { return playerData != nullptr; }
  // The text SaveData would store.
  std::string DocumentText() const;

 protected:
  // While a save has failed, the store's unsaved values (the document among
  // them) and the world's due chunks are written again, first after
  // kSaveRetrySeconds, then less often, until it works: a disk that was full
  // saves again once it has room.
  void Update() override;
  void OnApplicationQuit() override;

 private:
  std::shared_ptr<PlayerData> MakeDefaultDocument() const;
  const RecordPtr& Root(const std::string& path) const;
  void KeepUnreadable(const std::string& problem);

  std::shared_ptr<PlayerData> playerData;
  // The stored document could not be kept aside: this run must not replace it.
  // Nothing of this run is saved (not even the world's chunks).
  void RefuseSavesThisRun(const std::string& why);
  bool storedIsUnsafe_ = false;
  static constexpr float kSaveRetrySeconds = 1.0f;
  static constexpr float kMaxSaveRetrySeconds = 30.0f;
  float nextRetry_ = 0;
  float retryDelay_ = kSaveRetrySeconds;
  RecordPtr root_;  // playerData, as a plain record for the path walk
};

}  // namespace tombeck
