/*
 * Carries values between record members, DataValue and JSON through one set of static functions
 * per member type. MemberField locates the member inside a Record and hands it to the FieldCodec
 * for its type, so a virtual call on a Field ends in code chosen at compile time. Codecs for lists
 * build on the codec of their element, and nested records go back through WriteRecordJson and
 * ReadRecordJson. Set asks Accepts before it calls FromValue, which dereferences without a test of
 * its own. A wrong JSON shape throws JsonShapeError, and the vector and list codecs rethrow it
 * through Within with the axis or index.
 */
#pragma once
// How each kind of field value is converted, written, read and compared. A
// field table entry is a name plus a member pointer; MakeField picks the codec
// from the member's type, so records never spell out per-field code.
#include <any>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/compat/compat.h"
#include "game/data/data_error.h"
#include "game/data/json_text.h"
#include "game/data/record.h"

namespace tombeck {

namespace codec_detail {

inline std::string JsonKind(const nlohmann::json& j) { return j.type_name(); }

// The Read functions rely on this not returning: the line after a failed type check goes on to use
// the value as that type.
[[noreturn]] inline void Expected(const char* what, const nlohmann::json& j) {
  throw JsonShapeError("", std::string("expected ") + what + ", found " + JsonKind(j));
}

// Compare functions of types without an order end here, so asking to sort by such a field throws
// instead of giving an arbitrary result.
[[noreturn]] inline void NoOrder(const std::string& type) {
  throw InvalidConversionError("values of type " + type + " have no natural order");
}

// Reduces a three-way comparison to -1, 0 or 1, so callers get a plain int whichever ordering type
// M yields.
template <class M>
int Order(const M& a, const M& b) {
  auto c = engine::compat::ThreeWay(a, b);
  // Only a partial ordering can be unordered, as floating-point comparison is when either side is
  // NaN. Without the throw, NaN would fall through both tests below and count as equal to
  // everything, which breaks sorting.
  if constexpr (std::is_same_v<decltype(c), std::partial_ordering>) {
    if (c == std::partial_ordering::unordered) throw InvalidConversionError("NaN has no natural order");
  }
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Takes the present value and returns it for null, so a caller can assign the result
// unconditionally. Shared by float fields and the axes of a vector.
inline float ReadReal(const nlohmann::json& j, float current) {
  if (j.is_null()) return current;
  if (!j.is_number()) Expected("a number", j);
  // Read as a double so the range is tested before narrowing: 1e39 is a finite double but has no
  // finite float. The negated comparison also refuses NaN.
  const double v = j.get<double>();
  // From 2^128 - 2^103 on, a double rounds to an infinite float, which would
  // be saved as null and read back as 0: refused like an int out of range.
  if (!(std::fabs(v) < 0x1.ffffffp+127)) throw JsonShapeError("", "number " + j.dump() + " is out of range");
  return static_cast<float>(v);
}

}  // namespace codec_detail

// Declared without a body, so a member type that has no specialization below stops the build
// instead of being handled wrongly at run time.
template <class M>
struct FieldCodec;

// Flags, numbers and strings: exact DataValue alternatives with a natural order.
template <class M>
struct ScalarCodec {
  static DataValue ToValue(const M& v) { return DataValue(v); }
  // The held type must be exactly M: an int value is not accepted for a double field, and nothing
  // is converted.
  static bool Accepts(const DataValue& v) { return v.Is<M>(); }
  // Requires that Accepts returned true for v; Get yields a pointer and it is dereferenced
  // untested.
  static void FromValue(const DataValue& v, M& out) { out = *v.Get<M>(); }
  // Zero, false and the empty string count as values here, not as absent.
  static bool IsEmpty(const M&) { return false; }
  static int Compare(const M& a, const M& b) { return codec_detail::Order(a, b); }
};

template <>
struct FieldCodec<bool> : ScalarCodec<bool> {
  static std::string Name() { return "bool"; }
  static void Write(json_text::Writer& out, bool v) { out.Bool(v); }
  static void Write(std::string& out, bool v) { json_text::AppendBool(out, v); }
  // Null leaves the target as it was, so a freshly made record keeps its default. Numbers are not
  // taken as flags: 1 is refused.
  static void Read(const nlohmann::json& j, bool& out) {
    if (j.is_null()) return;
    if (!j.is_boolean()) codec_detail::Expected("true or false", j);
    out = j.get<bool>();
  }
};

template <>
struct FieldCodec<int> : ScalarCodec<int> {
  static std::string Name() { return "int"; }
  static void Write(json_text::Writer& out, int v) { out.Int(v); }
  static void Write(std::string& out, int v) { json_text::AppendInt(out, v); }
  static void Read(const nlohmann::json& j, int& out) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    if (j.is_null()) return;
    // Tested before the signed case because is_number_integer is also true for unsigned values.
    // Read as int64, 18446744073709551615 would wrap to -1 and pass the range check.
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      // 2147483647 passes and 2147483648 is refused; the comparison is done in 64 bits, before the
      // cast could cut anything off.
      if (v > static_cast<std::uint64_t>(kMax)) throw JsonShapeError("", "number " + j.dump() + " is out of range");
      out = static_cast<int>(v);
    } else if (j.is_number_integer()) {
      auto v = j.get<std::int64_t>();
      if (v < kMin || v > kMax) throw JsonShapeError("", "number " + j.dump() + " is out of range");
      out = static_cast<int>(v);
    } else if (j.is_number_float()) {
      double v = j.get<double>();
      // Accepts a float that holds a whole number: 3.0 becomes 3, while 3.5 differs from its floor
      // of 3 and is refused. The range must be tested before the cast, since converting an
      // out-of-range double to int is undefined.
      if (v != std::floor(v) || v < kMin || v > kMax)
        throw JsonShapeError("", "expected a whole number, found " + j.dump());
      out = static_cast<int>(v);
    } else {
      codec_detail::Expected("a whole number", j);
    }
  }
};

template <>
struct FieldCodec<float> : ScalarCodec<float> {
  static std::string Name() { return "float"; }
  static void Write(json_text::Writer& out, float v) { out.Float(v); }
  static void Write(std::string& out, float v) { json_text::AppendFloat(out, v); }
  static void Read(const nlohmann::json& j, float& out) { out = codec_detail::ReadReal(j, out); }
};

template <>
struct FieldCodec<double> : ScalarCodec<double> {
  static std::string Name() { return "double"; }
  static void Write(json_text::Writer& out, double v) { out.Double(v); }
  static void Write(std::string& out, double v) { json_text::AppendDouble(out, v); }
  // Integers are accepted too, since is_number covers them: 2 reads as 2.0. No narrowing takes
  // place, so the float range check is not needed here.
  static void Read(const nlohmann::json& j, double& out) {
    if (j.is_null()) return;
    if (!j.is_number()) codec_detail::Expected("a number", j);
    out = j.get<double>();
  }
};

template <>
struct FieldCodec<std::string> : ScalarCodec<std::string> {
  static std::string Name() { return "string"; }
  static void Write(json_text::Writer& out, const std::string& v) { out.String(v); }
  static void Write(std::string& out, const std::string& v) { json_text::AppendString(out, v); }
  static void Read(const nlohmann::json& j, std::string& out) {
    if (j.is_null()) return;
    if (!j.is_string()) codec_detail::Expected("a string", j);
    out = j.get<std::string>();
  }
};

// A 3-vector is the object {"x":…,"y":…,"z":…}, keys in that order.
template <>
struct FieldCodec<glm::vec3> {
  static std::string Name() { return "Vector3"; }
  static DataValue ToValue(const glm::vec3& v) { return DataValue(v); }
  static bool Accepts(const DataValue& v) { return v.Is<glm::vec3>(); }
  static void FromValue(const DataValue& v, glm::vec3& out) { out = *v.Get<glm::vec3>(); }
  static bool IsEmpty(const glm::vec3&) { return false; }
  [[noreturn]] static int Compare(const glm::vec3&, const glm::vec3&) { codec_detail::NoOrder(Name()); }

  // The most characters one vector takes.
  static constexpr std::size_t kMaxChars = 18 + 3 * json_text::kMaxNumberChars;

  // Writes the vector at `at` (room: kMaxChars) and returns the end.
  static char* Put(char* at, const glm::vec3& v) {
    // The braces, keys, commas and colons take 16 characters, which fits the 18 that kMaxChars
    // sets aside beside the three numbers.
    at = json_text::PutLiteral(at, "{\"x\":");
    at = json_text::PutFloat(at, v.x);
    at = json_text::PutLiteral(at, ",\"y\":");
    at = json_text::PutFloat(at, v.y);
    at = json_text::PutLiteral(at, ",\"z\":");
    at = json_text::PutFloat(at, v.z);
    *at++ = '}';
    return at;
  }
  // Room is asked for once, for the longest vector, and Advance then keeps just the part Put
  // filled.
  static void Write(json_text::Writer& out, const glm::vec3& v) { out.Advance(Put(out.Room(kMaxChars), v)); }
  static void Write(std::string& out, const glm::vec3& v) {
    out += "{\"x\":";
    json_text::AppendFloat(out, v.x);
    out += ",\"y\":";
    json_text::AppendFloat(out, v.y);
    out += ",\"z\":";
    json_text::AppendFloat(out, v.z);
    out += '}';
  }
  static void Read(const nlohmann::json& j, glm::vec3& out) {
    if (j.is_null()) return;
    if (!j.is_object()) codec_detail::Expected("an object with x, y and z", j);
    static constexpr const char* kAxes[] = {"x", "y", "z"};
    // Each axis present is written over the current one and a missing axis keeps its value:
    // {"y":2} read into (1, 1, 1) gives (1, 2, 1).
    for (int axis = 0; axis < 3; ++axis) {
      auto it = j.find(kAxes[axis]);
      if (it == j.end()) continue;
      try {
        out[axis] = codec_detail::ReadReal(*it, out[axis]);
      } catch (const JsonShapeError& e) {
        // Adds the axis name to the error as it passes upward; an enclosing list then adds the
        // index of the point.
        throw e.Within(kAxes[axis]);
      }
    }
  }
};

template <>
struct FieldCodec<Vec3List> {
  static std::string Name() { return "list of Vector3"; }
  static DataValue ToValue(const Vec3List& v) { return DataValue(v); }
  static bool Accepts(const DataValue& v) { return v.Is<Vec3List>(); }
  static void FromValue(const DataValue& v, Vec3List& out) { out = *v.Get<Vec3List>(); }
  static bool IsEmpty(const Vec3List&) { return false; }
  // Points have no order, so neither has a list of them; the length is not used as a substitute.
  [[noreturn]] static int Compare(const Vec3List&, const Vec3List&) { codec_detail::NoOrder(Name()); }

  static void Write(json_text::Writer& out, const Vec3List& list) {
    using Vector = FieldCodec<glm::vec3>;
    // One room for the brackets and every point: a single check for the list.
    char* at = out.Room(2 + list.size() * (Vector::kMaxChars + 1));
    *at++ = '[';
    // Put moves a raw pointer and does not check room, so the loop relies on the size requested
    // above: two points reserve 2 + 2 * 121 = 244 characters. Nothing may call Room on this writer
    // until Advance, or the pointer could dangle.
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) *at++ = ',';
      at = Vector::Put(at, list[i]);
    }
    *at++ = ']';
    // The writer's size does not include the new text until this call.
    out.Advance(at);
  }
  static void Write(std::string& out, const Vec3List& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      FieldCodec<glm::vec3>::Write(out, list[i]);
    }
    out += ']';
  }
  static void Read(const nlohmann::json& j, Vec3List& out) {
    if (j.is_null()) return;
    if (!j.is_array()) codec_detail::Expected("a list", j);
    // Starts with zero vectors, so a null entry or a missing axis reads as 0: [{"x":1},null] gives
    // (1, 0, 0) and (0, 0, 0).
    Vec3List list(j.size(), glm::vec3(0));
    for (std::size_t i = 0; i < list.size(); ++i) {
      try {
        FieldCodec<glm::vec3>::Read(j[i], list[i]);
      } catch (const JsonShapeError& e) {
        throw e.Within(std::to_string(i));
      }
    }
    // The finished list replaces the old one in a single step; a throw on any entry leaves the
    // field's earlier list untouched.
    out = std::move(list);
  }
};

// A nested record, by reference; an absent one is null.
template <class R>
requires std::derived_from<R, Record>
struct FieldCodec<std::shared_ptr<R>> {
  using Ptr = std::shared_ptr<R>;
  static std::string Name() { return R::Table().RecordName(); }
  static DataValue ToValue(const Ptr& v) { return DataValue(v); }
  // An empty value is accepted and stands for no record. Otherwise the held record must really be
  // an R; a record of another class is refused.
  static bool Accepts(const DataValue& v) { return v.IsEmpty() || (v.Is<RecordPtr>() && v.AsRecord<R>() != nullptr); }
  static void FromValue(const DataValue& v, Ptr& out) { out = v.AsRecord<R>(); }
  // The one codec here that can report empty; the others return false for whatever they hold.
  static bool IsEmpty(const Ptr& v) { return v == nullptr; }
  [[noreturn]] static int Compare(const Ptr&, const Ptr&) { codec_detail::NoOrder(Name()); }

  static void Write(json_text::Writer& out, const Ptr& v) {
    if (v)
      WriteRecordJson(out, *v);
    else
      out.Literal("null");
  }
  static void Write(std::string& out, const Ptr& v) {
    if (v)
      WriteRecordJson(out, *v);
    else
      out += "null";
  }
  // Null clears the pointer, unlike the other codecs, where null keeps the current value.
  static void Read(const nlohmann::json& j, Ptr& out) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_object()) codec_detail::Expected("an object", j);
    // Reads into a new record and not into the one out points to. Keys missing from the JSON
    // therefore take R's defaults, other holders of the old record see no change, and a throw
    // leaves the pointer as it was.
    auto record = std::make_shared<R>();
    ReadRecordJson(j, *record);
    out = std::move(record);
  }
};

template <class R>
requires std::derived_from<R, Record>
struct FieldCodec<std::vector<std::shared_ptr<R>>> {
  using List = std::vector<std::shared_ptr<R>>;
  using Element = FieldCodec<std::shared_ptr<R>>;
  static std::string Name() { return "list of " + R::Table().RecordName(); }
  static DataValue ToValue(const List& v) { return DataValue(v); }
  // Checks each entry's real class, since a RecordList can mix classes. A null entry fails the
  // cast, so a list that contains one is refused; an empty list passes.
  static bool Accepts(const DataValue& v) {
    const RecordList* list = v.Get<RecordList>();
    if (!list) return false;
    for (const RecordPtr& r : *list)
      if (!std::dynamic_pointer_cast<R>(r)) return false;
    return true;
  }
  static void FromValue(const DataValue& v, List& out) {
    const RecordList& list = *v.Get<RecordList>();
    List typed;
    typed.reserve(list.size());
    // The static cast is enough because Accepts has already checked the classes. The new list
    // shares ownership of the same records and does not copy them.
    for (const RecordPtr& r : list) typed.push_back(std::static_pointer_cast<R>(r));
    out = std::move(typed);
  }
  static bool IsEmpty(const List&) { return false; }
  [[noreturn]] static int Compare(const List&, const List&) { codec_detail::NoOrder(Name()); }

  static void Write(json_text::Writer& out, const List& list) {
    out.Char('[');
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out.Char(',');
      Element::Write(out, list[i]);
    }
    out.Char(']');
  }
  static void Write(std::string& out, const List& list) {
    out += '[';
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      Element::Write(out, list[i]);
    }
    out += ']';
  }
  // A null list keeps the current entries, but a null inside the list is an error: Element::Read
  // alone would turn it into a null pointer.
  static void Read(const nlohmann::json& j, List& out) {
    if (j.is_null()) return;
    if (!j.is_array()) codec_detail::Expected("a list", j);
    List list(j.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      try {
        // The game never writes an empty entry, and every reader of a list
        // takes its entries as records.
        if (!j[i].is_object()) codec_detail::Expected("an object", j[i]);
        Element::Read(j[i], list[i]);
      } catch (const JsonShapeError& e) {
        throw e.Within(std::to_string(i));
      }
    }
    out = std::move(list);
  }
};

// Binds one member of T to the Field interface. It stores just the name and the member pointer, so
// a single const instance serves all records of the class.
template <class T, class M>
class MemberField final : public Field {
  using Codec = FieldCodec<M>;

 public:
  MemberField(std::string name, M T::*member) : Field(std::move(name)), member_(member) {}

  std::string TypeName() const override { return Codec::Name(); }
  bool IsText() const override { return std::is_same_v<M, std::string>; }

  DataValue Get(const Record& r) const override { return Codec::ToValue(Of(r)); }
  bool Accepts(const DataValue& v) const override { return Codec::Accepts(v); }
  // Returns false and leaves the record unchanged when the value has the wrong type, instead of
  // throwing.
  bool Set(Record& r, const DataValue& v) const override {
    if (!Codec::Accepts(v)) return false;
    Codec::FromValue(v, Of(r));
    return true;
  }
  // The pointer form of any_cast gives null on a mismatch. The type must match exactly: an int
  // does not set a double field, and a const char* does not set a string.
  bool SetFromAny(Record& r, const std::any& key) const override {
    const M* value = std::any_cast<M>(&key);
    if (!value) return false;
    Of(r) = *value;
    return true;
  }

  void WriteJson(const Record& r, json_text::Writer& out) const override { Codec::Write(out, Of(r)); }
  void WriteJson(const Record& r, std::string& out) const override { Codec::Write(out, Of(r)); }
  void ReadJson(Record& r, const nlohmann::json& value) const override { Codec::Read(value, Of(r)); }

  bool IsEmpty(const Record& r) const override { return Codec::IsEmpty(Of(r)); }
  int Compare(const Record& a, const Record& b) const override { return Codec::Compare(Of(a), Of(b)); }

 private:
  // The cast is unchecked, so the record passed in must be a T. Calling a field with a record of
  // another class is undefined behavior.
  const M& Of(const Record& r) const { return static_cast<const T&>(r).*member_; }
  M& Of(Record& r) const { return static_cast<T&>(r).*member_; }

  M T::*member_;
};

// Both T and M are deduced from the member pointer, so an entry names no types: &PlayerInfo::sound
// yields a MemberField<PlayerInfo, bool>.
template <class T, class M>
std::shared_ptr<const Field> MakeField(std::string name, M T::*member) {
  return std::make_shared<MemberField<T, M>>(std::move(name), member);
}

}  // namespace tombeck
