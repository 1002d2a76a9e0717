#pragma once
// The desktop's HTTP transport (engine/net/http_client.h): libcurl's multi
// interface, advanced by Poll without blocking, and curl's own URL parser for
// the address rules. TLS is verified against the system store or a
// RequestOptions::caFile; redirects are followed by hand, each target checked;
// never a proxy from the environment.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/http_client.h"
#include "engine/net/http_request.h"

typedef void CURLM;
typedef void CURL;

namespace platform {

class CurlHttpClient : public engine::net::HttpClient {
 public:
  CurlHttpClient();
  ~CurlHttpClient() override;

  void Poll() override;
  std::optional<engine::net::UrlParts> SplitUrl(const std::string& url) const override;

 protected:
  std::shared_ptr<engine::net::HttpRequest> CreateRequest(std::string url,
                                                          engine::net::RequestOptions options) override;
  bool Add(engine::net::HttpRequest* request) override;
  void Remove(engine::net::HttpRequest* request) override;

 private:
  friend class CurlHttpRequest;
  CURLM* multi_ = nullptr;
};

class CurlHttpRequest : public engine::net::HttpRequest {
 public:
  ~CurlHttpRequest() override;

 protected:
  void SetPost(std::string body, engine::net::HttpHeaders headers) override;
  bool Start(const std::string& url, long timeout_ms) override;

 private:
  friend class CurlHttpClient;
  CurlHttpRequest(CurlHttpClient* client, std::string url, engine::net::RequestOptions options)
      : HttpRequest(client, std::move(url), options) {}

  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  bool Configure(const std::string& url, long timeout_ms);
  // The transfer on the easy handle is over; either ends the request or starts the next hop.
  void OnTransferDone(int curl_code);

  void* header_list_ = nullptr;  // curl's copy of the headers (curl_slist)
  CURL* easy_ = nullptr;
  bool over_cap_ = false;
  char curl_error_[256] = {};
};

}  // namespace platform
