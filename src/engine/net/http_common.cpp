// What HttpClient and HttpRequest do the same over every transport (curl on
// the desktop, the browser's fetch in the web build): making requests, and
// starting and failing one (the address rules are checked before anything is
// sent, and a failure names the address and why).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/net/http_request.h"
#include "engine/net/url_policy.h"

namespace engine::net {

// The derived transport is already destroyed by now, so AbandonAll works only on the base's list
// and on the requests themselves.
HttpClient::~HttpClient() { AbandonAll(); }

HttpClient& HttpClient::Default() { return Engine::Instance().http(); }

// The defaults are copied into the request, so a later SetDefaultOptions does not change requests
// already made.
std::shared_ptr<HttpRequest> HttpClient::Get(std::string url) { return Get(std::move(url), defaults_); }

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, RequestOptions options) {
  return CreateRequest(std::move(url), options);
}

std::shared_ptr<HttpRequest> HttpClient::Post(std::string url, std::string body, HttpHeaders headers,
                                              RequestOptions options) {
  std::shared_ptr<HttpRequest> request = CreateRequest(std::move(url), options);
  // Set before anything can fail, so that method() and the error text say POST.
  request->post_ = true;
  request->SetPost(std::move(body), std::move(headers));
  return request;
}

void HttpClient::PollOncePerFrame(long frame) {
  if (frame == last_frame_) return;
  // Recorded before Poll runs, so a nested call for the same frame returns at once. The field
  // starts at -1, so frame 0 does poll.
  last_frame_ = frame;
  Poll();
}

bool HttpClient::Add(HttpRequest* request) {
  active_.push_back(request);
  return true;
}

void HttpClient::Remove(HttpRequest* request) {
  active_.erase(std::remove(active_.begin(), active_.end(), request), active_.end());
}

void HttpClient::AbandonAll() {
  for (HttpRequest* request : std::vector<HttpRequest*>(active_)) {
    request->active_ = false;
    // With both fields cleared, the request's destructor can run after the client's without
    // calling Remove on a dead object.
    request->client_ = nullptr;
    if (IsPending(request->state_)) request->Fail(RequestState::TransferError, "the HTTP client shut down");
  }
  active_.clear();
}

HttpRequest::HttpRequest(HttpClient* client, std::string url, RequestOptions options)
    : client_(client), url_(std::move(url)), current_url_(url_), options_(options) {}

// The client's list holds raw pointers, so a request dropped in mid-transfer has to leave it here.
HttpRequest::~HttpRequest() { Detach(); }

void HttpRequest::Send() {
  if (state_ != RequestState::Initial) return;
  if (!client_) {
    Fail(RequestState::TransferError, "the HTTP client is gone");
    return;
  }
  if (std::string why = Check(url_); !why.empty()) {
    Fail(RequestState::NotAllowed, why);
    return;
  }
  started_ = std::chrono::steady_clock::now();
  if (!Start(url_, options_.totalTimeoutMs)) {
    Fail(RequestState::TransferError, "could not start the transfer");
    return;
  }
  active_ = true;
  // Set after Start returns, so an outcome Start had recorded itself would be overwritten.
  state_ = RequestState::Processing;
}

std::string HttpRequest::Check(const std::string& url) const {
  return client_ ? CheckFetchUrl(url, *client_) : "the HTTP client is gone";
}

void HttpRequest::Detach() {
  if (active_ && client_) client_->Remove(this);
  active_ = false;
}

// Records the outcome only; the request stays in the client's list until Detach. After a redirect
// the message names the hop that failed, since current_url_ is used.
void HttpRequest::Fail(RequestState state, const std::string& why) {
  state_ = state;
  error_ = std::string(method()) + " " + current_url_ + " failed (" + ToString(state) + "): " + why;
}

}  // namespace engine::net
