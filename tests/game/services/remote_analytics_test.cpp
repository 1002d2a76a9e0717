// The analytics member of the downloaded remote configuration: read apart
// from AppInfor, it points the delivery at a capture server.
#include "game/services/remote_analytics.h"

#include <gtest/gtest.h>

#include "engine/analytics/analytics_delivery.h"
#include "engine/net/http_client.h"
#include "engine/net/test_http_server.h"
#include "game/services/remote_controller.h"
#include "game/services/services_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::analytics::AnalyticsDelivery;
using engine::analytics::CaptureEndpoint;
using tombeck::AppInfor;
using tombeck::RemoteController;

constexpr const char* kConfigPath = "/Adc/tombeck_android.json";

class RemoteAnalyticsTest : public servicestest::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    ASSERT_EQ(RemoteController::SetEndpoint(server.Base()), "");
    ASSERT_EQ(AnalyticsDelivery::SetConfiguredEndpoint({"https://built-in.example.org", "phc_built_in"}), "");
    delivery = engine->CreateGameObject("Delivery")->AddComponent<AnalyticsDelivery>();
  }
  bool Fetch(const std::string& body) {
    server.Serve(kConfigPath, 200, body);
    auto* controller = engine->CreateGameObject("RemoteController")->AddComponent<RemoteController>();
    bool done = false;
    controller->Initilize([&] { done = true; });
    return RunUntil([&] { return done; });
  }

  test_http::TestHttpServer server;
  AnalyticsDelivery* delivery = nullptr;
};

TEST_F(RemoteAnalyticsTest, TheMemberPointsTheDeliveryElsewhereAndTheRecordKeepsItsFields) {
  SetStored(&AppInfor::version_code, "1");
  ASSERT_TRUE(Fetch(R"({"version_code":"2","admob_show_inter":"1",)"
                    R"("analytics":{"host":"http://127.0.0.1:9","key":"phc_remote"}})"));
  EXPECT_EQ(delivery->endpoint(), (CaptureEndpoint{"http://127.0.0.1:9", "phc_remote"}));
  EXPECT_EQ(api->GetAppInfo()->version_code, "2") << "the record is replaced as ever";
  const auto stored = nlohmann::json::parse(StoredText());
  EXPECT_FALSE(stored.contains("analytics"));
  EXPECT_EQ(stored.size(), 19u);
  EXPECT_EQ(engine::PlayerPrefs::GetString(AnalyticsDelivery::kRemoteEndpointKey),
            R"({"host":"http://127.0.0.1:9","key":"phc_remote"})")
      << "kept for the next start";

  // A document without the member gives the game's own endpoint back, newer or not.
  ASSERT_TRUE(Fetch(R"({"version_code":"2"})"));
  EXPECT_EQ(delivery->endpoint(), AnalyticsDelivery::ConfiguredEndpoint());
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(AnalyticsDelivery::kRemoteEndpointKey));
}

TEST_F(RemoteAnalyticsTest, AMemberThatCannotBeUsedChangesNothingAndIsReported) {
  ASSERT_TRUE(Fetch(R"({"version_code":"0","analytics":{"host":"https://kept.example.org","key":"k"}})"));
  const CaptureEndpoint kept{"https://kept.example.org", "k"};
  ASSERT_EQ(delivery->endpoint(), kept);
  for (const char* member :
       {R"("x")", R"({"host":7})", R"({"host":"http://capture.example.org","key":"k"})",
        R"({"host":"https://capture.example.org/some/path","key":"k"})", R"({"host":"https://capture.example.org"})",
        R"({"host":"https://c.example.org","key":3})"}) {
    SCOPED_TRACE(member);
    engine::Debug::Clear();
    ASSERT_TRUE(Fetch(std::string(R"({"version_code":"0","analytics":)") + member + "}"));
    EXPECT_EQ(delivery->endpoint(), kept);
    EXPECT_TRUE(testsupport::LogHas("the analytics member is not used"));
  }
  // An empty host is a use: nothing is sent from now on.
  ASSERT_TRUE(Fetch(R"({"version_code":"0","analytics":{"host":""}})"));
  EXPECT_EQ(delivery->endpoint().host, "");
}

}  // namespace
