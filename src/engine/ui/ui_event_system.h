#pragma once
// UIEventSystem: reads the frame's touches in its Update and sends presses,
// clicks and drags to the widgets under each finger; it also answers the
// engine's "is this finger over an interface element" question for game code
// (engine::EventSystem::IsPointerOverGameObject): true while the finger's
// touch of this frame lies on a raycast target of an active canvas. Put one in
// each scene that has an interface; the first active one answers.
#include <map>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/pointer.h"

namespace engine {

struct Touch;

class UIEventSystem : public Component {
 public:
  float pixelDragThreshold = 10;

  bool IsPointerOverUI(int finger_id) const;
  // A touch that was seen beginning and is still being tracked.
  bool IsTracking(int finger_id) const { return pointers_.count(finger_id) > 0; }

  // Feeds one touch; Update does this for every touch of the frame.
  void Process(const Touch& touch);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Pointer {
    PointerEventData data;
    Ref<Component> press;  // the press handler, empty once a drag took over
    Ref<Component> drag;   // the drag handler, if any
    bool dragging = false;
  };
  void Begin(const Touch& touch);
  void Move(Pointer& p, const Touch& touch);
  void End(int finger_id, const Touch& touch, bool cancelled);

  std::map<int, Pointer> pointers_;
};

}  // namespace engine
