#pragma once
// Animation clips of the minimal animator: a length, whether it loops, events
// at given times and tracks that set a value from a keyframed curve.
//
// An event names a function; when the clip's time passes the event's time the
// animator hands the name to every AnimationEventReceiver on its object, the
// way an editor's clip calls a method of a script beside the animator.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

struct Keyframe {
  float time;
  float value;
};

// Piecewise linear; holds the first and last values outside the keys.
struct AnimationCurve {
  std::vector<Keyframe> keys;
  float Evaluate(float time) const;
};

struct AnimationEvent {
  float time;  // seconds into the clip; 0 fires as the state is entered
  std::string function;
};

struct AnimationTrack {
  AnimationCurve curve;
  // Applies the curve's value to the animated object (the animator's object).
  std::function<void(GameObject* root, float value)> apply;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<AnimationTrack> tracks;
};

// Tracks for the values interface clips usually animate.
AnimationTrack CanvasGroupAlphaTrack(AnimationCurve curve);
AnimationTrack UniformScaleTrack(AnimationCurve curve);

}  // namespace engine
