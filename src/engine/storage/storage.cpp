#include "engine/storage/storage.h"

#include <string>

#include "engine/debug_log.h"

namespace engine {
namespace {

// Saves that failed since the last commit that worked; 0 outside an episode.
int failed_saves = 0;
SaveFailureNotice notice;

void SetNotice(std::string text) {
  if (text == notice.text) return;
  notice.text = std::move(text);
  ++notice.serial;
  Debug::Log(notice.text.empty() ? "storage: the saving notice is taken down"
                                 : "storage: the player is told: " + notice.text.substr(0, notice.text.find(" (")));
}

}  // namespace

void ReportSaveFailure(std::string_view what, const StorageError& error) {
  if (failed_saves++ != 0) return;
  Debug::LogError(std::string(what) + ": " + error.what() + "; later saves retry and stay quiet until one works");
  // The back-ends' messages end with the store's own words after the last ": ".
  const std::string why = error.what();
  const auto colon = why.rfind(": ");
  SetNotice("Progress is not being saved (" + (colon == std::string::npos ? why : why.substr(colon + 2)) +
            "). The game keeps trying and says so when it saves again.");
}

void EndSaveFailureEpisode() {
  if (failed_saves == 0) return;
  Debug::Log("storage: saved again after " + std::to_string(failed_saves) + " failed save(s)");
  failed_saves = 0;
  SetNotice({});
}

void ForgetSaveFailures() {
  failed_saves = 0;
  SetNotice({});
}

const SaveFailureNotice& CurrentSaveFailureNotice() { return notice; }

bool AlreadyRetried(const StorageError& error) {
  // SQLite's SQLITE_BUSY and SQLITE_LOCKED (after the busy timeout) and
  // SQLITE_PROTOCOL (after its own retries for the journal's index).
  return error.code() == 5 || error.code() == 6 || error.code() == 15;
}

void ShowSaveFailureNotice(const std::string& text) { SetNotice(text); }

}  // namespace engine
