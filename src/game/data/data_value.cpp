/*
 * Turns the alternative a DataValue holds into a readable name by visiting the variant with one
 * overload per type.
 */
#include "game/data/data_value.h"

#include "game/data/record.h"

namespace tombeck {

std::string DataValue::TypeName() const {
  struct Namer {
    std::string operator()(std::monostate) const { return "empty"; }
    std::string operator()(bool) const { return "bool"; }
    std::string operator()(int) const { return "int"; }
    std::string operator()(float) const { return "float"; }
    std::string operator()(double) const { return "double"; }
    std::string operator()(const std::string&) const { return "string"; }
    std::string operator()(const glm::vec3&) const { return "Vector3"; }
    // Dereferencing is sound because the constructor turns a null record pointer into the empty
    // value, which takes the monostate overload.
    std::string operator()(const RecordPtr& r) const { return r->Fields().RecordName(); }
    std::string operator()(const Vec3List&) const { return "list of Vector3"; }
    std::string operator()(const RecordList&) const { return "list of records"; }
  };
  return std::visit(Namer{}, value_);
}

}  // namespace tombeck
