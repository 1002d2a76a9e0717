/*
 * Decides from a URL's scheme and host whether it may be fetched, giving an empty string for yes
 * and a reason for no. The client that will do the transfer also splits the URL, so check and
 * fetch cannot read it differently.
 */
#include "engine/net/url_policy.h"

#include <arpa/inet.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/net/http_client.h"

namespace engine::net {

bool IsLoopbackHost(const std::string& host) {
  std::string h = host;
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (h == "localhost") return true;
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') {
    in6_addr a6{};
    // The brackets are cut off first: "[::1]" is parsed as "::1".
    return inet_pton(AF_INET6, h.substr(1, h.size() - 2).c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
  }
  in_addr a4{};
  if (inet_pton(AF_INET, h.c_str(), &a4) != 1) return false;
  return (ntohl(a4.s_addr) >> 24) == 127;
}

std::optional<UrlParts> SplitUrl(const std::string& url) { return HttpClient::Default().SplitUrl(url); }

std::string CheckFetchUrl(const std::string& url) { return CheckFetchUrl(url, HttpClient::Default()); }

std::string CheckFetchUrl(const std::string& url, const HttpClient& client) {
  if (url.empty()) return "no address given";
  auto parts = client.SplitUrl(url);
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
