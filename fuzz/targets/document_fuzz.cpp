// The stored player document: read as DataBaseModel::LoadData reads it, then
// written, read again and written again. A document that reads must write a
// text that reads back to the same document, or a save and a restart would
// change (or lose) the player's progress. The text must also be the reference
// writer's, byte for byte: the game's writer takes shortcuts it must not show.
#include <nlohmann/json.hpp>

#include "fuzz_targets.h"
#include "game/data/data_error.h"
#include "game/data/player_records.h"

namespace fuzz {
namespace {

bool Read(const std::string& text, tombeck::PlayerData& into) {
  try {
    tombeck::ReadRecordJson(nlohmann::json::parse(text), into);
    return true;
  } catch (const nlohmann::json::exception&) {
    return false;
  } catch (const tombeck::JsonShapeError&) {
    return false;
  }
}

}  // namespace

int FuzzDocument(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tombeck::PlayerData first;
  if (!Read(text, first)) return 0;
  const std::string written = tombeck::ToJson(first);
  Check(written == tombeck::ReferenceJson(first), "the writer and the reference writer disagree");
  tombeck::PlayerData second;
  Check(Read(written, second), "the written document does not read back");
  Check(tombeck::ToJson(second) == written, "the document changes between two saves");
  return 0;
}

}  // namespace fuzz
