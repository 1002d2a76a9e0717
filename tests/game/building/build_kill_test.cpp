// A real SIGKILL in the middle of construction. A child process plays houses
// on a data folder without pause (confirm, reserve, tap cell after cell,
// complete, next house) until the parent kills it at a random moment; the
// parent then starts the game scene on the same folder and checks that the
// player document and the world agree:
//   - every cell in posComplete holds a block, every pending cell is empty;
//   - a stored house under construction always has pending cells and is
//     resumed (controller in progress, outline cube on the first pending cell).
// A few kills in the normal run; TOMBECK_LONG=1 makes it 60.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "build_driver.h"
#include "game/building/construction_state.h"

namespace {

using buildtest::BuildDriver;
using buildtest::BuildScene;

class FolderScene : public BuildScene {
 public:
  explicit FolderScene(std::string dir) : folder_(std::move(dir)) {}
  std::string dataDir() const override { return folder_; }

 private:
  std::string folder_;
};

// The houses go side by side along x, one site per placed house.
glm::vec3 SiteAnchor(std::size_t placed) { return {30.0f * static_cast<float>(placed), 4, 0}; }

// Runs in the child: never returns. One byte goes down `progress` after
// every step (a tap, a confirmed house), so the parent can pick the moment.
[[noreturn]] void PlayUntilKilled(const std::string& dir, unsigned seed, int progress) {
  signal(SIGPIPE, SIG_IGN);
  auto step = [progress] { [[maybe_unused]] auto n = write(progress, "s", 1); };
  try {
    BuildScene::ResetClassWideState();
    FolderScene scene(dir);
    scene.keepShippedModels = true;
    scene.Start();
    scene.Hold("Planks", 100000);
    BuildDriver drive(scene);
    std::mt19937 rng(seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      if (scene.control->IsBuildProgress()) {
        drive.TapNext();
        step();
        continue;
      }
      const glm::vec3 anchor = SiteAnchor(scene.api->GetPlayerBuilder()->modelBuilders.size());
      scene.control->Teleport(anchor + glm::vec3(0, 0.5f, -10));
      scene.Tick();
      drive.ChooseRow(static_cast<int>(rng() % 2));
      scene.mode->NumberModelNowBuild = drive.row();
      scene.control->crosshairOnBlock = true;
      scene.control->crosshairHitInfo.voxelCenter = anchor;
      scene.control->crosshairHitInfo.normal = {0, 1, 0};
      scene.control->LookAt(anchor);
      const glm::vec3 pos = scene.control->transform()->position(), fwd = scene.control->transform()->forward();
      scene.control->DoBuild(pos, fwd, glm::vec3(0), drive.row());  // preview
      scene.control->DoBuild(pos, fwd, glm::vec3(0), drive.row());  // confirm
      step();
      scene.TickSeconds(0.6);
    }
    _exit(3);  // never killed: the parent reports it
  } catch (...) {
    _exit(2);
  }
}

struct Outcome {
  bool building = false;
  std::size_t built = 0, pending = 0;
};

// Runs in the parent after a kill: the next start of the game on the folder.
Outcome CheckConsistency(const std::string& dir) {
  Outcome out;
  BuildScene::ResetClassWideState();
  FolderScene scene(dir);
  scene.keepShippedModels = true;
  scene.Start();
  EXPECT_FALSE(scene.LogHas("cannot be read")) << "the player document survived";
  const auto builder = scene.Builder();
  EXPECT_EQ(tombeck::HasHouseRecord(*builder), tombeck::IsConstructionUnderWay(*builder))
      << "a house row with a placed house always has pending cells";
  for (const auto& p : builder->posComplete) EXPECT_TRUE(scene.Solid(p)) << "built cell without its block";
  for (const auto& p : builder->posBuilder) EXPECT_FALSE(scene.Solid(p)) << "block in a cell still pending";
  out.building = tombeck::IsConstructionUnderWay(*builder);
  EXPECT_EQ(scene.control->IsBuildProgress(), out.building);
  if (out.building) {
    EXPECT_TRUE(scene.mode->_OutlineCube->activeSelf());
    EXPECT_EQ(scene.mode->_OutlineCube->transform()->position(), builder->posBuilder.front());
  }
  out.built = builder->posComplete.size();
  out.pending = builder->posBuilder.size();
  scene.Stop();
  return out;
}

TEST(BuildKillTest, DocumentAndWorldAgreeAfterAKillAtAnyMoment) {
  const char* longMode = std::getenv("TOMBECK_LONG");
  const int kills = longMode && std::string(longMode) == "1" ? 60 : 4;
  testsupport::TempDir dir;
  std::mt19937 rng(20240611);
  int duringConstruction = 0;
  for (int i = 0; i < kills; ++i) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const unsigned seed = static_cast<unsigned>(rng());
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      PlayUntilKilled(dir.str(), seed, fds[1]);
    }
    close(fds[1]);
    // Kill after a random number of steps (0: during start-up or the first
    // reservation), then a random fraction of a step more.
    for (unsigned steps = rng() % 60; steps > 0; --steps) {
      pollfd p{fds[0], POLLIN, 0};
      char byte;
      if (poll(&p, 1, 20000) <= 0 || read(fds[0], &byte, 1) != 1) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    int status = 0;
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(alive) << "the child ended by itself (exit status " << WEXITSTATUS(status) << ") in run " << i;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "run " << i << ": status " << status << ", signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    const Outcome o = CheckConsistency(dir.str());
    if (o.building) ++duringConstruction;
    if (HasFailure()) {
      ADD_FAILURE() << "inconsistent after kill " << i << " (" << o.built << " built, " << o.pending << " pending)";
      return;
    }
  }
  RecordProperty("kills", kills);
  RecordProperty("during_construction", duringConstruction);
  EXPECT_GT(duringConstruction, 0) << "no kill landed while a house was being raised";
}

}  // namespace
