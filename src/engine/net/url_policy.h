#pragma once
// Which addresses the game may fetch: https anywhere, plain http only on the
// loopback interface (local test servers). Everything else (file:, ftp:,
// http to a real host) is refused before a connection is made, and the same
// check runs again on every redirect target.
#include <optional>
#include <string>

namespace engine::net {

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // IPv6 hosts keep their brackets: "[::1]"
  std::string port;    // empty when the URL names none
  std::string path;    // "/" when the URL names none
  std::string query;   // without "?"
};

class HttpClient;

// Splits an absolute URL as the running engine's client reads it
// (HttpClient::SplitUrl); nullopt when it is not one.
std::optional<UrlParts> SplitUrl(const std::string& url);

// 127.0.0.0/8, [::1] and "localhost".
bool IsLoopbackHost(const std::string& host);

// Empty when `url` may be fetched, otherwise why not: as `client` reads the
// address, or the running engine's client.
std::string CheckFetchUrl(const std::string& url, const HttpClient& client);
std::string CheckFetchUrl(const std::string& url);

}  // namespace engine::net
