#pragma once
// The fuzz entry functions, one per parser of outside or stored data. Each
// takes any bytes, feeds them to the parser the game uses, and checks what a
// successful parse promises (a written form that reads back the same, keys
// that are found again, values within their ranges). The parser's own errors
// are the expected answer to bad input and end the run quietly; anything else
// escapes: a FuzzFailure for a broken promise, or whatever the parser threw.
//
// libFuzzer drives them through libfuzzer_main.cpp (an escaping exception
// aborts, which it reports as a crash); the hardening tests replay every file
// of fuzz/corpus/<target>/ through them in the normal build.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fuzz {

class FuzzFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

int FuzzDocument(const std::uint8_t* data, std::size_t size);
int FuzzCsv(const std::uint8_t* data, std::size_t size);
int FuzzModel(const std::uint8_t* data, std::size_t size);
int FuzzRemoteConfig(const std::uint8_t* data, std::size_t size);
int FuzzChunk(const std::uint8_t* data, std::size_t size);
int FuzzChunkPacking(const std::uint8_t* data, std::size_t size);
int FuzzScript(const std::uint8_t* data, std::size_t size);

// The targets by name (the corpus folder of each).
struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};
inline constexpr Target kTargets[] = {
    {"document", FuzzDocument},          {"csv", FuzzCsv},     {"model", FuzzModel},
    {"remote_config", FuzzRemoteConfig}, {"chunk", FuzzChunk}, {"script", FuzzScript},
    {"chunk_packing", FuzzChunkPacking},
};

}  // namespace fuzz
