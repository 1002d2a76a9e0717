/*
 * Joins the engine's back-end interface to the SQLite, curl and PATH implementations, each method
 * creating its object anew and keeping no state here.
 */
#include "platform/desktop/desktop_backends.h"

#include "platform/desktop/curl_http.h"
#include "platform/desktop/desktop_activity.h"
#include "platform/desktop/sqlite_outbox.h"
#include "platform/desktop/sqlite_storage.h"

namespace platform {

std::unique_ptr<engine::Storage> DesktopBackends::OpenStorage(const std::string& dataDir) {
  return engine::OpenSqliteStorage(dataDir);
}

engine::GameStorage DesktopBackends::OpenStorageForGame(const std::string& dataDir, double busyWaitSeconds) {
  return engine::OpenSqliteStorageForGame(dataDir, busyWaitSeconds);
}

std::unique_ptr<engine::analytics::Outbox> DesktopBackends::OpenOutbox(engine::Storage& storage) {
  return engine::analytics::OpenSqliteOutbox(storage);
}

std::unique_ptr<engine::net::HttpClient> DesktopBackends::CreateHttpClient() {
  return std::make_unique<CurlHttpClient>();
}

std::shared_ptr<engine::platform_bridge::Activity> DesktopBackends::CreateActivity() {
  // Default options: the folders come from the process's PATH, and with no own package set, only
  // programs found there are listed.
  return std::make_shared<engine::platform_bridge::DesktopActivity>();
}

std::shared_ptr<engine::HostBackends> MakeDesktopBackends() { return std::make_shared<DesktopBackends>(); }

engine::EngineOptions DesktopEngineOptions(std::string dataDir, std::string assetsDir) {
  engine::EngineOptions options = engine::EngineOptions::With(std::move(dataDir), std::move(assetsDir));
  // Set after With, so the desktop set replaces whatever back-ends With left in the options.
  options.backends = MakeDesktopBackends();
  return options;
}

}  // namespace platform
