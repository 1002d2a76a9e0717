#pragma once
// Reading a downloaded configuration document and deciding whether it
// replaces the stored record. Kept apart from the download so that a parser
// test (or a fuzzer) can feed it any text.
#include <memory>
#include <stdexcept>
#include <string>

#include "game/data/app_infor.h"

namespace tombeck {

class RemoteConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The body as a new record: members matched by name, missing members left
// absent (empty), extra members ignored. RemoteConfigError when the body is
// not a JSON object whose known members are strings (or null).
std::shared_ptr<AppInfor> ReadRemoteAppInfor(const std::string& body);

// The downloaded record is newer: both version_code texts parse as 32-bit
// integers (trimmed) and the downloaded one is strictly greater.
bool IsNewerAppInfor(const AppInfor& downloaded, const AppInfor& stored);

}  // namespace tombeck
