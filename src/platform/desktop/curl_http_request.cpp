// One request of the desktop's HTTP client (curl_http.h): an easy handle in
// the client's multi handle, the body capped as curl decodes it, redirects
// followed by hand.
#include <curl/curl.h>
#include <zlib.h>

#include <algorithm>

#include "platform/desktop/curl_http.h"

namespace platform {

using engine::net::HttpHeaders;
using engine::net::RequestState;

namespace {

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// How a finished curl transfer maps onto the states routines poll.
RequestState StateOf(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return RequestState::Timeout;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return RequestState::ConnectionError;
    case CURLE_FILESIZE_EXCEEDED:
      return RequestState::BodyTooLarge;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return RequestState::NotAllowed;
    default:
      return RequestState::TransferError;
  }
}

// The gzip form of `text` (zlib's deflate with a gzip wrapper).
std::string Gzip(const std::string& text) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return done == Z_STREAM_END ? out : std::string();
}

}  // namespace

CurlHttpRequest::~CurlHttpRequest() {
  Detach();
  if (easy_) curl_easy_cleanup(easy_);
  curl_slist_free_all(static_cast<curl_slist*>(header_list_));
}

void CurlHttpRequest::SetPost(std::string body, HttpHeaders headers) {
  post_body_ = options_.gzipBody ? Gzip(body) : std::move(body);
  post_headers_ = std::move(headers);
  if (options_.gzipBody) post_headers_.emplace_back("Content-Encoding", "gzip");
}

bool CurlHttpRequest::Start(const std::string& url, long timeout_ms) {
  return Configure(url, timeout_ms) && client_ && static_cast<CurlHttpClient*>(client_)->Add(this);
}

std::size_t CurlHttpRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto* request = static_cast<CurlHttpRequest*>(self);
  const std::size_t n = size * count;
  // curl hands us decoded bytes here, so a compressed body is capped on what it inflates to.
  if (request->body_.size() + n > request->options_.maxBodyBytes) {
    request->over_cap_ = true;
    return 0;  // curl ends the transfer with CURLE_WRITE_ERROR
  }
  request->body_.append(data, n);
  return n;
}

bool CurlHttpRequest::Configure(const std::string& url, long timeout_ms) {
  if (!easy_) easy_ = curl_easy_init();
  if (!easy_) return false;
  curl_easy_reset(easy_);
  curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
  if (post_) {
    curl_easy_setopt(easy_, CURLOPT_POST, 1L);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, post_body_.data());
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post_body_.size()));
    curl_slist_free_all(static_cast<curl_slist*>(header_list_));
    curl_slist* list = curl_slist_append(nullptr, "Expect:");  // no 100-continue round trip
    for (const auto& [name, value] : post_headers_) list = curl_slist_append(list, (name + ": " + value).c_str());
    header_list_ = list;
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, list);
  } else {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // Never a proxy from the environment (http_proxy, ALL_PROXY, …): the
  // address checks see the URL's host, and a proxy would be another one.
  curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);  // redirects are checked and followed by hand
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.caFile.empty()) {
    curl_easy_setopt(easy_, CURLOPT_CAINFO, options_.caFile.c_str());
    curl_easy_setopt(easy_, CURLOPT_CAPATH, nullptr);  // only the given authorities
  }
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
  curl_easy_setopt(easy_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options_.maxBodyBytes));
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, "Tombeck");
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlHttpRequest::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PRIVATE, this);
  curl_error_[0] = '\0';
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, curl_error_);
  return true;
}

void CurlHttpRequest::OnTransferDone(int curl_code) {
  const auto code = static_cast<CURLcode>(curl_code);
  Detach();
  if (code != CURLE_OK) {
    if (over_cap_ || code == CURLE_FILESIZE_EXCEEDED) {
      Fail(RequestState::BodyTooLarge, "the body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes");
      return;
    }
    std::string why = curl_easy_strerror(code);
    if (curl_error_[0] != '\0') why += std::string(" (") + curl_error_ + ")";
    Fail(StateOf(code), why);
    return;
  }
  long status = 0;
  curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  status_ = status;
  char* location = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location);
  if (!IsRedirectStatus(status) || location == nullptr) {
    state_ = RequestState::Finished;
    return;
  }

  const std::string target = location;
  if (redirects_ >= options_.maxRedirects) {
    Fail(RequestState::NotAllowed, "more than " + std::to_string(options_.maxRedirects) + " redirects");
    return;
  }
  if (std::string why = Check(target); !why.empty()) {
    Fail(RequestState::NotAllowed, "redirect to " + target + " refused: " + why);
    return;
  }
  const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  const long left = options_.totalTimeoutMs - static_cast<long>(spent.count());
  if (left <= 0) {
    Fail(RequestState::Timeout, "the total time-out ran out while following redirects");
    return;
  }
  ++redirects_;
  // As browsers do: 301, 302 and 303 go on as a GET, 307 and 308 repeat the POST.
  if (post_ && status != 307 && status != 308) post_ = false;
  current_url_ = target;
  body_.clear();
  status_ = 0;
  if (!Start(target, left)) {
    Fail(RequestState::TransferError, "could not start the transfer");
    return;
  }
  active_ = true;
}

}  // namespace platform
