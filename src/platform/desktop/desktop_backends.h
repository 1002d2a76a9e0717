#pragma once
// The desktop's back-ends for the engine (engine/host_backends.h): the SQLite
// file tombeck.db for the store and the analytics outbox, curl for HTTP, and
// programs on the PATH as the phone platform's packages. The SDL window and the
// headless host both run on them.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/host_backends.h"

namespace platform {

class DesktopBackends : public engine::HostBackends {
 public:
  std::unique_ptr<engine::Storage> OpenStorage(const std::string& dataDir) override;
  engine::GameStorage OpenStorageForGame(const std::string& dataDir, double busyWaitSeconds) override;
  std::unique_ptr<engine::analytics::Outbox> OpenOutbox(engine::Storage& storage) override;
  std::unique_ptr<engine::net::HttpClient> CreateHttpClient() override;
  std::shared_ptr<engine::platform_bridge::Activity> CreateActivity() override;
};

// A set to hand to EngineOptions::backends.
std::shared_ptr<engine::HostBackends> MakeDesktopBackends();
// EngineOptions::With on the desktop's back-ends: for a run, a tool or a test.
engine::EngineOptions DesktopEngineOptions(std::string dataDir, std::string assetsDir = {});

}  // namespace platform
