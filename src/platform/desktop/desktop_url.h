#pragma once
// What a desktop may open for the game's Application.OpenURL. The game hands
// out store links ("market://details?id=<package>", meant for the phone's
// store app) and web links; on a desktop a store link becomes the store's web
// page, and only http and https addresses are handed to the system's browser.
// Anything else (file:, custom schemes, addresses with spaces or control
// characters) is refused: the addresses can come from the remote configuration.
#include <optional>
#include <string>

namespace platform {

std::optional<std::string> DesktopUrlFor(const std::string& url);

}  // namespace platform
