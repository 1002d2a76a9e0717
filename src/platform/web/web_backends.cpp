/*
 * Builds, on request, the objects through which the engine reaches the browser; each call makes a
 * new one and passes it to the caller. The folder, the wait and the storage arguments are ignored,
 * since the page's own database stands behind both the store and the outbox. The activity finds no
 * launch intent for a package, so a caller that asks before starting has nothing to start.
 */
#include "platform/web/web_backends.h"

#include "engine/platform_bridge/platform_bridge.h"
#include "platform/web/fetch_http.h"
#include "platform/web/indexed_db_storage.h"
#include "platform/web/page_outbox.h"

namespace platform {
namespace {

namespace bridge = engine::platform_bridge;

// A page can neither list nor start the phone's programs: the game's store
// link is taken instead (UtilitiesScript).
class PagePackages : public bridge::PackageManager {
 public:
  std::vector<bridge::PackageInfo> GetInstalledPackages(int) const override { return {}; }
  std::optional<bridge::Intent> GetLaunchIntentForPackage(const std::string&) const override { return std::nullopt; }
};

class PageActivity : public bridge::Activity {
 public:
  bridge::PackageManager& GetPackageManager() override { return packages_; }
  void StartActivity(const bridge::Intent& intent) override {
    // Throws instead of returning quietly, so a caller that skipped the nullopt above does not
    // take the program for started.
    throw bridge::BridgeError("a page cannot start " + intent.packageName);
  }

 private:
  PagePackages packages_;
};

}  // namespace

// A StorageError from the constructor reaches the caller here; OpenStorageForGame is the call that
// falls back to memory.
std::unique_ptr<engine::Storage> WebBackends::OpenStorage(const std::string&) {
  return std::make_unique<engine::IndexedDbStorage>();
}

engine::GameStorage WebBackends::OpenStorageForGame(const std::string&, double) {
  return engine::OpenIndexedDbStorageForGame();
}

std::unique_ptr<engine::analytics::Outbox> WebBackends::OpenOutbox(engine::Storage&) {
  return engine::analytics::OpenPageOutbox();
}

std::unique_ptr<engine::net::HttpClient> WebBackends::CreateHttpClient() { return std::make_unique<FetchHttpClient>(); }

std::shared_ptr<bridge::Activity> WebBackends::CreateActivity() { return std::make_shared<PageActivity>(); }

std::shared_ptr<engine::HostBackends> MakeWebBackends() { return std::make_shared<WebBackends>(); }

}  // namespace platform
