// The desktop's HTTP client (curl_http.h): curl's multi handle, polled once a
// frame, and curl's URL parser for the address rules.
#include "platform/desktop/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace platform {

using engine::net::HttpRequest;
using engine::net::IsPending;
using engine::net::RequestOptions;
using engine::net::RequestState;
using engine::net::UrlParts;

namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
  void operator()(char* s) const { curl_free(s); }
};

// A component the URL lacks comes back as an empty string. Curl allocates the text, so it is
// copied out and the original released with curl_free by the deleter.
std::string Part(CURLU* u, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(u, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return std::string(raw);
}

}  // namespace

std::optional<UrlParts> CurlHttpClient::SplitUrl(const std::string& url) const {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return std::nullopt;
  // NON_SUPPORT_SCHEME: parse any scheme so that the policy, not the parser,
  // says why "gopher://…" is refused.
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  parts.scheme = Part(u.get(), CURLUPART_SCHEME);
  // Schemes are case-insensitive, so "HTTPS" is stored as "https" and later comparisons can be
  // exact. The unsigned char parameter matters because tolower is undefined for negative values.
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  parts.host = Part(u.get(), CURLUPART_HOST);
  parts.port = Part(u.get(), CURLUPART_PORT);
  parts.path = Part(u.get(), CURLUPART_PATH);
  if (parts.path.empty()) parts.path = "/";
  parts.query = Part(u.get(), CURLUPART_QUERY);
  return parts;
}

CurlHttpClient::CurlHttpClient() {
  // The global setup belongs to the process, not to one client; call_once keeps further clients,
  // even on other threads, from repeating it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  multi_ = curl_multi_init();
}

CurlHttpClient::~CurlHttpClient() {
  // Easy handles must leave the multi handle before it is cleaned up. Curl is called directly here
  // because Remove also enters HttpClient::Remove, the base bookkeeping, while active_ is being
  // walked.
  for (HttpRequest* request : active_) curl_multi_remove_handle(multi_, static_cast<CurlHttpRequest*>(request)->easy_);
  AbandonAll();
  if (multi_) curl_multi_cleanup(multi_);
}

std::shared_ptr<HttpRequest> CurlHttpClient::CreateRequest(std::string url, RequestOptions options) {
  // The request's constructor is private and open to this class as a friend; make_shared could not
  // reach it, hence the plain new.
  return std::shared_ptr<HttpRequest>(new CurlHttpRequest(this, std::move(url), options));
}

bool CurlHttpClient::Add(HttpRequest* request) {
  // Curl goes first, so a handle it refuses is never registered with the base class. This is also
  // where a failed curl_multi_init surfaces: with multi_ null, every Add returns false.
  if (!multi_ || curl_multi_add_handle(multi_, static_cast<CurlHttpRequest*>(request)->easy_) != CURLM_OK) return false;
  return HttpClient::Add(request);
}

void CurlHttpClient::Remove(HttpRequest* request) {
  curl_multi_remove_handle(multi_, static_cast<CurlHttpRequest*>(request)->easy_);
  HttpClient::Remove(request);
}

void CurlHttpClient::Poll() {
  if (!multi_ || active_.empty()) return;
  int running = 0;
  // Does whatever work is possible now and returns without waiting, so transfers progress only as
  // often as Poll is called. Finished ones are then collected from the message queue.
  curl_multi_perform(multi_, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CurlHttpRequest* request = nullptr;
    // The private pointer attached to the easy handle leads from curl's message back to the
    // request object; a handle with none leaves request null and is skipped.
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&request));
    const CURLcode code = msg->data.result;
    // A redirect re-adds the handle, which may invalidate `msg`: copy first.
    if (request) request->OnTransferDone(code);
  }
}

}  // namespace platform
