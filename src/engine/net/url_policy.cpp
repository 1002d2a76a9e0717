/*
 * Decides from the text of an address whether it may be fetched, without any name lookup.
 * CheckFetchUrl splits the URL with curl's own parser, then judges host and scheme, and asks
 * IsLoopbackHost only for plain http. Requests call it before the first hop and before each
 * redirect.
 */
#include "engine/net/url_policy.h"

#include <arpa/inet.h>
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <memory>

namespace engine::net {
#ifndef __EMSCRIPTEN__  // the browser build splits with the browser's own parser (net/web)
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlStringDeleter {
  void operator()(char* s) const { curl_free(s); }
};

// A part that is absent and one curl cannot return both come back empty.
std::string Part(CURLU* u, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(u, part, &raw, 0) != CURLUE_OK || raw == nullptr) return {};
  // curl allocated the string, so curl_free must release it, even if the copy below throws.
  std::unique_ptr<char, CurlStringDeleter> owned(raw);
  return std::string(raw);
}

}  // namespace

std::optional<UrlParts> SplitUrl(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u) return std::nullopt;
  // NON_SUPPORT_SCHEME: parse any scheme so that the policy, not the parser,
  // says why "gopher://…" is refused.
  if (curl_url_set(u.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  parts.scheme = Part(u.get(), CURLUPART_SCHEME);
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  parts.host = Part(u.get(), CURLUPART_HOST);
  parts.port = Part(u.get(), CURLUPART_PORT);
  parts.path = Part(u.get(), CURLUPART_PATH);
  if (parts.path.empty()) parts.path = "/";
  parts.query = Part(u.get(), CURLUPART_QUERY);
  return parts;
}
#endif

bool IsLoopbackHost(const std::string& host) {
  std::string h = host;
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (h == "localhost") return true;
  // The length test keeps "[]" out, so the text between the brackets is not empty.
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') {
    in6_addr a6{};
    return inet_pton(AF_INET6, h.substr(1, h.size() - 2).c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
  }
  in_addr a4{};
  // inet_pton takes only four dotted decimal numbers, so other names and short forms such as
  // "127.1" are not loopback here.
  if (inet_pton(AF_INET, h.c_str(), &a4) != 1) return false;
  return (ntohl(a4.s_addr) >> 24) == 127;
}

std::string CheckFetchUrl(const std::string& url) {
  if (url.empty()) return "no address given";
  auto parts = SplitUrl(url);
  if (!parts) return "not an absolute URL";
  if (parts->host.empty()) return "the URL names no host";
  if (parts->scheme == "https") return {};
  if (parts->scheme == "http") {
    if (IsLoopbackHost(parts->host)) return {};
    return "plain http is only allowed for loopback hosts";
  }
  return "scheme \"" + parts->scheme + "\" is not allowed (https only)";
}

}  // namespace engine::net
