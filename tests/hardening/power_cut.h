#pragma once
// A power cut, as SQLite's own crash tests model it: what reached the disk is
// what was synced. Armed on a folder, the fault VFS holds every write and
// truncation of the folder's database files as "in the cache" until the file
// is synced; at the chosen operation (the n-th write, truncation or sync from
// the arming, before it runs) the files as the disk holds them are written to
// an image folder, as the next boot after the cut would find them. The game
// runs on unaware; the test looks at the image afterwards.
//
// Limits: a deletion counts as on disk at once, and the -shm file is never
// part of the image (it is rebuilt from the journal after a cut). Files as
// they are when armed count as on disk.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace hardening {

class PowerCut {
 public:
  static PowerCut& Get();

  // Starts holding writes of the files in `folder`; cuts before operation
  // `cutBefore` (1-based; 0: never, only count) into `imageFolder`.
  void Arm(const std::string& folder, int cutBefore, const std::string& imageFolder);
  void Disarm();
  int Operations() const { return ops_; }
  bool Cut() const { return cut_; }
  // Runs at the cut, after the image is written.
  std::function<void()> onCut;

  // From the VFS shim.
  void BeforeChange(const char* path);
  void Synced(const char* path);
  void Deleted(const char* path);

 private:
  PowerCut() = default;
  bool Tracks(const char* path) const;
  void WriteImage();

  bool armed_ = false;
  std::string folder_, image_;
  int cutBefore_ = 0, ops_ = 0;
  bool cut_ = false;
  std::map<std::string, std::optional<std::string>> durable_;  // empty optional: not on disk
};

}  // namespace hardening
