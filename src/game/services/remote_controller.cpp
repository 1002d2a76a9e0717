/*
 * Fetches a JSON document over HTTP and lets its app record replace the stored one when it is
 * newer. SetEndpoint keeps a normalised base address, the constructor turns it into two full URLs,
 * and Initilize runs the Get_Json coroutine on the Android one. The URLs are const, so the
 * endpoint must be set before the controller is constructed. One successful body feeds both the
 * app record and the analytics step.
 */
#include "game/services/remote_controller.h"

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/net/http_client.h"
#include "engine/net/url_policy.h"
#include "engine/time.h"
#include "game/data/data_api_controller.h"
#include "game/services/remote_analytics.h"
#include "game/services/remote_config_reader.h"

namespace tombeck {
namespace {

// The endpoint the running engine's game was set up with.
struct ConfigEndpointSetting {
  std::string endpoint;
};
std::string& EndpointSetting() { return engine::ClassWide<ConfigEndpointSetting>().endpoint; }

// An empty base gives an empty URL, not a bare path; Get_Json relies on that to report a missing
// endpoint instead of a request error.
std::string UrlFor(const std::string& path) {
  const std::string& base = EndpointSetting();
  return base.empty() ? std::string() : base + path;
}

void Warn(const std::string& what) { engine::Debug::LogWarning("RemoteController: " + what); }

// Keeps the downloaded record when it is newer than the stored one.
void Apply(const std::string& url, const std::string& body) {
  std::shared_ptr<AppInfor> downloaded;
  try {
    downloaded = ReadRemoteAppInfor(body);
  } catch (const RemoteConfigError& e) {
    // A body that cannot be read costs only a warning; the stored record is not touched.
    Warn(url + ": " + e.what());
    return;
  }
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const std::shared_ptr<AppInfor> stored = api->GetAppInfo();
  if (!stored) return;  // no record to compare against
  if (IsNewerAppInfor(*downloaded, *stored)) api->UpdateAppInfor(downloaded);
}

}  // namespace

std::string RemoteController::SetEndpoint(const std::string& base) {
  if (base.empty()) {
    EndpointSetting().clear();
    return {};
  }
  const auto parts = engine::net::SplitUrl(base);
  if (!parts) return "\"" + base + "\" is not an address (expected scheme://host[:port])";
  if (std::string why = engine::net::CheckFetchUrl(base); !why.empty()) return "\"" + base + "\": " + why;
  if (parts->path != "/" || !parts->query.empty() || base.find('#') != std::string::npos)
    return "\"" + base + "\" must be a base address without a path (scheme://host[:port])";
  if (base.find('@') != std::string::npos) return "\"" + base + "\" must not carry a user name or password";
  std::string normal = parts->scheme + "://" + parts->host;
  if (!parts->port.empty()) normal += ":" + parts->port;
  EndpointSetting() = normal;
  return {};
}

const std::string& RemoteController::Endpoint() { return EndpointSetting(); }

RemoteController::RemoteController()
    : Url_Str_Android(UrlFor("/Adc/tombeck_android.json")), Url_Str_IOS(UrlFor("/Adc/tombeck_ios.json")) {}

void RemoteController::Initilize(engine::Callback callBack) {
  StartCoroutine(Get_Json(Url_Str_Android, std::move(callBack)));
}

// `url` is taken by value because the coroutine lives on across frames, after the caller's
// argument may be gone.
engine::Routine RemoteController::Get_Json(std::string url, engine::Callback callBack) {
  auto& client = engine::net::HttpClient::Default();
  const auto request = client.Get(url);
  request->Send();
  while (engine::net::IsPending(request->state())) {
    co_await engine::NextFrame{};
    client.PollOncePerFrame(engine::Time::frameCount());
  }
  // Finished without success means the server answered with an error status; any other end state
  // has no status to report, only an error text.
  if (request->state() == engine::net::RequestState::Finished && request->isSuccessful()) {
    Apply(url, request->text());
    ApplyRemoteAnalytics(url, request->text());
  } else if (request->state() == engine::net::RequestState::Finished) {
    Warn("GET " + url + " answered " + std::to_string(request->status()));
  } else {
    Warn(url.empty() ? std::string("no remote configuration endpoint is set") : request->error());
  }
  engine::Call(callBack);
}

}  // namespace tombeck
