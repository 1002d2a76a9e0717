/*
 * Turns a downloaded body into a configuration record and ranks two records by version. Broken
 * JSON and a wrong shape both surface as RemoteConfigError, so a caller needs only one catch.
 */
#include "game/services/remote_config_reader.h"

#include <nlohmann/json.hpp>

#include "game/data/data_error.h"
#include "game/services/config_text.h"

namespace tombeck {

std::shared_ptr<AppInfor> ReadRemoteAppInfor(const std::string& body) {
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    throw RemoteConfigError(std::string("the body is not JSON: ") + e.what());
  }
  auto record = std::make_shared<AppInfor>();
  try {
    ReadRecordJson(document, *record);
  } catch (const JsonShapeError& e) {
    throw RemoteConfigError(std::string("the body is not a configuration record: ") + e.what());
  }
  return record;
}

bool IsNewerAppInfor(const AppInfor& downloaded, const AppInfor& stored) {
  const auto remote = config_text::ParseInt32(downloaded.version_code);
  if (!remote) return false;
  const auto local = config_text::ParseInt32(stored.version_code);
  // An unreadable version on either side counts as not newer, so a stored record with an empty
  // version_code is not replaced.
  if (!local) return false;
  // Compared as numbers, "10" beats "9", which a text comparison would get wrong; equal versions
  // keep the stored record.
  return *remote > *local;
}

}  // namespace tombeck
