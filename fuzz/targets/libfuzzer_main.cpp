// The libFuzzer entry of one target; CMake builds this file once per target
// with TOMBECK_FUZZ_ENTRY naming its entry function.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::TOMBECK_FUZZ_ENTRY(data, size);
}
