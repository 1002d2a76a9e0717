#pragma once
// Touch and key input of the current frame. Hosts queue raw events between
// frames; the engine turns them into this frame's touches at the start of the
// frame (phase, position, movement since the last frame), as a phone reports them.
// Positions are screen pixels, origin at the bottom-left.
//
// No movement is lost however many events a frame holds: a finger shows
// Began where it went down (movement queued after it shows as Moved next
// frame), and a finger that moved in the frame it lifted shows that movement
// as Moved and its end a frame later. Moves within a frame add up.
#include <glm/glm.hpp>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};
  float deltaTime = 0;
  int tapCount = 1;
};

// Named keys the desktop host maps to; the game reads them by name.
enum class Key {
  W,
  A,
  S,
  D,
  Space,
  Shift,
  Escape,
  F2,
  F3,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  Count
};

class InputState {
 public:
  // Host side: a finger went down, moved or lifted since the last frame.
  void QueueTouch(int finger_id, TouchPhase phase, glm::vec2 position);
  void QueueKey(Key key, bool down);
  void QueueWheel(float steps) { pending_wheel_ += steps; }

  // Engine side: builds this frame's touches and key edges.
  void BeginFrame(float dt);

  const std::vector<Touch>& touches() const { return touches_; }
  bool GetKey(Key k) const { return keys_[static_cast<int>(k)]; }
  bool GetKeyDown(Key k) const { return down_[static_cast<int>(k)]; }
  bool GetKeyUp(Key k) const { return up_[static_cast<int>(k)]; }
  float wheel() const { return wheel_; }
  void Clear();

 private:
  struct Pending {
    int finger;
    TouchPhase phase;
    glm::vec2 position;
  };
  struct Finger {
    glm::vec2 position;         // the latest the host reported
    glm::vec2 shown;            // where the last frame's touch showed it
    bool began = false;         // went down since the last frame
    bool ended = false;         // the host lifted or cancelled it
    bool end_reported = false;  // this frame's touches showed the end
    TouchPhase end_phase = TouchPhase::Ended;
  };
  std::vector<Pending> pending_;
  std::vector<std::pair<Key, bool>> pending_keys_;
  float pending_wheel_ = 0;
  std::unordered_map<int, Finger> fingers_;
  std::vector<int> finger_order_;
  std::vector<Touch> touches_;
  bool keys_[static_cast<int>(Key::Count)] = {};
  bool down_[static_cast<int>(Key::Count)] = {};
  bool up_[static_cast<int>(Key::Count)] = {};
  float wheel_ = 0;
};

class Input {
 public:
  static int touchCount();
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches();
  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  static float mouseWheel();
};

}  // namespace engine
