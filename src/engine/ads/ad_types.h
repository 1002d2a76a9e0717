#pragma once
// The small vocabulary of the game's mobile-ads layer, shaped after the
// AdMob SDK the game was designed for: formats, positions, event payloads and
// the multicast event type the ad objects expose (ad->OnAdLoaded += handler).
#include <functional>
#include <string>
#include <vector>

namespace engine::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* ToString(AdFormat format);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdErrorEventArgs {
  std::string Message;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

// Handlers run in the order they were added. Invoke works on a copy of the
// list, so a handler may add handlers or destroy the object that owns the event.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  AdEvent& operator+=(Handler handler) {
    handlers_.push_back(std::move(handler));
    return *this;
  }
  void Invoke(const Args&... args) const {
    const std::vector<Handler> copy = handlers_;
    for (const Handler& h : copy)
      if (h) h(args...);
  }
  std::size_t Count() const { return handlers_.size(); }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace engine::ads
