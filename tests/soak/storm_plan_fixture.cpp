#include "soak/storm_plan.h"

#include <cstdio>
#include <sstream>

#include "app/scenes/world_settings.h"
#include "voxel/terrain_generator.h"
#include "voxel/voxel_definition.h"

namespace soaktest {
namespace {

constexpr int kMarkerX = 9999, kMarkerY = -9999;
constexpr int kSiteSpacing = 30;      // see kAimAhead
constexpr std::size_t kRowsUsed = 2;  // Hut and Cottage: quick to raise, many kills per house
// Where a house lands: the player stands on its site, facing +z, and aims
// at a point inside the ground kAimAhead cells ahead, kAimDepth below the
// top face there. The crosshair's ray meets a block at or before that
// column, never past it, even when the camera sits a little off the point
// the aim was taken from; on level ground it meets the top face about
// halfway. So a site's house lies within its strip of kAimAhead cells (and
// the 3 cells a house's area reaches from its centre), clear of every other
// site's. Aiming above the ground instead overshoots on a downward slope,
// into the next site's house, and the game refuses a site that overlaps one.
constexpr int kAimAhead = 22;
constexpr float kAimDepth = 1.5f;
static_assert(kAimAhead + 2 * 3 < kSiteSpacing, "a house stays clear of the next site's");

// The surface height of the game's own terrain, to aim into the ground.
int GroundHeight(int x, int z) {
  static const voxel::VoxelDefinitions types = voxel::VoxelDefinitions::WithDefaults();
  static const voxel::TerrainGenerator terrain(app::GameWorldSettings().terrain, types);
  return terrain.SurfaceHeight(x, z);
}

// Site s of the grid, nearest the spawn first: ring r holds the points whose
// larger coordinate is r spacings out.
glm::ivec2 Site(int s) {
  for (int r = 0;; ++r) {
    const int count = r == 0 ? 1 : 8 * r;
    if (s >= count) {
      s -= count;
      continue;
    }
    if (r == 0) return {0, 0};
    // Walk the ring's perimeter: four sides of 2r points each.
    const int side = s / (2 * r), along = s % (2 * r);
    const glm::ivec2 corners[] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
    const glm::ivec2 steps[] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    return (corners[side] + steps[side] * along) * kSiteSpacing;
  }
}

class Writer {
 public:
  explicit Writer(StormPlan& plan) : plan_(plan) {}
  void Line(const std::string& text) { out_ << text << "\n"; }
  int Marker(const std::string& what) {
    plan_.markers.push_back(what);
    const int k = static_cast<int>(plan_.markers.size());
    out_ << "voxel " << kMarkerX << " " << kMarkerY << " " << k << "\n";
    return k;
  }
  void Voxel(glm::ivec3 c) { out_ << "voxel " << c.x << " " << c.y << " " << c.z << "\n"; }
  std::string Text() const { return out_.str(); }

 private:
  StormPlan& plan_;
  std::ostringstream out_;
};

std::string Point(float x, float y, float z) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%g %g %g", x, y, z);
  return buf;
}

// `taps` cells of a construction with `pending` cells left; then the last tap,
// finish-now or nothing. Returns how the house ends in the plan.
enum class Ending { Tapped, FinishedNow, LeftPending };

Ending Raise(Writer& w, int taps, int pending, int gold, PlannedHouse& house, int* firstTapMarker) {
  for (int i = 0; i < taps; ++i) {
    w.Line("look_at_next");
    w.Marker(i + 1 == pending ? "the last tap of a house" : "a tap on a pending cell");
    w.Line("tap_screen 640 360");
    // The player's controller acts on the tap in the frame after it ends.
    w.Line("frames 2");
    if (i == 0 && firstTapMarker) *firstTapMarker = w.Marker("after the first tap");
  }
  if (taps == pending) {
    w.Line("wait 1.5");
    w.Marker("closing the build-complete panel");
    w.Line("tap btn_TapToContinue");
    w.Line("wait 1");
    return Ending::Tapped;
  }
  // trunc(1.5 x the cells still pending); a tap may miss its cell, so the
  // price is only bounded by the cells pending before the first.
  const int price = pending * 3 / 2;
  if (gold >= price) {
    house.finishNow = true;
    house.maxSpend = price;
    w.Marker("finish now: the spend and the 2 s fill");
    w.Line("tap _btn_CompleteBuild");
    w.Line("wait 2.5");
    w.Marker("closing the build-complete panel");
    w.Line("tap btn_TapToContinue");
    w.Line("wait 1");
    return Ending::FinishedNow;
  }
  return Ending::LeftPending;
}

}  // namespace

int MarkerOf(const std::string& line) {
  int x = 0, y = 0, k = 0;
  char rest[16] = {};
  if (std::sscanf(line.c_str(), "voxel %d %d %d: %15s", &x, &y, &k, rest) == 4 && x == kMarkerX && y == kMarkerY)
    return k;
  return 0;
}

StormPlan MakeStormPlan(const SavedGame& before, const std::vector<HouseRow>& rows, int maxNewHouses,
                        std::mt19937& rng) {
  StormPlan plan;
  Writer w(plan);
  auto chance = [&rng](int percent) { return static_cast<int>(rng() % 100) < percent; };

  w.Line("# kill storm run");
  w.Line("wait 2.6");  // boot and the loading screen's 2 s fill
  w.Marker("the start screen");
  if (chance(40)) {
    w.Line("tap btnSetting");
    w.Line("wait 0.6");
    for (const char* name : {"_Toggle_Sound", "_Toggle_DayNight", "_Toggle_Notification", "_Slider_Sensitivity"})
      if (chance(50)) {
        w.Marker("a settings change");
        w.Line(std::string("tap ") + name);
      }
    w.Marker("closing the settings");
    w.Line("tap btn_Close");
    w.Line("wait 0.6");
  }
  w.Marker("loading the world");
  w.Line("tap btnStart");
  w.Line("wait 3");
  w.Marker("the world");

  int gold = before.gold;  // what the run is sure to hold at each point
  if (before.building()) {
    const glm::vec3 c = before.lastCenter;
    w.Line("move_to " + Point(c.x, 20, c.z - 8));
    w.Line("wait 3");  // the fall to the ground; a tap in mid-fall misses
    for (const auto& cell : before.built) w.Voxel(cell);
    for (const auto& cell : before.pending) w.Voxel(cell);
    plan.checkedMarker = w.Marker("after the checks");
    PlannedHouse house{true, before.rewardGold, before.rewardExp, false, 0};
    const int pending = static_cast<int>(before.pending.size());
    // Usually a few taps on, sometimes to the end.
    const int taps = chance(30) ? pending : 1 + static_cast<int>(rng() % pending);
    const Ending end = Raise(w, taps, pending, gold, house, &plan.continuedMarker);
    plan.houses.push_back(house);
    if (end == Ending::LeftPending) {
      w.Marker("quit");
      w.Line("quit");
      plan.script = w.Text();
      return plan;
    }
    gold += house.rewardGold - house.maxSpend;
  } else {
    plan.checkedMarker = w.Marker("after the checks");
  }

  int site = before.houses;
  // With nothing under way a run always starts a house, so that most kills
  // find one to restore.
  const int newHouses =
      before.building() ? static_cast<int>(rng() % (maxNewHouses + 1)) : 1 + static_cast<int>(rng() % maxNewHouses);
  for (int n = 0; n < newHouses; ++n, ++site) {
    const int row = chance(75) ? 0 : static_cast<int>(rng() % std::min(kRowsUsed, rows.size()));
    const glm::ivec2 s = Site(site);
    w.Line("move_to " + Point(static_cast<float>(s.x), 20, static_cast<float>(s.y)));
    w.Line("wait 3");
    // The top cell of a column is centred on its height; its top face is
    // half a cell above.
    const int aimZ = s.y + kAimAhead;
    const float aimY = static_cast<float>(GroundHeight(s.x, aimZ)) + 0.5f - kAimDepth;
    w.Line("look_at " + Point(static_cast<float>(s.x), aimY, static_cast<float>(aimZ)));
    w.Line("wait 0.5");
    w.Marker("opening the shop");
    w.Line("tap btn_HouseShop");
    w.Line("wait 1");
    w.Line("tap HouseItem_" + std::to_string(row));
    w.Line("wait 0.5");
    w.Line("tap btn_BuildPreview");
    w.Line("wait 1");
    for (int turns = static_cast<int>(rng() % 4); turns > 0; --turns) w.Line("tap btnRotate");
    w.Marker("confirming: the 0.5 s reservation");
    w.Line("tap btnBuild");
    w.Line("wait 1");
    PlannedHouse house{false, rows[row].gold, rows[row].exp, false, 0};
    const int cells = rows[row].cells;
    // Most houses are raised to the last block; some are finished for gold
    // after a few taps, and a run that cannot afford it leaves one pending.
    int taps = cells;
    if (chance(50)) taps = 1 + static_cast<int>(rng() % (cells - 1));
    const Ending end = Raise(w, taps, cells, gold, house, nullptr);
    plan.houses.push_back(house);
    if (end == Ending::LeftPending) break;
    gold += house.rewardGold - house.maxSpend;
  }
  w.Marker("quit");
  w.Line("quit");
  plan.script = w.Text();
  return plan;
}

}  // namespace soaktest
