#pragma once
// The desktop ad network's full-screen placeholder, drawn with the interface
// widgets: a cover that takes every touch, what kind of ad it is, its
// countdown, and the close button once the ad offers one. Banners show as a
// strip where the ad network put them. With any other ads backend it stays
// hidden.
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace app {

class DesktopAdView : public engine::Component {
 public:
  engine::Ref<engine::GameObject> cover;
  engine::Ref<engine::Text> caption;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::GameObject> banner;

 protected:
  void LateUpdate() override;
};

// Builds the view on its own canvas above every other, under `parent`.
DesktopAdView* CreateDesktopAdView(engine::Transform* parent);

}  // namespace app
