#pragma once
// Application-wide state: screen size, resolution, frame rate, quit and pause,
// open-URL, sounds, and the data folder. Hosts install the hooks that reach the real
// platform; the defaults record what was asked, which is what tests read.
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct ApplicationState {
  int screenWidth = 1280;
  int screenHeight = 720;
  bool fullScreen = false;
  int targetFrameRate = -1;
  bool quitRequested = false;
  bool paused = false;
  std::string dataDir;        // the persistent data folder
  std::string assetsDir;      // where the shipped data lives
  std::string storageNotice;  // why progress cannot be saved this run; empty when it can
  // Set before the store opens when this run must not save (the data folder
  // could not be locked against a second game): the store then only reads.
  std::string storageRefused;
  // Set when the saved game could not be read this run: the run plays a new
  // game in memory and nothing of the saved one (the world leaves its saved
  // chunks unread too, so the two agree), and saves nothing.
  bool savedGameUnused = false;
  std::vector<std::string> openedUrls;
  std::function<void(int, int, bool)> setResolutionHook;
  std::function<void(const std::string&)> openUrlHook;
  // The last sounds asked for, oldest first, at most kKeptSounds of them.
  static constexpr std::size_t kKeptSounds = 32;
  std::vector<std::string> playedSounds;
  long soundsAsked = 0;  // every sound asked for this run
  std::function<void(const std::string&)> playSoundHook;
};

class Screen {
 public:
  static int width();
  static int height();
  static bool fullScreen();
  static void SetResolution(int width, int height, bool fullScreen);
};

class Application {
 public:
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
  static void OpenURL(const std::string& url);
  static const std::vector<std::string>& OpenedUrls();
  // Asks the host to end the run after this frame; the quit event is sent first.
  static void Quit();
  static bool isQuitting();
  static const std::string& persistentDataPath();
  static const std::string& assetsPath();
};

// Named interface and game sounds ("click", "reserve", "miss", "complete",
// "levelup"); the host plays them unless the player muted sound.
class Audio {
 public:
  static void Play(const std::string& name);
  static const std::vector<std::string>& Played();
  // How many sounds were asked for so far (Played keeps only the last few).
  static long PlayCount();
};

}  // namespace engine
