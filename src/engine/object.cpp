/*
 * Numbers objects from 1 in construction order; each constructor takes the next number.
 */
#include "engine/object.h"

namespace engine {
namespace {
std::uint64_t next_id = 1;
}
Object::Object() : id_(next_id++) {}
}  // namespace engine
