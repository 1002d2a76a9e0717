// The libFuzzer entry of one target; CMake builds this file once per target
// with TOMBECK_FUZZ_ENTRY naming its entry function and TOMBECK_FUZZ_NAME its
// corpus folder.
//
// A failure already on record in fuzz/corpus/awaiting_fix.txt does not stop
// the run (libFuzzer would find it again and again instead of looking any
// further); the input is dropped instead. Every other failure escapes, and
// libFuzzer reports it as a crash.
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

const std::vector<std::string>& KnownFailures() {
  static const std::vector<std::string> known = [] {
    std::vector<std::string> out;
    const std::string prefix = std::string(TOMBECK_FUZZ_NAME) + "/";
    std::ifstream in(std::string(TOMBECK_FUZZ_CORPUS_DIR) + "/awaiting_fix.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) != 0) continue;
      const auto a = line.find(" | ");
      const auto b = line.find(" | ", a + 3);
      if (a != std::string::npos && b != std::string::npos) out.push_back(line.substr(a + 3, b - a - 3));
    }
    return out;
  }();
  return known;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    return fuzz::TOMBECK_FUZZ_ENTRY(data, size);
  } catch (const std::exception& e) {
    for (const std::string& known : KnownFailures())
      if (std::string(e.what()).find(known) != std::string::npos) return -1;
    throw;
  }
}
