#include "game/services/remote_controller.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/net/test_http_server.h"
#include "engine/net/test_tls_server.h"
#include "game/services/remote_config_reader.h"
#include "game/services/services_fixture.h"
#include "platform/desktop/desktop_backends.h"
#include "support/temp_dir.h"

namespace {

using test_http::Connection;
using test_http::TestHttpServer;
using tombeck::AppInfor;
using tombeck::RemoteController;

constexpr const char* kPath = "/Adc/tombeck_android.json";

std::string Document(const std::string& version_code, const std::string& show_inter = "0") {
  return R"({"version_name":"2.0.0","version_code":)" + nlohmann::json(version_code).dump() +
         R"(,"admob_show_inter":")" + show_inter + R"(","extra_member":{"ignored":true}})";
}

class RemoteControllerTest : public servicestest::ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    saved_options_ = engine::net::HttpClient::Default().defaultOptions();
    auto quick = saved_options_;
    quick.totalTimeoutMs = 400;
    engine::net::HttpClient::Default().SetDefaultOptions(quick);
    ASSERT_EQ(RemoteController::SetEndpoint(server.Base()), "");
  }
  void TearDown() override {
    engine::net::HttpClient::Default().SetDefaultOptions(saved_options_);
    ServicesFixture::TearDown();
  }

  // One start's fetch, as the boot chain makes it; true when the callback ran once.
  bool Fetch() {
    auto* controller = engine->CreateGameObject("RemoteController")->AddComponent<RemoteController>();
    int calls = 0;
    controller->Initilize([&] { ++calls; });
    const bool ended = RunUntil([&] { return calls > 0; });
    RunFor(0.1);
    return ended && calls == 1;
  }

  TestHttpServer server;
  engine::net::RequestOptions saved_options_;
};

TEST_F(RemoteControllerTest, NewerVersionReplacesTheWholeRecord) {
  struct Case {
    std::string stored, remote;
    bool replaced;
  };
  const Case cases[] = {
      {"1", " 2 ", true}, {"2", "2", false},           {"9", "10", true},  {"1", "2.0", false},
      {"1", "", false},   {"5", "3", false},           {"x", "7", false},  {"1", "+3", true},
      {"-4", "-3", true}, {"1", "99999999999", false}, {"1", "2\n", true}, {"", "2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stored \"" + c.stored + "\", remote \"" + c.remote + "\"");
    SetStored(&AppInfor::version_code, c.stored);
    server.Serve(kPath, 200, Document(c.remote));
    const std::string before = StoredText();
    ASSERT_TRUE(Fetch());
    if (c.replaced) {
      EXPECT_EQ(api->GetAppInfo()->version_code, c.remote);
      EXPECT_EQ(api->GetAppInfo()->admob_show_inter, "0");
      EXPECT_EQ(api->GetAppInfo()->inter_delay, "") << "members the download left out are absent after it";
      EXPECT_EQ(api->GetAppInfo()->version_name, "2.0.0");
    } else {
      EXPECT_EQ(StoredText(), before);
    }
  }
}

TEST_F(RemoteControllerTest, ReplacementIsSavedWithTheDocument) {
  server.Serve(kPath, 200, Document("4"));
  ASSERT_TRUE(Fetch());
  Start();
  Create();
  EXPECT_EQ(api->GetAppInfo()->version_code, "4");
}

TEST_F(RemoteControllerTest, EveryFailureKeepsTheStoredRecordAndStillCallsBack) {
  const std::string newer = Document("50");
  server.Serve("/404" + std::string(kPath), 404, newer);
  server.Serve("/array" + std::string(kPath), 200, "[" + newer + "]");
  server.Serve("/text" + std::string(kPath), 200, "version_code=50");
  server.Serve("/number" + std::string(kPath), 200, R"({"version_code":50})");
  server.Route("/truncated" + std::string(kPath), [&](Connection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 400\r\nConnection: close\r\n\r\n" + newer);
  });
  server.Route("/endless" + std::string(kPath), [](Connection& c) {
    c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"version_code\":\"50\",\"x\":\"");
    const std::string chunk(16 * 1024, 'x');
    while (c.Send(chunk)) {
    }
  });
  server.Route("/huge" + std::string(kPath), [&](Connection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\nConnection: close\r\n\r\n" + newer);
  });
  server.Route("/slow" + std::string(kPath), [&](Connection& c) {
    c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(newer.size()) + "\r\nConnection: close\r\n\r\n");
    for (char ch : newer)
      if (!c.Send(std::string(1, ch)) || !c.Sleep(std::chrono::milliseconds(100))) break;
  });

  const std::string before = StoredText();
  for (const char* prefix : {"/404", "/array", "/text", "/number", "/truncated", "/endless", "/huge", "/slow"}) {
    SCOPED_TRACE(prefix);
    // The endpoint is a base address; these cases live one folder down, so the routine gets its URL directly.
    auto* controller = engine->CreateGameObject("RemoteController")->AddComponent<RemoteController>();
    int calls = 0;
    controller->StartCoroutine(controller->Get_Json(server.Base() + prefix + kPath, [&] { ++calls; }));
    EXPECT_TRUE(RunUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StoredText(), before);
  }

  ASSERT_EQ(RemoteController::SetEndpoint("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort())), "");
  EXPECT_TRUE(Fetch()) << "a refused connection";
  EXPECT_EQ(StoredText(), before);
}

TEST_F(RemoteControllerTest, AServerWithAnUntrustedCertificateChangesNothing) {
  test_http::TestTlsServer tls;
  tls.Serve(kPath, 200, Document("50"));
  ASSERT_EQ(RemoteController::SetEndpoint(tls.Base()), "");
  const std::string before = StoredText();
  engine::Debug::Clear();
  EXPECT_TRUE(Fetch()) << "the callback runs once";
  EXPECT_EQ(StoredText(), before);
  EXPECT_EQ(tls.Hits(kPath), 0) << "nothing was asked of an unverified server";
  int warnings = 0;
  for (const auto& line : engine::Debug::Lines())
    warnings += line.level == engine::LogLevel::Warning && line.text.find(tls.Url(kPath)) != std::string::npos &&
                line.text.find("certificate") != std::string::npos;
  EXPECT_EQ(warnings, 1) << "one warning names the address and the certificate problem";

  // The same server with its authority trusted: the newer record is kept, so
  // the refusal above was about trust, not about the server or the record.
  testsupport::TempDir dir;
  auto options = engine::net::HttpClient::Default().defaultOptions();
  options.caFile = dir.str() + "/authority.pem";
  std::ofstream(options.caFile) << tls.authorityPem();
  engine::net::HttpClient::Default().SetDefaultOptions(options);
  EXPECT_TRUE(Fetch());
  EXPECT_EQ(api->GetAppInfo()->version_code, "50");
  EXPECT_EQ(tls.Hits(kPath), 1);
}

TEST_F(RemoteControllerTest, WithoutAnEndpointTheFetchFailsAtOnceAndCallsBack) {
  RemoteController::SetEndpoint("");
  auto* controller = engine->CreateGameObject("RemoteController")->AddComponent<RemoteController>();
  EXPECT_EQ(controller->Url_Str_Android, "");
  int calls = 0;
  controller->Initilize([&] { ++calls; });
  EXPECT_EQ(calls, 1) << "no frame needed";
  controller->Initilize();  // the boot chain's empty callback
  EXPECT_EQ(server.Hits(kPath), 0);
}

TEST_F(RemoteControllerTest, UrlsFollowTheEndpoint) {
  auto* controller = engine->CreateGameObject("RemoteController")->AddComponent<RemoteController>();
  EXPECT_EQ(controller->Url_Str_Android, server.Base() + "/Adc/tombeck_android.json");
  EXPECT_EQ(controller->Url_Str_IOS, server.Base() + "/Adc/tombeck_ios.json");
  server.Serve(kPath, 200, Document("3"));
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(server.Hits(kPath), 1) << "sent once, never retried";
}

TEST(RemoteEndpointSetting, AcceptsBaseAddressesOnly) {
  struct Case {
    const char* base;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://config.example.org", "https://config.example.org"},
      {"https://config.example.org/", "https://config.example.org"},
      {"https://config.example.org:8443", "https://config.example.org:8443"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://localhost:9000/", "http://localhost:9000"},
      {"http://config.example.org", nullptr},
      {"https://config.example.org/Adc", nullptr},
      {"https://config.example.org/?a=1", nullptr},
      {"https://user:secret@config.example.org", nullptr},
      {"ftp://config.example.org", nullptr},
      {"config.example.org", nullptr},
  };
  // Addresses are read as the running engine's HTTP client reads them.
  engine::Engine engine(platform::DesktopEngineOptions({}));
  for (const Case& c : cases) {
    RemoteController::SetEndpoint("https://previous.example.org");
    const std::string error = RemoteController::SetEndpoint(c.base);
    if (c.stored) {
      EXPECT_EQ(error, "") << c.base;
      EXPECT_EQ(RemoteController::Endpoint(), c.stored);
    } else {
      EXPECT_NE(error.find(c.base), std::string::npos) << "the error names the value: " << error;
      EXPECT_EQ(RemoteController::Endpoint(), "https://previous.example.org") << "a refused value changes nothing";
    }
  }
  RemoteController::SetEndpoint("");
  EXPECT_EQ(RemoteController::Endpoint(), "");
}

TEST(RemoteConfigReader, ShapesThatAreNotARecordAreRefused) {
  for (const char* body : {"", "null", "42", "\"text\"", "[]", "{", R"({"version_code":2})", R"({"product":["a"]})"}) {
    EXPECT_THROW(tombeck::ReadRemoteAppInfor(body), tombeck::RemoteConfigError) << body;
  }
  auto record = tombeck::ReadRemoteAppInfor(R"({"version_code":"3","admob_banner":null,"unknown":1})");
  EXPECT_EQ(record->version_code, "3");
  EXPECT_EQ(record->admob_banner, "");
}

}  // namespace
