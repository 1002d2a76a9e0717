/*
 * Both load variants wrap their scene key in a start function for LoadProgress, which raises the
 * screen, waits for the engine's operation and then lets a tween drive ShowProgress. The tween's
 * completion, not the end of the routine, runs the caller's callback and hides the screen,
 * directly or through HideWhenShown.
 */
#include "game/frame/boot/loading_scene_mgr.h"

#include <cmath>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace tombeck {

void LoadingSceneMgr::LoadSceneByIndex(int indexScene, engine::Callback callBack) {
  StartCoroutine(LoadSceneByIndexProgress(indexScene, std::move(callBack)));
}

void LoadingSceneMgr::LoadSceneByName(const std::string& nameScene, engine::Callback callBack) {
  StartCoroutine(LoadSceneByNameProgress(nameScene, std::move(callBack)));
}

engine::Routine LoadingSceneMgr::LoadSceneByIndexProgress(int indexScene, engine::Callback callBack) {
  return LoadProgress([indexScene] { return engine::SceneManager::LoadSceneAsync(indexScene); }, std::move(callBack),
                      true);
}

engine::Routine LoadingSceneMgr::LoadSceneByNameProgress(std::string nameScene, engine::Callback callBack) {
  // The lambda holds its own copy of the name, so the caller's string may go before the load
  // starts.
  return LoadProgress([nameScene] { return engine::SceneManager::LoadSceneAsync(nameScene); }, std::move(callBack),
                      false);
}

// For example, 0.125 gives 12.5 and shows as 12%.
void LoadingSceneMgr::ShowProgress(float amout) {
  // Whole percents, ties to the even neighbour (the default rounding mode).
  const long percent = std::lrint(amout * 100.0f);
  if (progressLB) progressLB->text = std::to_string(percent) + "%";
  if (loadingProgressImage) loadingProgressImage->SetFillAmount(amout);
}

engine::Routine LoadingSceneMgr::HideWhenShown() {
  const float until = engine::Time::unscaledTime() + kMaxWaitSeconds;
  // Clearing showWhen during the wait also ends it. Unscaled time keeps the limit running while
  // game time is stopped.
  co_await engine::Until([&] { return !showWhen || showWhen() || engine::Time::unscaledTime() > until; });
  if (uiObject) uiObject->SetActive(false);
}

engine::Routine LoadingSceneMgr::LoadProgress(StartLoad start, engine::Callback callBack, bool by_index) {
  if (uiObject) uiObject->SetActive(true);
  const std::shared_ptr<engine::AsyncOperation> operation = start();
  ShowProgress(0.1f);
  // Without an operation the callback does not run.
  if (operation) {
    co_await operation;
    // The fill is driven by the tween from here on; the routine itself is over.
    engine::Tween::Float(0.1f, 1.0f, kFillSeconds, [this](float amout) { ShowProgress(amout); })
        ->SetTarget(this)
        ->OnComplete([this, callBack, by_index] {
          // The callback runs before showWhen is tested, so one that sets showWhen still affects
          // this load.
          engine::Call(callBack);
          if (by_index) engine::Debug::Log("Loading Scene Complete!");
          if (showWhen && !showWhen())
            StartCoroutine(HideWhenShown());
          else if (uiObject)
            uiObject->SetActive(false);
        });
  } else if (uiObject) {
    // The engine has already said which scene is missing; do not leave the screen up forever.
    uiObject->SetActive(false);
  }
}

}  // namespace tombeck
