#include "game/data/record.h"

#include <nlohmann/json.hpp>

#include "game/data/data_error.h"
#include "game/data/json_text.h"

namespace tombeck {

const Field* FieldTable::Find(std::string_view name) const {
  for (const auto& field : fields_)
    if (field->Name() == name) return field.get();
  return nullptr;
}

void WriteRecordJson(std::string& out, const Record& record) {
  out += '{';
  bool first = true;
  for (const auto& field : record.Fields()) {
    if (!first) out += ',';
    first = false;
    json_text::AppendString(out, field->Name());
    out += ':';
    field->WriteJson(record, out);
  }
  out += '}';
}

std::string ToJson(const Record& record) {
  std::string out;
  WriteRecordJson(out, record);
  return out;
}

void ReadRecordJson(const nlohmann::json& object, Record& record) {
  if (!object.is_object())
    throw JsonShapeError("", std::string("expected an object, found ") + object.type_name());
  for (const auto& field : record.Fields()) {
    auto it = object.find(field->Name());
    if (it == object.end()) continue;
    try {
      field->ReadJson(record, *it);
    } catch (const JsonShapeError& e) {
      throw e.Within(field->Name());
    }
  }
}

}  // namespace tombeck
