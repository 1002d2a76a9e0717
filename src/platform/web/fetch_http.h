#pragma once
// The browser's HTTP transport (engine/net/http_client.h): the page's fetch(),
// polled once a frame like the desktop's curl transfers, and the browser's own
// URL parser for the address rules (the one its fetch uses).
#include <memory>
#include <optional>
#include <string>

#include "engine/net/http_client.h"
#include "engine/net/http_request.h"

namespace platform {

class FetchHttpClient : public engine::net::HttpClient {
 public:
  ~FetchHttpClient() override { AbandonAll(); }

  void Poll() override;
  std::optional<engine::net::UrlParts> SplitUrl(const std::string& url) const override;

 protected:
  std::shared_ptr<engine::net::HttpRequest> CreateRequest(std::string url,
                                                          engine::net::RequestOptions options) override;

 private:
  friend class FetchHttpRequest;
};

class FetchHttpRequest : public engine::net::HttpRequest {
 public:
  ~FetchHttpRequest() override;

 protected:
  void SetPost(std::string body, engine::net::HttpHeaders headers) override;
  bool Start(const std::string& url, long timeout_ms) override;

 private:
  friend class FetchHttpClient;
  FetchHttpRequest(FetchHttpClient* client, std::string url, engine::net::RequestOptions options)
      : HttpRequest(client, std::move(url), options) {}
  // The page's fetch is over (its state: 1 done, 2 failed, 3 over the cap, 4 timed out).
  void OnTransferDone(int fetch_state);

  int id_ = 0;  // the page's fetch, 0 before it started
};

}  // namespace platform
