/*
 * Turns a broken promise into a thrown FuzzFailure carrying its message.
 */
#include "fuzz_targets.h"

namespace fuzz {

void Fail(const std::string& what) { throw FuzzFailure(what); }

}  // namespace fuzz
