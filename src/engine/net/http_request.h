#pragma once
// One HTTP request on the shared non-blocking client (HttpClient): a GET, or a
// POST with a body and headers of its own. Build it with HttpClient::Get or
// Post, Send it once, then read state() once a frame until it has left
// Initial/Processing. Nothing here blocks. The transfer itself is the host's
// (platform/desktop/curl_http, platform/web/fetch_http).
//
// Limits a request always carries: TLS peer and host verification, a connect
// and a total time-out, a body cap counted on the decoded bytes (so a small
// compressed response cannot inflate past it), and redirects followed by hand
// up to a limit, each target checked by CheckFetchUrl before it is fetched.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/request_state.h"

namespace engine::net {

struct RequestOptions {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 30'000;  // over all redirects together
  std::size_t maxBodyBytes = 1u << 20;
  int maxRedirects = 5;
  // A PEM file of the certificate authorities to trust instead of the
  // system's; empty: the system store. A file that cannot be read fails the
  // request rather than falling back to the system store.
  std::string caFile;
  // A POST's body goes gzip-compressed, with "Content-Encoding: gzip".
  bool gzipBody = false;
  // The browser's fetch keeps the request going while the page goes away
  // (the browser caps such bodies at 64 KiB); it is sent uncompressed there,
  // at once. The desktop ignores it.
  bool keepalive = false;
};

// A request header: name and value, sent as given.
using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

class HttpClient;

class HttpRequest {
 public:
  virtual ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Starts the transfer; a refused address fails here, at once. Later calls do nothing.
  void Send();

  RequestState state() const { return state_; }
  // Finished with a 2xx status.
  bool isSuccessful() const { return state_ == RequestState::Finished && status_ >= 200 && status_ < 300; }
  long status() const { return status_; }
  // The body received so far; whole once Finished.
  const std::string& text() const { return body_; }
  // Why the request failed, naming the address: for the log.
  const std::string& error() const { return error_; }
  const std::string& url() const { return url_; }
  // The address of the last hop, after redirects.
  const std::string& finalUrl() const { return current_url_; }
  int redirects() const { return redirects_; }

 protected:
  friend class HttpClient;
  HttpRequest(HttpClient* client, std::string url, RequestOptions options);
  // The body and headers of a POST; `post_` says which request this is.
  virtual void SetPost(std::string body, HttpHeaders headers) = 0;
  // Starts the transfer of `url` with `timeout_ms` left and hands the request
  // to its client (HttpClient::Add); false when it could not start.
  virtual bool Start(const std::string& url, long timeout_ms) = 0;
  const char* method() const { return post_ ? "POST" : "GET"; }
  // Empty when `url` may be fetched, as this request's transport reads it.
  std::string Check(const std::string& url) const;
  void Fail(RequestState state, const std::string& why);
  void Detach();

  HttpClient* client_;
  std::string url_;
  std::string current_url_;
  RequestOptions options_;
  bool post_ = false;
  std::string post_body_;  // as sent: compressed when the transport compresses it
  HttpHeaders post_headers_;
  bool active_ = false;  // the client is running the transfer
  RequestState state_ = RequestState::Initial;
  long status_ = 0;
  std::string body_;
  std::string error_;
  int redirects_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace engine::net
