#pragma once
// The game's HTTP client: transfers advanced by Poll without blocking. The
// frame loop (or whoever waits on a request) polls it once a frame;
// PollOncePerFrame makes several waiters in one frame cost one poll. Each host
// brings its transport (platform/desktop/curl_http: libcurl's multi
// interface; platform/web/fetch_http: the page's fetch); the game's client is
// the running engine's (Engine::http(), made by the host's back-ends).
//
// Everything runs on the main thread. A client must outlive its requests'
// use; requests still running when it is destroyed end as TransferError.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_request.h"
#include "engine/net/url_policy.h"

namespace engine::net {

class HttpClient {
 public:
  HttpClient() = default;
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The running engine's client (Engine::http()).
  static HttpClient& Default();

  // A request with this client's default limits, or with its own.
  std::shared_ptr<HttpRequest> Get(std::string url);
  std::shared_ptr<HttpRequest> Get(std::string url, RequestOptions options);
  // A POST of `body` with `headers`; a redirect is followed as a GET (303) or
  // with the same body (307, 308), each target checked as a GET's is.
  std::shared_ptr<HttpRequest> Post(std::string url, std::string body, HttpHeaders headers, RequestOptions options);
  const RequestOptions& defaultOptions() const { return defaults_; }
  void SetDefaultOptions(RequestOptions options) { defaults_ = options; }

  // Moves every running transfer on as far as it can go without waiting.
  virtual void Poll() = 0;
  // Poll, unless it already ran for this frame number.
  void PollOncePerFrame(long frame);

  // Splits an absolute URL as this transport reads it (the address rules
  // judge exactly what it would fetch); nullopt when it is not one.
  virtual std::optional<UrlParts> SplitUrl(const std::string& url) const = 0;

  std::size_t ActiveCount() const { return active_.size(); }

 protected:
  friend class HttpRequest;
  // A request of this transport, not sent yet.
  virtual std::shared_ptr<HttpRequest> CreateRequest(std::string url, RequestOptions options) = 0;
  // The client runs the request's transfer from now on / no longer.
  virtual bool Add(HttpRequest* request);
  virtual void Remove(HttpRequest* request);
  // Ends every request still running as a TransferError: for a transport's
  // destructor, once it has stopped their transfers.
  void AbandonAll();

  std::vector<HttpRequest*> active_;

 private:
  long last_frame_ = -1;
  RequestOptions defaults_;
};

}  // namespace engine::net
