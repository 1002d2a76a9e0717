#pragma once
// What a host gives the engine: the back-ends behind the engine's interfaces
// (the store, the analytics outbox, HTTP, the phone platform's activity).
// The engine declares them and never says which host it runs on; each host
// implements them in its own folder under src/platform/ (desktop/: SQLite,
// curl, PATH programs; web/: the page's IndexedDB and fetch), and the app
// hands one set to the engine in EngineOptions::backends when it assembles
// the game. A new host is a new folder with a set of its own.
#include <memory>
#include <string>

#include "engine/storage/storage.h"

namespace engine::analytics {
class Outbox;
}
namespace engine::net {
class HttpClient;
}
namespace engine::platform_bridge {
class Activity;
}

namespace engine {

class HostBackends {
 public:
  virtual ~HostBackends() = default;

  // The host's store for a data folder (the desktop's dataDir/tombeck.db).
  virtual std::unique_ptr<Storage> OpenStorage(const std::string& dataDir) = 0;
  // The store for the game's start, whatever state the data folder is in: a
  // store always comes back. Where nothing can be saved, the notice says so
  // for the player and the store reads what it can and refuses every
  // transaction. The desktop moves a damaged file aside (one log line names
  // both paths), starts a fresh one and retries a busy one with back-off for
  // `busyWaitSeconds`.
  virtual GameStorage OpenStorageForGame(const std::string& dataDir, double busyWaitSeconds) = 0;
  // Where analytics events wait in `storage` (a table of the desktop's file,
  // the page's "analytics" store); a memory outbox for a store it cannot use.
  virtual std::unique_ptr<analytics::Outbox> OpenOutbox(Storage& storage) = 0;
  // The client the game's requests go through (Engine::http()).
  virtual std::unique_ptr<net::HttpClient> CreateHttpClient() = 0;
  // The running game's activity; null where the host has none.
  virtual std::shared_ptr<platform_bridge::Activity> CreateActivity() = 0;
};

}  // namespace engine
