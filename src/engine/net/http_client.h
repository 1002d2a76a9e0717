#pragma once
// The game's HTTP client: libcurl's multi interface, advanced by Poll without
// blocking. The frame loop (or whoever waits on a request) polls it once a
// frame; PollOncePerFrame makes several waiters in one frame cost one poll.
//
// Everything runs on the main thread. A client must outlive its requests'
// use; requests still running when it is destroyed end as TransferError.
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http_request.h"

typedef void CURLM;

namespace engine::net {

class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The process-wide client the game's requests use.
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
  void Poll();
  // Poll, unless it already ran for this frame number.
  void PollOncePerFrame(long frame);

  std::size_t ActiveCount() const { return active_.size(); }

 private:
  friend class HttpRequest;
  bool Add(HttpRequest* request);
  void Remove(HttpRequest* request);

  CURLM* multi_ = nullptr;
  std::vector<HttpRequest*> active_;
  long last_frame_ = -1;
  RequestOptions defaults_;
};

}  // namespace engine::net
