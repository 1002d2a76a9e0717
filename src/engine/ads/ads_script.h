#pragma once
// The ads commands of headless scripts, for the script runner to call:
//   ads fill on|off   later loads succeed / fail
//   ads close         closes the full-screen ad on screen
//   ads reward        the rewarded ad on screen pays its reward
// Each returns an empty string when done, otherwise a one-line error. They act
// on the current backend, which must be the headless one.
#include <string>
#include <vector>

namespace engine::ads {

std::string AdsFill(bool on);
std::string AdsClose();
std::string AdsReward();
// `args` are the words after "ads", e.g. {"fill", "on"}.
std::string RunAdsCommand(const std::vector<std::string>& args);

}  // namespace engine::ads
