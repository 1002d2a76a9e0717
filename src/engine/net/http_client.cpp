/*
 * Drives all curl transfers through one multi handle on the caller's thread. Requests join through
 * Add, Poll advances them and hands each finished one its result code, and the request then leaves
 * or joins again for a redirect. The list holds plain pointers and owns no request.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine::net {

HttpClient::HttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (HttpRequest* request : std::vector<HttpRequest*>(active_)) {
    curl_multi_remove_handle(multi_, request->easy_);
    request->active_ = false;
    // A request may outlive the client; without the pointer its Detach skips Remove and a later
    // Send fails cleanly. Its easy handle stays its own to free.
    request->client_ = nullptr;
    if (IsPending(request->state_)) request->Fail(RequestState::TransferError, "the HTTP client shut down");
  }
  active_.clear();
  if (multi_) curl_multi_cleanup(multi_);
}

bool HttpClient::Add(HttpRequest* request) {
  if (!multi_ || curl_multi_add_handle(multi_, request->easy_) != CURLM_OK) return false;
  active_.push_back(request);
  return true;
}

void HttpClient::Remove(HttpRequest* request) {
  curl_multi_remove_handle(multi_, request->easy_);
  active_.erase(std::remove(active_.begin(), active_.end(), request), active_.end());
}

void HttpClient::Poll() {
  if (!multi_ || active_.empty()) return;
  int running = 0;
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest* request = nullptr;
    // Configure stored the request's address on the handle, which leads back from curl's message
    // to the object.
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    const CURLcode code = msg->data.result;
    // A redirect re-adds the handle, which may invalidate `msg`: copy first.
    if (request) request->OnTransferDone(code);
  }
}

void HttpClient::PollOncePerFrame(long frame) {
  if (frame == last_frame_) return;
  last_frame_ = frame;
  Poll();
}

}  // namespace engine::net
