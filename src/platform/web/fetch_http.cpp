// The browser build's HTTP client: the page's fetch(), polled once a frame
// like the desktop's curl transfers. The same limits hold: every address and
// the final one after redirects pass CheckFetchUrl, a total time-out aborts
// the request, and the body is counted as it streams in and cut at the cap.
// The browser follows redirects itself (a page cannot see the hops), so the
// final address is checked before the body is kept.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/web/fetch_http.h"
#include "platform/web/js_string.h"

// clang-format off
// A POST passes its headers as a JSON list of [name, value] pairs and its
// body as bytes (copied at once); `gzip` compresses the body in the page
// first (CompressionStream), `keepalive` lets it outlive the page. A
// keepalive request goes out at once, uncompressed: a page that is leaving
// may be gone before a compression (which takes a turn of its own) is done.
EM_JS(int, tombeck_fetch_start, (const char* url, int timeout_ms, int max_bytes, const char* headers_json,
                                 const std::uint8_t* body, int body_size, int is_post, int gzip, int keepalive), {
  const table = Module.tombeckFetches || (Module.tombeckFetches = {next: 1});
  const id = table.next++;
  const entry = table[id] = {state: 0, status: 0, body: null, error: "", url: UTF8ToString(url), redirected: false};
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeout_ms);
  const init = {signal: abort.signal, credentials: "omit", cache: "no-store"};
  let payload = null;
  if (is_post) {
    init.method = "POST";
    init.headers = JSON.parse(UTF8ToString(headers_json));
    init.keepalive = !!keepalive;
    payload = HEAPU8.slice(body, body + body_size);
  }
  (async () => {
    try {
      if (payload && gzip && !keepalive) {
        const zipped = new Blob([payload]).stream().pipeThrough(new CompressionStream("gzip"));
        payload = new Uint8Array(await new Response(zipped).arrayBuffer());
        init.headers.push(["Content-Encoding", "gzip"]);
      }
      if (payload) init.body = payload;
      const response = await fetch(entry.url, init);
      entry.status = response.status;
      entry.redirected = response.redirected;
      if (response.url) entry.url = response.url;
      const reader = response.body.getReader();
      const parts = [];
      let size = 0;
      for (;;) {
        const chunk = await reader.read();
        if (chunk.done) break;
        size += chunk.value.length;
        if (size > max_bytes) { abort.abort(); entry.state = 3; return; }
        parts.push(chunk.value);
      }
      const body = new Uint8Array(size);
      let at = 0;
      for (const p of parts) { body.set(p, at); at += p.length; }
      entry.body = body;
      entry.state = 1;
    } catch (e) {
      entry.error = String(e && e.message || e);
      entry.state = abort.signal.aborted ? 4 : 2;
    } finally {
      clearTimeout(timer);
    }
  })();
  return id;
});

// 0 running, 1 done, 2 failed, 3 body over the cap, 4 timed out.
EM_JS(int, tombeck_fetch_state, (int id), { return Module.tombeckFetches[id].state; });
EM_JS(int, tombeck_fetch_status, (int id), { return Module.tombeckFetches[id].status; });
EM_JS(int, tombeck_fetch_redirected, (int id), { return Module.tombeckFetches[id].redirected ? 1 : 0; });
EM_JS(int, tombeck_fetch_body_size, (int id), {
  const b = Module.tombeckFetches[id].body;
  return b ? b.length : 0;
});
EM_JS(void, tombeck_fetch_body, (int id, std::uint8_t* out), { HEAPU8.set(Module.tombeckFetches[id].body, out); });
// Text fields come back malloc'd; the caller frees them.
EM_JS(char*, tombeck_fetch_text, (int id, int which), {
  const e = Module.tombeckFetches[id];
  const text = which == 0 ? e.url : e.error;
  return Module.tombeckCString(text);
});
EM_JS(void, tombeck_fetch_forget, (int id), { delete Module.tombeckFetches[id]; });
// clang-format on

namespace platform {

using engine::net::HttpHeaders;
using engine::net::HttpRequest;
using engine::net::RequestOptions;
using engine::net::RequestState;

namespace {

std::string TakeText(int id, int which) { return engine::compat::TakeJsString(tombeck_fetch_text(id, which)); }

}  // namespace

void FetchHttpClient::Poll() {
  for (HttpRequest* request : std::vector<HttpRequest*>(active_)) {
    auto* fetch = static_cast<FetchHttpRequest*>(request);
    const int state = tombeck_fetch_state(fetch->id_);
    if (state != 0) fetch->OnTransferDone(state);
  }
}

std::shared_ptr<HttpRequest> FetchHttpClient::CreateRequest(std::string url, RequestOptions options) {
  return std::shared_ptr<HttpRequest>(new FetchHttpRequest(this, std::move(url), options));
}

FetchHttpRequest::~FetchHttpRequest() {
  Detach();
  if (id_) tombeck_fetch_forget(id_);
}

bool FetchHttpRequest::Start(const std::string& url, long timeout_ms) {
  if (!options_.caFile.empty()) return false;  // the browser trusts its own authorities only
  const int cap = static_cast<int>(std::min<std::size_t>(options_.maxBodyBytes, 0x7fffffff));
  std::string headers = "[]";
  if (post_) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, value] : post_headers_) list.push_back({name, value});
    headers = list.dump();
  }
  if (id_) tombeck_fetch_forget(id_);
  id_ =
      tombeck_fetch_start(url.c_str(), static_cast<int>(timeout_ms), cap, headers.c_str(),
                          reinterpret_cast<const std::uint8_t*>(post_body_.data()), static_cast<int>(post_body_.size()),
                          post_ ? 1 : 0, options_.gzipBody ? 1 : 0, options_.keepalive ? 1 : 0);
  return client_ && static_cast<FetchHttpClient*>(client_)->Add(this);
}

void FetchHttpRequest::SetPost(std::string body, HttpHeaders headers) {
  post_body_ = std::move(body);  // the page compresses it when asked (gzipBody)
  post_headers_ = std::move(headers);
}

void FetchHttpRequest::OnTransferDone(int fetch_state) {
  const int id = id_;
  Detach();
  if (fetch_state == 3) {
    Fail(RequestState::BodyTooLarge, "the body is larger than " + std::to_string(options_.maxBodyBytes) + " bytes");
    return;
  }
  if (fetch_state == 4) {
    Fail(RequestState::Timeout, "no answer within " + std::to_string(options_.totalTimeoutMs) + " ms");
    return;
  }
  if (fetch_state == 2) {
    Fail(RequestState::ConnectionError, TakeText(id, 1));
    return;
  }
  const std::string final_url = TakeText(id, 0);
  if (tombeck_fetch_redirected(id)) {
    redirects_ = 1;  // at least one; the browser does not say how many
    if (std::string why = Check(final_url); !why.empty()) {
      current_url_ = final_url;
      Fail(RequestState::NotAllowed, "redirect to " + final_url + " refused: " + why);
      return;
    }
    current_url_ = final_url;
  }
  status_ = tombeck_fetch_status(id);
  body_.resize(static_cast<std::size_t>(tombeck_fetch_body_size(id)));
  if (!body_.empty()) tombeck_fetch_body(id, reinterpret_cast<std::uint8_t*>(body_.data()));
  state_ = RequestState::Finished;
}

}  // namespace platform
