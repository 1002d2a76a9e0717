#pragma once
// The browser's back-ends for the engine (engine/host_backends.h): the page's
// IndexedDB database for the store and its "analytics" store for the outbox
// (both read by tombeck_pre.js before the game starts), the page's fetch for
// HTTP, and no phone platform: no package is installed, none starts.
#include <memory>

#include "engine/host_backends.h"

namespace platform {

class WebBackends : public engine::HostBackends {
 public:
  // The page has one database, whatever the data folder is called.
  std::unique_ptr<engine::Storage> OpenStorage(const std::string& dataDir) override;
  engine::GameStorage OpenStorageForGame(const std::string& dataDir, double busyWaitSeconds) override;
  std::unique_ptr<engine::analytics::Outbox> OpenOutbox(engine::Storage& storage) override;
  std::unique_ptr<engine::net::HttpClient> CreateHttpClient() override;
  std::shared_ptr<engine::platform_bridge::Activity> CreateActivity() override;
};

// A set to hand to EngineOptions::backends.
std::shared_ptr<engine::HostBackends> MakeWebBackends();

}  // namespace platform
