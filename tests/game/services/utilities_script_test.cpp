#include "game/services/utilities_script.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/application.h"
#include "engine/engine.h"
#include "platform/desktop/desktop_activity.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace bridge = engine::platform_bridge;
using tombeck::UtilitiesScript;

constexpr const char* kOwnPackage = "com.voxel.pemmora.varov";

// An activity whose bridge calls fail, as a broken platform bridge would.
struct BrokenActivity : bridge::Activity, bridge::PackageManager {
  bridge::PackageManager& GetPackageManager() override { return *this; }
  void StartActivity(const bridge::Intent&) override { throw bridge::BridgeError("activity is gone"); }
  std::vector<bridge::PackageInfo> GetInstalledPackages(int) const override {
    throw bridge::BridgeError("package manager is gone");
  }
  std::optional<bridge::Intent> GetLaunchIntentForPackage(const std::string& p) const override {
    return bridge::Intent{p, "/x"};
  }
};

class UtilitiesScriptTest : public testsupport::EngineTest {
 protected:
  UtilitiesScriptTest() {
    bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    marker = dir.path() / "started";
    WriteProgram("tombeck-helper", "#!/bin/sh\necho started > '" + marker.string() + "'\n", 0755);
    WriteProgram("not-executable", "#!/bin/sh\n", 0644);
    bridge::SetCurrentActivity(std::make_shared<bridge::DesktopActivity>(
        bridge::DesktopBridgeOptions{bin.string() + ":" + (dir.path() / "missing").string(), kOwnPackage}));
  }
  ~UtilitiesScriptTest() override { bridge::SetCurrentActivity(nullptr); }

  void WriteProgram(const std::string& name, const std::string& text, mode_t mode) {
    std::ofstream(bin / name) << text;
    ::chmod((bin / name).c_str(), mode);
  }

  testsupport::TempDir dir;
  std::filesystem::path bin, marker;
};

TEST_F(UtilitiesScriptTest, InstalledMeansExactlyThisName) {
  struct Case {
    const char* package;
    bool installed;
  };
  const Case cases[] = {
      {kOwnPackage, true},           {"com.voxel.pemmora.Varov", false},
      {"tombeck-helper", true},      {"Tombeck-Helper", false},
      {"tombeck-help", false},       {"not-executable", false},
      {"bin/tombeck-helper", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UtilitiesScript::Is_Installed_Application(c.package), c.installed) << c.package;
}

TEST_F(UtilitiesScriptTest, OpenStartsAnInstalledProgramOrFallsBackToTheStore) {
  UtilitiesScript::Open_Other_Application("tombeck-helper");
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(std::filesystem::exists(marker)) << "the program ran";
  EXPECT_TRUE(engine::Application::OpenedUrls().empty());

  UtilitiesScript::Open_Other_Application("com.example.other");
  UtilitiesScript::Open_Other_Application("../bin/tombeck-helper");
  ASSERT_EQ(engine::Application::OpenedUrls().size(), 2u);
  EXPECT_EQ(engine::Application::OpenedUrls()[0], "market://details?id=com.example.other");
  EXPECT_EQ(engine::Application::OpenedUrls()[1], "market://details?id=../bin/tombeck-helper");

  UtilitiesScript::Review_Application("com.example.other");
  EXPECT_EQ(engine::Application::OpenedUrls().size(), 2u);
}

TEST_F(UtilitiesScriptTest, BridgeFailuresFallBackWhenOpeningAndPropagateWhenAsking) {
  bridge::SetCurrentActivity(std::make_shared<BrokenActivity>());
  UtilitiesScript::Open_Other_Application(kOwnPackage);
  ASSERT_EQ(engine::Application::OpenedUrls().size(), 1u);
  EXPECT_EQ(engine::Application::OpenedUrls()[0], std::string("market://details?id=") + kOwnPackage);
  EXPECT_THROW(UtilitiesScript::Is_Installed_Application(kOwnPackage), bridge::BridgeError);
}

}  // namespace
