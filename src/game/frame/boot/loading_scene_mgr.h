#pragma once
// Replaces the running scene and covers the change with a loading screen.
// The bar shows 10% while the engine loads, then fills to 100% over a fixed
// two seconds of game time over the new scene before the caller's callback
// runs. Only a loader on an object kept across loads sees the fill through;
// one that belongs to the replaced scene ends with it.
#include <functional>
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/routine.h"
#include "game/frame/base/singleton.h"

namespace engine {
class AsyncOperation;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace tombeck {

class LoadingSceneMgr : public Varnholt::Base::DesignPattern::SceneSingleton<LoadingSceneMgr> {
 public:
  engine::GameObject* uiObject = nullptr;
  engine::Image* loadingProgressImage = nullptr;
  engine::Text* progressLB = nullptr;
  engine::Text* tipLB = nullptr;
  // When set, the screen stays up after the fill until this answers true
  // (the new scene has drawn what the player looks at), kMaxWaitSeconds of
  // real time at most; the callback still runs when the fill ends.
  std::function<bool()> showWhen;
  static constexpr float kMaxWaitSeconds = 10.0f;

  void LoadSceneByIndex(int indexScene, engine::Callback callBack = {});
  void LoadSceneByName(const std::string& nameScene, engine::Callback callBack = {});
  engine::Routine LoadSceneByIndexProgress(int indexScene, engine::Callback callBack = {});
  engine::Routine LoadSceneByNameProgress(std::string nameScene, engine::Callback callBack = {});

  static constexpr float kFillSeconds = 2.0f;

 private:
  using StartLoad = std::function<std::shared_ptr<engine::AsyncOperation>()>;
  // The load routine both variants share; only the index variant logs its completion.
  engine::Routine LoadProgress(StartLoad start, engine::Callback callBack, bool by_index);
  void ShowProgress(float amout);
  engine::Routine HideWhenShown();
};

}  // namespace tombeck
