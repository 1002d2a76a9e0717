#include "engine/debug_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Debug;
using engine::LogLevel;

// A browser's console takes the warnings and errors only; the log keeps every line.
TEST(DebugLogTest, EchoesFromTheLeastLevelAskedAndKeepsEveryLine) {
  // [least level echoed, what reaches stderr]
  const std::pair<LogLevel, std::string> cases[] = {
      {LogLevel::Info, "[info] tap 1\n[warning] slow\n[error] lost\n"},
      {LogLevel::Warning, "[warning] slow\n[error] lost\n"},
      {LogLevel::Error, "[error] lost\n"},
  };
  for (const auto& [least, echoed] : cases) {
    Debug::Clear();
    Debug::SetEcho(true, least);
    testing::internal::CaptureStderr();
    Debug::Log("tap 1");
    Debug::LogWarning("slow");
    Debug::LogError("lost");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), echoed);
    EXPECT_EQ(Debug::Lines().size(), 3u);
    EXPECT_TRUE(Debug::Contains("tap 1"));
  }
  Debug::SetEcho(false);
  testing::internal::CaptureStderr();
  Debug::LogError("quiet");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Debug::Clear();
}

}  // namespace
