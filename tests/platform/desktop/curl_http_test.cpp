/*
 * Runs the curl-backed HTTP client against small servers started inside the test process and
 * checks how requests settle. The fixture fills its server with canned routes, well-behaved and
 * misbehaving; a test takes a request from the client, sends it, and polls the client until the
 * state is no longer pending. State, text, error and the server's hit counts are then compared
 * with what the route should lead to. Tests without the fixture cover certificate checks over TLS,
 * a client destroyed before its request, and the URL rules, which need no server.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <thread>

#include "engine/net/http_client.h"
#include "engine/net/test_http_server.h"
#include "engine/net/test_tls_server.h"
#include "engine/net/url_policy.h"
#include "platform/desktop/curl_http.h"
#include "support/temp_dir.h"

using engine::net::HttpClient;
using engine::net::HttpRequest;
using engine::net::RequestOptions;
using engine::net::RequestState;
using test_http::Connection;
using test_http::TestHttpServer;

namespace {

// Polls the way the frame loop does until the request settles (or 10 s pass).
void Await(HttpClient& client, HttpRequest& request) {
  // Running out of time raises no failure here: the request comes back still pending, and the
  // caller's own check of its state has to catch it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (engine::net::IsPending(request.state()) && std::chrono::steady_clock::now() < limit) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A gzip member whose deflate stream is one literal followed by `matches`
// back-references of 258 bytes: a few bytes that inflate to a lot.
std::string GzipOfRepeatedByte(char byte, int matches) {
  // The ten-byte gzip header: magic, method 8 for deflate, then no flags, so no optional field
  // follows and the bit stream starts right after it.
  std::string out = {'\x1f', '\x8b', '\x08', '\0', '\0', '\0', '\0', '\0', '\0', '\xff'};
  std::uint32_t acc = 0;
  int bits = 0;
  // At most 7 bits stay in acc between calls and no call adds more than 8, so the 32-bit
  // accumulator cannot overflow.
  auto put = [&](std::uint32_t value, int count) {  // LSB first
    acc |= value << bits;
    bits += count;
    while (bits >= 8) {
      out.push_back(static_cast<char>(acc & 0xff));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto put_code = [&](std::uint32_t code, int count) {  // Huffman codes go MSB first
    for (int i = count - 1; i >= 0; --i) put((code >> i) & 1u, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman codes
  // The fixed code gives literals 0 to 143 the 8-bit codes from 0x30 up, so byte must be below
  // 144; 'a' (97) becomes 0x91.
  put_code(0x30 + static_cast<unsigned char>(byte), 8);
  for (int i = 0; i < matches; ++i) {
    // Length 258 is symbol 285; symbols from 280 have 8-bit codes starting at 0xC0, hence 0xC5,
    // and this length takes no extra bits.
    put_code(0xC5, 8);  // length 258
    // Distance 1 repeats the byte just written, so each 13 bits of input inflate to 258 bytes.
    put_code(0, 5);     // distance 1
  }
  put_code(0, 7);  // end of block
  // The trailer must start on a byte boundary, so the last partial byte is filled with zero bits.
  if (bits > 0) put(0, 8 - bits);

  // The literal counts as one byte: 4 matches give 1033 bytes, 16384 give 4227073.
  const std::uint64_t size = 1 + 258ull * static_cast<std::uint64_t>(matches);
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  // The checksum covers the inflated data, not the deflate stream. As that data is one repeated
  // byte, it is computed without ever building the body.
  for (std::uint64_t i = 0; i < size; ++i) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xff] ^ (crc >> 8);
  crc ^= 0xFFFFFFFFu;
  // Checksum first, then the inflated size, both with the lowest byte first as gzip requires; a
  // decoder compares them with what it produced.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
  return out;
}

// Each test gets a new fixture, and so its own server and client: hits counted in one test do not
// show up in another.
class HttpRequestTest : public ::testing::Test {
 protected:
  HttpRequestTest() {
    server.Serve("/ok", 200, "hello");
    server.Serve("/missing", 404, "nothing here");
    server.Serve("/broken", 500, "oops");
    // Promises 100 bytes but closes after 10, so the transfer breaks off although the status line
    // was a good one.
    server.Route("/truncated", [](Connection& c) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nonly ten b");
    });
    // Announces 10 GiB and sends five bytes, so the size limit can trip only on the announced
    // length, not on bytes received.
    server.Route("/huge-length", [](Connection& c) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\nConnection: close\r\n\r\n{\"a\":");
    });
    // With no length given, the body would end only when the connection closes. The loop runs
    // until Send fails, which is how the handler notices that the client hung up.
    server.Route("/endless", [](Connection& c) {
      c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
      const std::string chunk(16 * 1024, 'x');
      while (c.Send(chunk)) {
      }
    });
    server.Route("/endless-chunked", [](Connection& c) {
      c.Send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
      // The chunk size is written in hex: 4000 is the 0x4000 (16384) bytes that follow. No
      // zero-size chunk is ever sent, so the body has no end.
      const std::string chunk = "4000\r\n" + std::string(0x4000, 'y') + "\r\n";
      while (c.Send(chunk)) {
      }
    });
    // At one byte per 50 ms the 1000 bytes would take about 50 seconds, yet the connection never
    // falls silent for long.
    server.Route("/trickle", [](Connection& c) {
      c.Send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
      while (c.Send("x") && c.Sleep(std::chrono::milliseconds(50))) {
      }
    });
    // What a redirected POST arrives as: its method, its body's length and its own header.
    server.Route("/method", [](Connection& c) {
      const std::string& h = c.head();
      std::string seen = h.substr(0, h.find(' '));
      // The line breaks on both sides make this match a whole header line; 12 is the length of the
      // "twelve bytes" body the tests post.
      if (h.find("\r\nContent-Length: 12\r\n") != std::string::npos) seen += " with its body";
      if (h.find("\r\nX-Test: yes\r\n") != std::string::npos) seen += " and its header";
      c.Send(test_http::Response(200, seen));
    });
    for (int status : {301, 303, 307, 308})
      server.Serve("/post-" + std::to_string(status), status, "", {"Location: /method"});
    const std::string small_gzip = GzipOfRepeatedByte('a', 4);
    server.Serve("/gzip", 200, small_gzip, {"Content-Encoding: gzip"});
    // At 13 bits a match this is only about 26 KiB on the wire.
    const std::string bomb = GzipOfRepeatedByte('a', 16384);  // ~4 MiB inflated
    server.Serve("/gzip-bomb", 200, bomb, {"Content-Encoding: gzip"});
    server.Serve("/to-ok", 302, "", {"Location: /ok"});
    server.Serve("/to-http", 302, "", {"Location: http://example.org/config.json"});
    server.Serve("/to-file", 301, "", {"Location: file:///etc/passwd"});
    server.Serve("/loop", 302, "", {"Location: /loop"});
  }

  // The caller must hold on to the returned pointer while it reads the result, since dropping the
  // last reference destroys the request.
  std::shared_ptr<HttpRequest> Run(const std::string& url, RequestOptions options = {}) {
    auto request = client.Get(url, options);
    request->Send();
    Await(client, *request);
    return request;
  }

  // Declared before the client, so the client is destroyed first, while the server it may still be
  // talking to exists.
  TestHttpServer server;
  platform::CurlHttpClient client;
};

// Finished means that a whole response arrived, whatever its status: 404 and 500 end there too,
// with an empty error, and differ from 200 in isSuccessful().
TEST_F(HttpRequestTest, EachResponseEndsInItsState) {
  struct Case {
    std::string path;
    RequestState state;
    bool success;
    long status;
  };
  const Case cases[] = {
      {"/ok", RequestState::Finished, true, 200},
      {"/missing", RequestState::Finished, false, 404},
      {"/broken", RequestState::Finished, false, 500},
      {"/truncated", RequestState::TransferError, false, 200},
      {"/huge-length", RequestState::BodyTooLarge, false, 0},
      {"/endless", RequestState::BodyTooLarge, false, 0},
      {"/endless-chunked", RequestState::BodyTooLarge, false, 0},
      {"/gzip-bomb", RequestState::BodyTooLarge, false, 0},
      {"/to-http", RequestState::NotAllowed, false, 302},
      {"/to-file", RequestState::NotAllowed, false, 301},
      {"/loop", RequestState::NotAllowed, false, 302},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = Run(server.Url(c.path));
    EXPECT_EQ(request->state(), c.state) << request->error();
    EXPECT_EQ(request->isSuccessful(), c.success);
    if (c.state == RequestState::Finished) {
      EXPECT_EQ(request->status(), c.status);
      EXPECT_TRUE(request->error().empty());
    } else {
      EXPECT_NE(request->error().find(c.path), std::string::npos)
          << "the error names the address: " << request->error();
    }
    // A settled request, failed or not, must have left the client's set of active transfers.
    EXPECT_EQ(client.ActiveCount(), 0u);
  }
}

TEST_F(HttpRequestTest, NoProxyIsTakenFromTheEnvironment) {
  TestHttpServer proxy;
  proxy.Route("/",
              [](Connection& c) { c.Send("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nproxy"); });
  const std::string via = "http://127.0.0.1:" + std::to_string(proxy.port());
  // curl reads the proxy for plain http from the lower-case name alone, which is why HTTP_PROXY is
  // not in the list.
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"})
    setenv(name, via.c_str(), 1);
  auto request = Run(server.Url("/ok"));
  // Cleared before the first assertion, because a failing ASSERT leaves the test at once and the
  // variables would then reach later tests in the process.
  for (const char* name : {"http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) unsetenv(name);
  ASSERT_TRUE(request->isSuccessful()) << request->error();
  EXPECT_EQ(request->text(), "hello") << "straight from the server, not through the proxy";
}

TEST_F(HttpRequestTest, BodiesArriveAsText) {
  auto ok = Run(server.Url("/ok"));
  EXPECT_EQ(ok->text(), "hello");
  auto missing = Run(server.Url("/missing"));
  EXPECT_EQ(missing->text(), "nothing here");
  auto gzip = Run(server.Url("/gzip"));
  ASSERT_TRUE(gzip->isSuccessful()) << gzip->error();
  EXPECT_EQ(gzip->text(), std::string(1 + 4 * 258, 'a'));
}

// The limit is inclusive: a 1000-byte body passes with a cap of 1000 and fails with 999.
TEST_F(HttpRequestTest, CapCountsEveryByte) {
  server.Serve("/exact", 200, std::string(1000, 'z'));
  RequestOptions options;
  options.maxBodyBytes = 1000;
  EXPECT_TRUE(Run(server.Url("/exact"), options)->isSuccessful());
  options.maxBodyBytes = 999;
  EXPECT_EQ(Run(server.Url("/exact"), options)->state(), RequestState::BodyTooLarge);
}

TEST_F(HttpRequestTest, RedirectsAreFollowedOnlyToAllowedTargets) {
  auto followed = Run(server.Url("/to-ok"));
  ASSERT_TRUE(followed->isSuccessful()) << followed->error();
  EXPECT_EQ(followed->text(), "hello");
  EXPECT_EQ(followed->redirects(), 1);
  EXPECT_EQ(followed->finalUrl(), server.Url("/ok"));

  // The error has to name the refused target, not just the address first asked for, and the
  // redirect's own response must not pass as text.
  auto refused = Run(server.Url("/to-http"));
  EXPECT_NE(refused->error().find("http://example.org/config.json"), std::string::npos) << refused->error();
  EXPECT_TRUE(refused->text().empty());

  RequestOptions options;
  options.maxRedirects = 3;
  Run(server.Url("/loop"), options);
  EXPECT_EQ(server.Hits("/loop"), 1 + 3) << "the first request and three hops, no more";
}

// The /method route answers with a description of the request it received, so the text compared
// here shows what arrived after the redirect.
TEST_F(HttpRequestTest, APostIsRepeatedOn307And308AndGoesOnAsAGetOn301And303) {
  const std::pair<int, const char*> cases[] = {{307, "POST with its body and its header"},
                                               {308, "POST with its body and its header"},
                                               {301, "GET"},
                                               {303, "GET"}};
  for (const auto& [status, arrived] : cases) {
    SCOPED_TRACE(status);
    auto request = client.Post(server.Url("/post-" + std::to_string(status)), "twelve bytes", {{"X-Test", "yes"}}, {});
    request->Send();
    Await(client, *request);
    ASSERT_TRUE(request->isSuccessful()) << request->error();
    EXPECT_EQ(request->text(), arrived);
  }
  // Posting without a redirect is the control: it shows that the route reports a body and a header
  // when they are sent.
  auto direct = client.Post(server.Url("/method"), "twelve bytes", {{"X-Test", "yes"}}, {});
  direct->Send();
  Await(client, *direct);
  EXPECT_EQ(direct->text(), "POST with its body and its header");
}

// Bytes keep coming every 50 ms, so a limit on silence would not end this; the 300 ms limit on the
// whole transfer has to.
TEST_F(HttpRequestTest, TrickleRunsIntoTheTotalTimeOut) {
  RequestOptions options;
  options.totalTimeoutMs = 300;
  auto request = Run(server.Url("/trickle"), options);
  EXPECT_EQ(request->state(), RequestState::Timeout) << request->error();
  EXPECT_FALSE(request->isSuccessful());
}

TEST_F(HttpRequestTest, RefusedConnectionAndTlsAgainstPlainServer) {
  auto refused = Run("http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/ok");
  EXPECT_EQ(refused->state(), RequestState::ConnectionError) << refused->error();

  RequestOptions options;
  // A plain server may answer a TLS greeting with an error or just wait for more, so the wait is
  // kept short and any failure state is accepted below.
  options.totalTimeoutMs = 500;
  auto tls = Run("https://127.0.0.1:" + std::to_string(server.port()) + "/ok", options);
  EXPECT_TRUE(engine::net::IsFailure(tls->state())) << engine::net::ToString(tls->state());
  EXPECT_FALSE(tls->isSuccessful());
}

// Get accepts any string and leaves the request in Initial; the address is judged in Send, which
// settles it without a single Poll.
TEST_F(HttpRequestTest, RefusedAddressFailsAtSendWithoutPolling) {
  for (const char* url : {"", "file:///etc/passwd", "http://example.org/a.json", "not a url"}) {
    SCOPED_TRACE(url);
    auto request = client.Get(url);
    EXPECT_EQ(request->state(), RequestState::Initial);
    request->Send();
    EXPECT_EQ(request->state(), RequestState::NotAllowed);
    EXPECT_FALSE(request->error().empty());
  }
  EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpRequestTest, SendIsOnceAndAbandonedRequestsDetach) {
  auto request = client.Get(server.Url("/ok"));
  request->Send();
  // The second Send must change nothing; the single hit counted below shows that no second
  // transfer started.
  request->Send();
  EXPECT_EQ(request->state(), RequestState::Processing);
  Await(client, *request);
  EXPECT_EQ(server.Hits("/ok"), 1);

  auto abandoned = client.Get(server.Url("/trickle"));
  abandoned->Send();
  client.Poll();
  EXPECT_EQ(client.ActiveCount(), 1u);
  // This drops the last reference in the middle of a transfer. The active count falls to 0 at
  // once, and the Poll that follows must cope with the request being gone.
  abandoned.reset();
  EXPECT_EQ(client.ActiveCount(), 0u);
  client.Poll();
}

TEST(HttpRequestTls, OnlyACertificateFromATrustedAuthorityForTheRightNameIsAccepted) {
  // Two servers whose authorities the test made: one certified for 127.0.0.1,
  // one for another name only.
  test_http::TestTlsServer server;
  test_http::TestTlsServer misnamed("DNS:config.example.org");
  server.Serve("/ok", 200, "hello");
  misnamed.Serve("/ok", 200, "hello");
  testsupport::TempDir dir;
  const std::string trusted = dir.str() + "/authorities.pem";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a client reads it. Holding both authorities, it leaves the wrong name as the only reason for
  // the misnamed server to be refused.
  std::ofstream(trusted) << server.authorityPem() << misnamed.authorityPem();

  struct Case {
    const char* what;
    std::string url;
    std::string caFile;
    bool accepted;
  };
  const std::string localhost = "https://localhost:" + std::to_string(server.port()) + "/ok";
  const Case cases[] = {
      {"the system's authorities", server.Url("/ok"), "", false},
      {"the test's authorities", server.Url("/ok"), trusted, true},
      {"the test's authorities, by host name", localhost, trusted, true},
      {"the test's authorities, certificate for another name", misnamed.Url("/ok"), trusted, false},
      {"an authority file that does not exist", server.Url("/ok"), dir.str() + "/missing.pem", false},
  };
  platform::CurlHttpClient client;
  int served = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RequestOptions options;
    options.caFile = c.caFile;
    auto request = client.Get(c.url, options);
    request->Send();
    Await(client, *request);
    if (c.accepted) {
      ++served;
      ASSERT_TRUE(request->isSuccessful()) << request->error();
      EXPECT_EQ(request->text(), "hello");
    } else {
      EXPECT_EQ(request->state(), RequestState::ConnectionError) << request->error();
      EXPECT_NE(request->error().find(c.url), std::string::npos) << "the error names the address: " << request->error();
      EXPECT_TRUE(request->text().empty());
      EXPECT_EQ(request->status(), 0);
    }
    // The count is cumulative: it grows by one for an accepted case and must stand still for a
    // refused one.
    EXPECT_EQ(server.Hits("/ok"), served) << "no request is sent over a connection that failed verification";
  }
  EXPECT_EQ(misnamed.Hits("/ok"), 0);
}

TEST(HttpClientLifetime, RequestsOutlivingTheClientEndAsFailures) {
  TestHttpServer server;
  // The handler holds back its answer for up to 5 seconds, so the request is still pending when
  // the client goes out of scope.
  server.Route("/slow", [](Connection& c) { c.Sleep(std::chrono::seconds(5)); });
  std::shared_ptr<HttpRequest> request;
  {
    platform::CurlHttpClient client;
    request = client.Get(server.Url("/slow"));
    request->Send();
    client.Poll();
  }
  // Nobody can poll any more, so the client's destructor itself has to settle the request.
  EXPECT_EQ(request->state(), RequestState::TransferError);
}

// Loopback means all of 127.x.x.x, ::1 and localhost. A host such as 127.0.0.1.example.org merely
// begins like one and is refused.
TEST(UrlPolicy, HttpsAnywhereHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://config.example.org/Adc/tombeck_android.json", true},
      {"HTTPS://config.example.org", true},
      {"http://127.0.0.1:8080/a", true},
      {"http://127.8.9.1/a", true},
      {"http://[::1]:9000/a", true},
      {"http://localhost/a", true},
      {"http://config.example.org/a", false},
      {"http://128.0.0.1/a", false},
      {"http://127.0.0.1.example.org/a", false},
      {"file:///etc/passwd", false},
      {"ftp://127.0.0.1/a", false},
      {"gopher://127.0.0.1/", false},
      {"", false},
      {"/relative/path", false},
  };
  const platform::CurlHttpClient client;
  for (const Case& c : cases) {
    // CheckFetchUrl returns the reason for a refusal, so an empty result means that the address is
    // allowed.
    EXPECT_EQ(engine::net::CheckFetchUrl(c.url, client).empty(), c.allowed) << c.url;
  }
}

}  // namespace
