/*
 * Models in memory what the tracked database files would hold on disk after a power cut. Arm takes
 * the files it finds as durable; from then on Synced re-reads a file's bytes and Deleted marks it
 * as gone, while BeforeChange only counts. When the count reaches cutBefore, the model is written
 * to the image folder and onCut runs, both before the announced change takes place.
 */
#include "hardening/power_cut.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace hardening {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

PowerCut& PowerCut::Get() {
  static PowerCut cut;
  return cut;
}

void PowerCut::Arm(const std::string& folder, int cutBefore, const std::string& imageFolder) {
  // Set before the scan below, because Tracks matches paths against this folder as plain text.
  folder_ = fs::weakly_canonical(folder).string();
  image_ = imageFolder;
  cutBefore_ = cutBefore;
  ops_ = 0;
  cut_ = false;
  durable_.clear();
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string path = entry.path().string();
    if (entry.is_regular_file() && Tracks(path.c_str())) durable_[path] = ReadWhole(path);
  }
  armed_ = true;
}

void PowerCut::Disarm() { armed_ = false; }

bool PowerCut::Tracks(const char* path) const {
  if (!path) return false;
  const std::string p(path);
  return p.rfind(folder_ + "/", 0) == 0 && p.find("tombeck.db") != std::string::npos &&
         !(p.size() >= 4 && p.compare(p.size() - 4, 4, "-shm") == 0);
}

void PowerCut::BeforeChange(const char* path) {
  if (!armed_ || !Tracks(path)) return;
  // Counting starts at 1, so a cutBefore of 0 never cuts and just measures the run. The increment
  // comes first, so counting goes on after the cut.
  if (++ops_ == cutBefore_ && !cut_) {
    cut_ = true;
    WriteImage();
    if (onCut) onCut();
  }
}

void PowerCut::Synced(const char* path) {
  if (!armed_ || !Tracks(path)) return;
  durable_[path] = ReadWhole(path);
}

void PowerCut::Deleted(const char* path) {
  if (!armed_ || !Tracks(path)) return;
  durable_[path] = std::nullopt;
}

void PowerCut::WriteImage() {
  fs::create_directories(image_);
  for (const auto& [path, bytes] : durable_) {
    if (!bytes) continue;
    std::ofstream(fs::path(image_) / fs::path(path).filename(), std::ios::binary) << *bytes;
  }
}

}  // namespace hardening
