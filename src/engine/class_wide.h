#pragma once
// What a class keeps for all its instances (a singleton's found object, a
// registry of listeners, a class-wide event or flag) belongs to the running
// engine, not to the process: the engine holds one of each kind, made with its
// default constructor on first use and destroyed with the engine, after its
// objects. A new engine therefore starts with none of them, and nothing a class
// cached in one engine is seen by the next.
//
// Each kind is a type of its own (a small struct per use), so two classes never
// share a slot by accident:
//
//   struct Registry { std::map<std::string, Listeners> byPath; };
//   engine::ClassWide<Registry>().byPath[path] …   (engine.h: the running engine's)
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class ClassWideState {
 public:
  ClassWideState() = default;
  ~ClassWideState() { Clear(); }
  ClassWideState(const ClassWideState&) = delete;
  ClassWideState& operator=(const ClassWideState&) = delete;

  template <class T>
  T& Get() {
    const std::size_t index = IndexOf<T>();
    if (index >= slots_.size()) slots_.resize(index + 1);
    if (!slots_[index]) {
      auto held = std::make_unique<Held<T>>();
      slots_[index] = held.get();
      made_.push_back(std::move(held));
    }
    return static_cast<Held<T>*>(slots_[index])->value;
  }

  // Destroys every kind, the last made first. A destructor that reaches for a
  // kind already gone (or a new one) gets a fresh one, destroyed in turn.
  void Clear();

 private:
  struct Base {
    virtual ~Base() = default;
  };
  template <class T>
  struct Held final : Base {
    T value{};
  };

  // A number per kind, the same in every engine: the slot's place.
  static std::size_t NextIndex();
  template <class T>
  static std::size_t IndexOf() {
    static const std::size_t index = NextIndex();
    return index;
  }

  std::vector<Base*> slots_;                 // by kind's number
  std::vector<std::unique_ptr<Base>> made_;  // in the order made
};

}  // namespace engine
