#include "engine/storage/storage.h"

#include <string>

#include "engine/debug_log.h"

namespace engine {
namespace {

// Saves that failed since the last commit that worked; 0 outside an episode.
int failed_saves = 0;

}  // namespace

void ReportSaveFailure(std::string_view what, const StorageError& error) {
  if (failed_saves++ == 0)
    Debug::LogError(std::string(what) + ": " + error.what() + "; later saves retry and stay quiet until one works");
}

void EndSaveFailureEpisode() {
  if (failed_saves == 0) return;
  Debug::Log("storage: saved again after " + std::to_string(failed_saves) + " failed save(s)");
  failed_saves = 0;
}

void ForgetSaveFailures() { failed_saves = 0; }

}  // namespace engine
