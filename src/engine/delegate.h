#pragma once
// A callable bound to one target object and one member function. Two delegates
// compare equal when both the target and the function are the same, which is
// what registries need when a listener must be removed "by the same target and
// the same function" (lambdas cannot be compared).
#include <cstring>
#include <functional>
#include <typeinfo>

namespace engine {

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  template <class T, class M>
  static Delegate Bind(T* target, M method) {
    static_assert(sizeof(M) <= kMethodBytes, "member pointer too large");
    Delegate d;
    d.target_ = target;
    d.type_ = &typeid(M);
    std::memcpy(d.method_, &method, sizeof(M));
    d.call_ = [target, method](Args... args) -> R { return (target->*method)(std::forward<Args>(args)...); };
    return d;
  }

  // A free function; equal to another delegate of the same function.
  static Delegate Bind(R (*fn)(Args...)) {
    Delegate d;
    d.type_ = &typeid(fn);
    std::memcpy(d.method_, &fn, sizeof(fn));
    d.call_ = fn;
    return d;
  }

  R operator()(Args... args) const { return call_(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(call_); }
  const void* Target() const { return target_; }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    return a.target_ == b.target_ && a.type_ == b.type_ && a.type_ != nullptr &&
           std::memcmp(a.method_, b.method_, kMethodBytes) == 0;
  }

 private:
  static constexpr std::size_t kMethodBytes = 2 * sizeof(void*);
  const void* target_ = nullptr;
  const std::type_info* type_ = nullptr;
  unsigned char method_[kMethodBytes] = {};
  std::function<R(Args...)> call_;
};

}  // namespace engine
