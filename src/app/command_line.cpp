/*
 * Turns the argument list into an Options value in one left-to-right pass, starting from the
 * defaults. Flags either set a switch or take the next argument as their value, and numeric values
 * go through strict helpers. Anything malformed or unknown throws UsageError, so a caller gets
 * complete options or none. When a flag is repeated, the later one wins.
 */
#include "app/command_line.h"

#include <charconv>

namespace app {
namespace {

unsigned ParseUnsigned(const std::string& flag, const std::string& text) {
  unsigned value = 0;
  // from_chars takes no leading space or sign and reports overflow in ec. It stops quietly at the
  // first non-digit, so "12a" yields 12 and only the end comparison rejects it.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty())
    throw UsageError(flag + " takes a whole number, got '" + text + "'");
  return value;
}

void ParseSize(const std::string& text, Options& o) {
  // Splits at the first lowercase x: "1280x720x2" leaves "720x2" as the height, which
  // ParseUnsigned refuses.
  const auto x = text.find('x');
  if (x == std::string::npos) throw UsageError("--size takes WIDTHxHEIGHT, got '" + text + "'");
  o.width = static_cast<int>(ParseUnsigned("--size", text.substr(0, x)));
  o.height = static_cast<int>(ParseUnsigned("--size", text.substr(x + 1)));
  // The lower bound also catches numbers too big for int: 4294967295 becomes -1 in the cast and
  // fails here.
  if (o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384)
    throw UsageError("--size must be between 64x64 and 16384x16384, got '" + text + "'");
}

}  // namespace

const char* UsageLine() {
  return "usage: tombeck [--help] [--version] [--data-dir DIR] [--fullscreen] [--headless] [--script FILE]\n"
         "               [--remote-config-host URL] [--seed N] [--size WxH] [--screenshots DIR]";
}

const char* HelpText() {
  return "Tombeck: build houses block by block in a voxel world.\n\n"
         "  --data-dir DIR            where the saved game lives (default: the per-user data folder)\n"
         "  --fullscreen              open the window full screen\n"
         "  --headless                no window: run on the fixed-step headless host\n"
         "  --script FILE             play an automation script (one command a line)\n"
         "  --remote-config-host URL  base address of the remote configuration (https, or http on loopback)\n"
         "  --seed N                  world seed of a new game\n"
         "  --size WxH                screen size in pixels (default 1280x720)\n"
         "  --screenshots DIR         with the demo: write a screenshot at each step into DIR\n"
         "  --version, --help\n";
}

Options ParseCommandLine(const std::vector<std::string>& args) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances i past the value, so the loop never reads it as a flag; even "--help" is taken
    // literally after "--script". The reference a still names the flag afterwards, which the error
    // messages rely on.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // Help does not end the pass: a bad argument after it still throws.
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--version")
      o.version = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--data-dir") {
      // Empty would mean "the default", the player's real save: never by accident.
      o.dataDir = value();
      if (o.dataDir.empty()) throw UsageError("--data-dir needs a folder, not an empty text");
    } else if (a == "--script") {
      o.script = value();
      if (o.script.empty()) throw UsageError("--script needs a file, not an empty text");
    } else if (a == "--remote-config-host")
      o.remoteConfigHost = value();
    else if (a == "--screenshots")
      o.screenshotsDir = value();
    else if (a == "--seed")
      o.seed = ParseUnsigned(a, value());
    else if (a == "--size")
      ParseSize(value(), o);
    else
      throw UsageError("unknown argument '" + a + "'");
  }
  return o;
}

}  // namespace app
