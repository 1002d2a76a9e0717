#pragma once
// Records of the player document and of the configuration tables.
//
// Every record type declares its fields once, in order, in one field table
// (name and member pointer). That table is the only description of the record:
// it drives the compact JSON writer and reader, path resolution by field name,
// the CSV import and the comparison of records by a named key field.
//
//   class PlayerInventory : public RecordOf<PlayerInventory> {
//    public:
//     int potion = 0;
//     static const FieldTable& Table();   // {"potion", &PlayerInventory::potion}, ...
//   };
//
// Records are shared objects (std::shared_ptr): whoever reads a record gets the
// live one, and a record that the document replaced stays valid for its holders.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/data/data_value.h"
#include "game/data/json_text.h"

namespace tombeck {

class FieldTable;

class Record {
 public:
  virtual ~Record() = default;
  virtual const FieldTable& Fields() const = 0;

 protected:
  Record() = default;
  Record(const Record&) = default;
  Record& operator=(const Record&) = default;
};

// One named field of a record type. All operations take records of the type
// the field belongs to (the table guarantees it).
class Field {
 public:
  explicit Field(std::string name);
  virtual ~Field() = default;

  const std::string& Name() const { return name_; }
  // The member's key as the document writes it, with the comma that leads
  // every member but the first: ,"name":
  std::string_view JsonKey() const { return key_; }
  virtual std::string TypeName() const = 0;
  // Text fields are quoted when a CSV cell fills them.
  virtual bool IsText() const = 0;

  virtual DataValue Get(const Record& record) const = 0;
  virtual bool Accepts(const DataValue& value) const = 0;
  // Sets the field when `value` has its type; returns false and changes nothing otherwise.
  virtual bool Set(Record& record, const DataValue& value) const = 0;
  // The same, for a lookup key of any C++ type (exact type match).
  virtual bool SetFromAny(Record& record, const std::any& key) const = 0;

  virtual void WriteJson(const Record& record, json_text::Writer& out) const = 0;
  // The same text through the reference writer (json_text::Append*).
  virtual void WriteJson(const Record& record, std::string& out) const = 0;
  // Throws JsonShapeError when the JSON value cannot fill the field; null and
  // absent leave the field as it is.
  virtual void ReadJson(Record& record, const nlohmann::json& value) const = 0;

  // Empty: an absent record. Only record fields can be empty.
  virtual bool IsEmpty(const Record& record) const = 0;
  // Natural ascending order; InvalidConversionError for values that have none.
  virtual int Compare(const Record& a, const Record& b) const = 0;

 private:
  std::string name_;
  std::string key_;
};

class FieldTable {
 public:
  FieldTable(std::string record_name, std::vector<std::shared_ptr<const Field>> fields)
      : record_name_(std::move(record_name)), fields_(std::move(fields)) {}

  const std::string& RecordName() const { return record_name_; }
  std::size_t size() const { return fields_.size(); }
  const Field& operator[](std::size_t i) const { return *fields_[i]; }
  // Exact, case-sensitive name match; nullptr when the record has no such field.
  const Field* Find(std::string_view name) const;

  auto begin() const { return fields_.begin(); }
  auto end() const { return fields_.end(); }

 private:
  std::string record_name_;
  std::vector<std::shared_ptr<const Field>> fields_;
};

// CRTP base: a record whose table is T::Table().
template <class T>
class RecordOf : public Record {
 public:
  const FieldTable& Fields() const override { return T::Table(); }
};

// The compact JSON object of a record, fields in table order.
void WriteRecordJson(json_text::Writer& out, const Record& record);
std::string ToJson(const Record& record);
// The same text from the reference writer, the one the game used first: what
// the tests and the fuzzer hold ToJson to, byte for byte, and what bench/
// measures it against. Not for the game's saves.
void WriteRecordJson(std::string& out, const Record& record);
std::string ReferenceJson(const Record& record);
// Fills `record` from a JSON object: keys are matched to field names, unknown
// keys are ignored, absent keys leave their fields as they are.
void ReadRecordJson(const nlohmann::json& object, Record& record);

}  // namespace tombeck
