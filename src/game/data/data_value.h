#pragma once
// DataValue: one value of the player document as it travels through paths,
// updates and change notifications: empty, a flag, a number, a string, a
// 3-vector, a record (shared, never copied), or a list of 3-vectors or records.
//
// The alternatives are exact: an int is not a float and a float is not a
// double, which is how the store tells "a value of the wrong type" apart.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace tombeck {

class Record;
using RecordPtr = std::shared_ptr<Record>;
using Vec3List = std::vector<glm::vec3>;
using RecordList = std::vector<RecordPtr>;

class DataValue {
 public:
  using Storage =
      std::variant<std::monostate, bool, int, float, double, std::string, glm::vec3, RecordPtr, Vec3List, RecordList>;

  DataValue() = default;
  DataValue(std::nullptr_t) {}
  DataValue(bool v) : value_(v) {}
  DataValue(int v) : value_(v) {}
  DataValue(float v) : value_(v) {}
  DataValue(double v) : value_(v) {}
  DataValue(std::string v) : value_(std::move(v)) {}
  DataValue(const char* v) : value_(std::string(v)) {}
  DataValue(glm::vec3 v) : value_(v) {}
  DataValue(Vec3List v) : value_(std::move(v)) {}

  // A record, by reference. An empty pointer is the empty value.
  template <class R>
  requires std::is_base_of_v<Record, R> DataValue(std::shared_ptr<R> record) {
    if (record) value_ = RecordPtr(std::move(record));
  }
  template <class R>
  requires std::is_base_of_v<Record, R> DataValue(const std::vector<std::shared_ptr<R>>& list) {
    value_ = RecordList(list.begin(), list.end());
  }

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }

  template <class T>
  const T* Get() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  bool Is() const {
    return std::holds_alternative<T>(value_);
  }

  // The record held, cast to R; empty when the value is empty or another kind.
  template <class R>
  std::shared_ptr<R> AsRecord() const {
    if (const RecordPtr* p = Get<RecordPtr>()) return std::dynamic_pointer_cast<R>(*p);
    return nullptr;
  }

  // What the value holds, for error messages ("int", "PlayerInfo", ...).
  std::string TypeName() const;

  const Storage& storage() const { return value_; }

 private:
  Storage value_;
};

}  // namespace tombeck
