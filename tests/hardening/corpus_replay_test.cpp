// Every file of the fuzz corpus, seeds and the regressions fuzzing found,
// through the same entry functions libFuzzer drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Findings whose fix belongs to a folder outside this one's owner: each must
// still fail with the text given. When the owner fixes it, this test fails
// with "fixed", and the entry goes.
struct AwaitingFix {
  std::string_view target, file, failure;
};
constexpr AwaitingFix kAwaitingFix[] = {
    // csv_import.cpp catches nlohmann's parse_error only; a number too large
    // for a double is its out_of_range, so the error names no table, line or column.
    {"csv", "crash-number-overflow.csv", "number overflow parsing"},
};

const AwaitingFix* Awaiting(std::string_view target, std::string_view file) {
  for (const auto& a : kAwaitingFix)
    if (a.target == target && a.file == file) return &a;
  return nullptr;
}

class CorpusReplay : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(CorpusReplay, EveryFileReadsOrIsRefusedWithTheParsersOwnError) {
  const fuzz::Target target = GetParam();
  const fs::path dir = fs::path(TOMBECK_FUZZ_CORPUS_DIR) / target.name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  EXPECT_GE(files.size(), 3u) << "the " << target.name << " corpus lost its seeds";
  for (const auto& file : files) {
    const auto bytes = ReadBytes(file);
    const std::string name = file.filename().string();
    const AwaitingFix* awaiting = Awaiting(target.name, name);
    try {
      target.entry(bytes.data(), bytes.size());
      if (awaiting) ADD_FAILURE() << name << " is fixed: remove it from kAwaitingFix";
    } catch (const std::exception& e) {
      if (!awaiting || std::string_view(e.what()).find(awaiting->failure) == std::string_view::npos)
        ADD_FAILURE() << name << ": " << e.what();
    }
  }
}

std::string TargetName(const ::testing::TestParamInfo<fuzz::Target>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(fuzz::kTargets), TargetName);

}  // namespace
