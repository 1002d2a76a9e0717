#pragma once
// The interface event system's one question from game code: is this finger
// over an interface element? The UI layer installs the answer; with no UI
// nothing is ever over the interface.
#include <functional>

namespace engine {

class EventSystem {
 public:
  static bool IsPointerOverGameObject(int finger_id);
  static void SetPointerOverQuery(std::function<bool(int)> query);
};

}  // namespace engine
