// Every file of the fuzz corpus, seeds and the regressions fuzzing found,
// through the same entry functions libFuzzer drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    try {
      target.entry(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      ADD_FAILURE() << file.filename().string() << ": " << e.what();
    }
  }
}

std::string TargetName(const ::testing::TestParamInfo<fuzz::Target>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(fuzz::kTargets), TargetName);

}  // namespace
