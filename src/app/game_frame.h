#pragma once
// What a host reads from the game each frame before it draws, the same on the
// desktop and in the browser: the settings' sound, day-night and dynamic
// resolution switches and the scene's sources (the outline cube, the world
// clock's time of day).
//
// No frame asks the store. The reader keeps the switches and hears of their
// changes: the sound and day-night switches are read from the player document
// once it exists, then taken from its announcements of the settings record
// ("info"); the dynamic resolution switch and the stored time of day (the
// start screen's sky, where no world clock runs) are read when first needed
// and again after the store announces a write of their keys. A change is seen
// by the next frame drawn.
#include <optional>
#include <string>

#include "app/scene_from_world.h"
#include "engine/event.h"
#include "engine/object.h"

namespace engine {
class Engine;
}

namespace tombeck {
class DataAPIController;
class DataValue;
}  // namespace tombeck

namespace app {

struct GameFrame {
  bool soundOn = true;            // the settings' sound switch; on before a document exists
  bool dynamicResolution = true;  // the settings' dynamic resolution switch
  SceneSources sources;
};

class GameFrameReader {
 public:
  explicit GameFrameReader(engine::Engine& engine);
  ~GameFrameReader();
  GameFrameReader(const GameFrameReader&) = delete;
  GameFrameReader& operator=(const GameFrameReader&) = delete;

  GameFrame Read();

 private:
  // Takes the switches from the document when one appears, and lets go of it
  // when its controller goes (the switches go back to their defaults).
  void FollowDocument();
  void Unbind();
  void OnSettingsChanged(const tombeck::DataValue& value);
  void OnPreferenceChanged(const std::string& key);

  engine::Engine& engine_;
  engine::ListenerId prefs_listener_ = 0;
  engine::Ref<tombeck::DataAPIController> api_;
  bool bound_ = false;  // the switches are the document's and its announcements are heard
  bool sound_on_ = true;
  bool day_night_ = false;
  std::optional<bool> dynamic_resolution_;
  std::optional<double> stored_day_fraction_;
};

}  // namespace app
