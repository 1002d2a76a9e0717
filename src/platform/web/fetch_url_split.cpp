// FetchHttpClient::SplitUrl (fetch_http.h): the browser build splits
// addresses with the browser's own URL parser, the one its fetch() will use,
// so the policy judges exactly what is fetched.
#include <emscripten/emscripten.h>

#include <algorithm>

#include "platform/web/fetch_http.h"
#include "platform/web/js_string.h"

// clang-format off
// Writes "scheme\nhost\nport\npath\nquery" (malloc'd), or returns null when
// the text is not an absolute URL.
EM_JS(char*, tombeck_split_url, (const char* text), {
  let u;
  try { u = new URL(UTF8ToString(text)); } catch (e) { return 0; }
  const host = u.hostname;
  const parts = [u.protocol.slice(0, -1), host, u.port, u.pathname || "/", u.search.slice(1)];
  const joined = parts.join("\n");
  return Module.tombeckCString(joined);
});
// clang-format on

namespace platform {

std::optional<engine::net::UrlParts> FetchHttpClient::SplitUrl(const std::string& url) const {
  char* raw = tombeck_split_url(url.c_str());
  if (!raw) return std::nullopt;
  const std::string joined = engine::compat::TakeJsString(raw);
  std::string fields[5];
  std::size_t at = 0;
  for (int k = 0; k < 5; ++k) {
    const std::size_t end = k < 4 ? joined.find('\n', at) : joined.size();
    if (end == std::string::npos) return std::nullopt;  // a newline inside a field: not a URL we fetch
    fields[k] = joined.substr(at, end - at);
    at = end + 1;
  }
  engine::net::UrlParts parts{fields[0], fields[1], fields[2], fields[3].empty() ? "/" : fields[3], fields[4]};
  std::transform(parts.scheme.begin(), parts.scheme.end(), parts.scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return parts;
}

}  // namespace platform
