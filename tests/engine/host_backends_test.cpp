// The engine reaches the host only through the back-ends it was given.
#include "engine/host_backends.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/analytics/outbox.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/platform_bridge/platform_bridge.h"
#include "engine/player_prefs.h"
#include "engine/storage/memory_storage.h"
#include "support/temp_dir.h"

namespace {

// Satisfies the client interface without a network. The tests only set and read options, so a null
// request is never used.
class NoTransport : public engine::net::HttpClient {
 public:
  void Poll() override {}
  std::optional<engine::net::UrlParts> SplitUrl(const std::string&) const override { return std::nullopt; }

 protected:
  std::shared_ptr<engine::net::HttpRequest> CreateRequest(std::string, engine::net::RequestOptions) override {
    return nullptr;
  }
};

// Records what the engine asked of it.
struct RecordingBackends : engine::HostBackends {
  std::vector<std::string> asked;
  std::unique_ptr<engine::Storage> OpenStorage(const std::string& dataDir) override {
    asked.push_back("store " + dataDir);
    return std::make_unique<engine::MemoryStorage>();
  }
  engine::GameStorage OpenStorageForGame(const std::string& dataDir, double) override {
    asked.push_back("game store " + dataDir);
    return {std::make_unique<engine::MemoryStorage>(), {}};
  }
  // Leaves no entry in the list, so the expected sequences below say nothing about the outbox.
  std::unique_ptr<engine::analytics::Outbox> OpenOutbox(engine::Storage&) override {
    return std::make_unique<engine::analytics::MemoryOutbox>();
  }
  std::unique_ptr<engine::net::HttpClient> CreateHttpClient() override {
    asked.push_back("http");
    return std::make_unique<NoTransport>();
  }
  // The null result is deliberate input for the test: the request for an activity must be
  // remembered even when there is none.
  std::shared_ptr<engine::platform_bridge::Activity> CreateActivity() override {
    asked.push_back("activity");
    return nullptr;
  }
};

TEST(HostBackends, EachEngineOpensItsStoreAndMakesItsOwnClientThroughTheSetItWasGiven) {
  testsupport::TempDir dir;
  // One shared set serves every engine in this test, so its list gathers the requests of both runs
  // in order.
  auto backends = std::make_shared<RecordingBackends>();
  engine::EngineOptions options = engine::EngineOptions::With(dir.str());
  options.backends = backends;
  for (int run = 0; run < 2; ++run) {
    engine::Engine engine(options);
    engine::PlayerPrefs::SetInt("k", 1);
    engine.OpenStoreForGame();
    engine::net::RequestOptions quick;
    quick.connectTimeoutMs = 1;
    // "http" comes after "game store" in the expected list, so the client is made when first
    // needed, not when the engine starts. The later uses in the same run add no second entry.
    engine::net::HttpClient::Default().SetDefaultOptions(quick);
    EXPECT_EQ(&engine::net::HttpClient::Default(), &engine.http());
    // Called twice, yet each run expects one "activity": the engine asks once and keeps the
    // answer, even a null one.
    engine::platform_bridge::CurrentActivity();
    engine::platform_bridge::CurrentActivity();
  }
  EXPECT_EQ(backends->asked,
            (std::vector<std::string>{"store " + dir.str(), "game store " + dir.str(), "http", "activity",
                                      "store " + dir.str(), "game store " + dir.str(), "http", "activity"}));
  // Both earlier engines set a connect timeout of 1 ms on their clients. Comparing with a
  // default-constructed RequestOptions shows that none of it carries over through the shared
  // options or back-ends.
  engine::Engine fresh(options);
  EXPECT_EQ(fresh.http().defaultOptions().connectTimeoutMs, engine::net::RequestOptions{}.connectTimeoutMs)
      << "a new engine's client starts clean";
}

TEST(HostBackends, AnEngineGivenNoneRunsButOpensNoStore) {
  testsupport::TempDir dir;
  engine::Engine engine(engine::EngineOptions::With(dir.str()));
  EXPECT_EQ(engine::platform_bridge::CurrentActivity(), nullptr);
  try {
    engine.OpenStore(dir.str());
    // Without this, a call that throws nothing would skip the catch block and the test would pass.
    FAIL() << "no error";
  } catch (const engine::StorageError& e) {
    // The message has to name the option the caller left out, so the text is checked as well as
    // the type.
    EXPECT_NE(std::string(e.what()).find("EngineOptions::backends"), std::string::npos) << e.what();
  }
}

}  // namespace
