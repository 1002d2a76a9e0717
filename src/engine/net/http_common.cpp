// What HttpClient and HttpRequest do the same over both transports (curl on
// the desktop, the browser's fetch in the web build): making requests, and
// starting and failing one (the address rules are checked before anything is
// sent, and a failure names the address and why).
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/url_policy.h"

namespace engine::net {

HttpClient& HttpClient::Default() {
  static HttpClient client;
  return client;
}

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url) { return Get(std::move(url), defaults_); }

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, RequestOptions options) {
  return std::shared_ptr<HttpRequest>(new HttpRequest(this, std::move(url), options));
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                                              RequestOptions options) {
  std::shared_ptr<HttpRequest> request(new HttpRequest(this, std::move(url), options));
  request->SetPost(std::move(body), std::move(headers));
  return request;
}

void HttpRequest::Send() {
  if (state_ != RequestState::Initial) return;
  if (std::string why = CheckFetchUrl(url_); !why.empty()) {
    Fail(RequestState::NotAllowed, why);
    return;
  }
  if (!client_) {
    Fail(RequestState::TransferError, "the HTTP client is gone");
    return;
  }
  started_ = std::chrono::steady_clock::now();
  if (!Configure(url_, options_.totalTimeoutMs) || !client_->Add(this)) {
    Fail(RequestState::TransferError, "could not start the transfer");
    return;
  }
  active_ = true;
  state_ = RequestState::Processing;
}

void HttpRequest::Fail(RequestState state, const std::string& why) {
  state_ = state;
  error_ = std::string(method()) + " " + current_url_ + " failed (" + ToString(state) + "): " + why;
}

}  // namespace engine::net
