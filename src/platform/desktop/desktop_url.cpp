/*
 * Turns a link into one a desktop browser can open, or nullopt when it is refused: store links are
 * rewritten, web links pass unchanged.
 */
#include "platform/desktop/desktop_url.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool IsPackageName(std::string_view s) {
  // The unsigned char matters: isalnum is undefined for negative values. Refusing '&' and '%'
  // keeps extra parameters out of the rewritten link.
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_'; });
}

}  // namespace

std::optional<std::string> DesktopUrlFor(const std::string& url) {
  if (url.empty() || url.size() > 2048) return std::nullopt;
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; })) return std::nullopt;
  constexpr std::string_view kMarket = "market://details?id=";
  if (StartsWith(url, kMarket)) {
    const std::string_view package = std::string_view(url).substr(kMarket.size());
    if (!IsPackageName(package)) return std::nullopt;
    return "https://play.google.com/store/apps/details?id=" + std::string(package);
  }
  if (StartsWith(url, "https://") || StartsWith(url, "http://")) {
    const std::size_t host_start = url.find("//") + 2;
    if (host_start >= url.size() || url[host_start] == '/') return std::nullopt;
    return url;
  }
  return std::nullopt;
}

}  // namespace platform
