#include "game/data/record.h"

#include <nlohmann/json.hpp>

#include "game/data/data_error.h"
#include "game/data/json_text.h"

namespace tombeck {

Field::Field(std::string name) : name_(std::move(name)) {
  key_ = ",";
  json_text::AppendString(key_, name_);
  key_ += ':';
}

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

std::string ReferenceJson(const Record& record) {
  std::string out;
  WriteRecordJson(out, record);
  return out;
}

void WriteRecordJson(json_text::Writer& out, const Record& record) {
  out.Char('{');
  std::size_t skip = 1;  // no comma before the first member
  for (const auto& field : record.Fields()) {
    out.Literal(field->JsonKey().substr(skip));
    skip = 0;
    field->WriteJson(record, out);
  }
  out.Char('}');
}

std::string ToJson(const Record& record) {
  // The document is written into a buffer that stays from save to save: a
  // fresh one of the document's size costs more in page faults and clearing
  // than the writing itself. It holds the largest document written so far.
  // A nested call (none today) gets a writer of its own.
  static thread_local json_text::Writer scratch;
  static thread_local bool busy = false;
  if (busy) {
    json_text::Writer out;
    WriteRecordJson(out, record);
    return out.Take();
  }
  struct Busy {
    Busy() { busy = true; }
    ~Busy() { busy = false; }
  } in_use;
  scratch.Clear();
  WriteRecordJson(scratch, record);
  return std::string(scratch.text());
}

void ReadRecordJson(const nlohmann::json& object, Record& record) {
  if (!object.is_object()) throw JsonShapeError("", std::string("expected an object, found ") + object.type_name());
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
