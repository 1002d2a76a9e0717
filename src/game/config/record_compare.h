#pragma once
// Key comparers of the configuration tables: sorting at import and the binary
// search of a lookup both go through one RecordCompare<T>. The key fields are
// named, and found in T's field table whatever their visibility.
#include <any>
#include <memory>
#include <stdexcept>
#include <string>

#include "game/data/data_error.h"
#include "game/data/record.h"

namespace tombeck {

template <class T>
class RecordCompare {
 public:
  virtual ~RecordCompare() = default;
  // Negative, zero or positive as x sorts before, with or after y.
  virtual int Compare(const T& x, const T& y) const { return OnRecordCompare(x, y); }
  // A probe record carrying `key` in its key field(s).
  virtual std::shared_ptr<T> MakeKeySearch(const std::any& key) const = 0;
  virtual int OnRecordCompare(const T& x, const T& y) const = 0;
};

namespace compare_detail {
// A key field that does not exist is a programming mistake in a table class.
template <class T>
const Field* KeyField(const std::string& name) {
  const Field* field = T::Table().Find(name);
  if (!field) throw std::invalid_argument(T::Table().RecordName() + " has no key field \"" + name + "\"");
  return field;
}

inline void SetKey(const Field& field, Record& probe, const std::any& key) {
  if (!field.SetFromAny(probe, key))
    throw InvalidConversionError("a lookup key for \"" + field.Name() + "\" must be a " + field.TypeName());
}
}  // namespace compare_detail

template <class T>
class ConfigCompareKey : public RecordCompare<T> {
 public:
  explicit ConfigCompareKey(const std::string& fieldname) : fieldInfo(compare_detail::KeyField<T>(fieldname)) {}

  std::shared_ptr<T> MakeKeySearch(const std::any& key) const override {
    auto probe = std::make_shared<T>();
    compare_detail::SetKey(*fieldInfo, *probe, key);
    return probe;
  }

  int OnRecordCompare(const T& x, const T& y) const override {
    const bool x_empty = fieldInfo->IsEmpty(x);
    const bool y_empty = fieldInfo->IsEmpty(y);
    if (x_empty && y_empty) return 0;
    if (x_empty) return -1;
    if (y_empty) return 1;
    return fieldInfo->Compare(x, y);
  }

  const Field* fieldInfo;
};

// The key of a two-field lookup.
template <class K1, class K2>
struct MakeConpare2keyObject {
  K1 key_1{};
  K2 key_2{};
};

template <class T, class K1, class K2>
class ConfigCompare2Key : public RecordCompare<T> {
 public:
  ConfigCompare2Key(const std::string& fieldName_1, const std::string& fieldName_2)
      : fieldInfo_1(compare_detail::KeyField<T>(fieldName_1)), fieldInfo_2(compare_detail::KeyField<T>(fieldName_2)) {}

  std::shared_ptr<T> MakeKeySearch(const std::any& key) const override {
    const auto* pair = std::any_cast<MakeConpare2keyObject<K1, K2>>(&key);
    if (!pair) throw InvalidConversionError("a two-field lookup needs a MakeConpare2keyObject key");
    auto probe = std::make_shared<T>();
    compare_detail::SetKey(*fieldInfo_1, *probe, std::any(pair->key_1));
    compare_detail::SetKey(*fieldInfo_2, *probe, std::any(pair->key_2));
    return probe;
  }

  int OnRecordCompare(const T& x, const T& y) const override {
    if (int c = CompareField(*fieldInfo_1, x, y)) return c;
    return CompareField(*fieldInfo_2, x, y);
  }

  const Field* fieldInfo_1;
  const Field* fieldInfo_2;

 private:
  static int CompareField(const Field& field, const T& x, const T& y) {
    if (field.IsEmpty(x) || field.IsEmpty(y))
      throw InvalidConversionError("an empty value in key field \"" + field.Name() + "\"");
    return field.Compare(x, y);
  }
};

}  // namespace tombeck
