// The remote configuration body. A body that reads gives a record whose
// stored form reads back to the same record, and the version test answers
// for any text (it decides whether the stored record is replaced).
#include <string>

#include "fuzz_targets.h"
#include "game/data/app_infor.h"
#include "game/services/remote_config_reader.h"

namespace fuzz {

int FuzzRemoteConfig(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::shared_ptr<tombeck::AppInfor> record;
  try {
    record = tombeck::ReadRemoteAppInfor(body);
  } catch (const tombeck::RemoteConfigError&) {
    return 0;
  }
  Check(record != nullptr, "a body that reads gives no record");
  const std::string stored = tombeck::ToJson(*record);
  Check(stored == tombeck::ReferenceJson(*record), "the writer and the reference writer disagree on the strings");
  std::shared_ptr<tombeck::AppInfor> again;
  try {
    again = tombeck::ReadRemoteAppInfor(stored);
  } catch (const tombeck::RemoteConfigError& e) {
    Fail(std::string("the stored record does not read back: ") + e.what());
  }
  Check(tombeck::ToJson(*again) == stored, "the record changes when stored and read again");
  const auto defaults = tombeck::MakeDefaultAppInfor();
  const bool newer = tombeck::IsNewerAppInfor(*record, *defaults);
  Check(!(newer && tombeck::IsNewerAppInfor(*defaults, *record)), "each record is newer than the other");
  Check(!tombeck::IsNewerAppInfor(*record, *record), "a record is newer than itself");
  return 0;
}

}  // namespace fuzz
