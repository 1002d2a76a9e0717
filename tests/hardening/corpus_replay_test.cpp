// Every file of the fuzz corpus, seeds and the regressions fuzzing found,
// through the same entry functions libFuzzer drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"

namespace fuzz {
// It must live in the namespace of Target, where GoogleTest finds it through argument-dependent
// lookup. Failure messages then show the target's name instead of the raw bytes of the struct.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

// Stream buffer iterators skip no whitespace, and binary mode leaves line ends alone, so the
// parser gets the exact bytes. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Findings whose fix belongs to another folder (fuzz/corpus/awaiting_fix.txt):
// each must still fail with the text given there.
struct AwaitingFix {
  std::string target, file, failure;
};

// A line reads "target/file | failure | rest". From "json/a.bin | parse error | note", slash is 4,
// bar1 is 10 and bar2 is 24, which gives "json", "a.bin" and "parse error". A missing list file
// yields no entries.
std::vector<AwaitingFix> ReadAwaiting() {
  std::vector<AwaitingFix> out;
  std::ifstream in(fs::path(TOMBECK_FUZZ_CORPUS_DIR) / "awaiting_fix.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto bar1 = line.find(" | ");
    const auto bar2 = line.find(" | ", bar1 + 3);
    const auto slash = line.find('/');
    // A line without a slash is caught by the last test, because npos is greater than any bar1
    // found.
    if (bar1 == std::string::npos || bar2 == std::string::npos || slash > bar1) {
      ADD_FAILURE() << "awaiting_fix.txt: cannot read the line: " << line;
      continue;
    }
    out.push_back(
        {line.substr(0, slash), line.substr(slash + 1, bar1 - slash - 1), line.substr(bar1 + 3, bar2 - bar1 - 3)});
  }
  return out;
}

class CorpusReplay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusReplay, EveryFileReadsOrIsRefusedWithTheParsersOwnError) {
  const fuzz::Target target = GetParam();
  const fs::path dir = fs::path(TOMBECK_FUZZ_CORPUS_DIR) / target.name;
  // Stops the test here, since the directory iterator below would throw on a missing folder.
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory order is unspecified; sorting makes failures appear in the same order on each run.
  std::sort(files.begin(), files.end());
  const auto awaiting_list = ReadAwaiting();
  auto awaiting_of = [&](const std::string& name) -> const AwaitingFix* {
    for (const auto& a : awaiting_list)
      if (a.target == target.name && a.file == name) return &a;
    return nullptr;
  };
  EXPECT_GE(files.size(), 3u) << "the " << target.name << " corpus lost its seeds";
  for (const auto& file : files) {
    const auto bytes = ReadBytes(file);
    const std::string name = file.filename().string();
    const AwaitingFix* awaiting = awaiting_of(name);
    // Returning normally is success, whether the input was read or refused inside the entry
    // function. An escaping exception passes only for a listed file whose text contains the listed
    // failure, so a listed file that starts failing differently is reported as well.
    try {
      target.entry(bytes.data(), bytes.size());
      if (awaiting) ADD_FAILURE() << name << " is fixed: remove its line from awaiting_fix.txt";
    } catch (const std::exception& e) {
      if (!awaiting || std::string_view(e.what()).find(awaiting->failure) == std::string_view::npos)
        ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

std::string TargetName(const ::testing::TestParamInfo<fuzz::Target>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(fuzz::kTargets), TargetName);

}  // namespace
