#include "app/game_main.h"

#include <cstdio>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "platform/headless/headless_host.h"

namespace app {

int GameMain(int, char**) {
  engine::Engine engine;
  platform::HeadlessHost host(engine);
  host.RunSeconds(1.0);
  std::printf("tombeck: ran %ld frames headless\n", host.frames());
  return 0;
}

}  // namespace app
