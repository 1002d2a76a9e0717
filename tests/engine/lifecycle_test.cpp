/*
 * Checks when the engine calls component hooks and when objects come and go. Recorder components
 * append "tag.Hook" strings to one shared list, and the tests compare that list after creating,
 * activating, ticking or destroying objects. Most expectations depend on where the list is
 * cleared, because clearing separates the hooks of one step from those of the step before.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/engine.h"

namespace {

// Shared by all recorders so that the order between different components shows as well; the
// fixture empties it before each test.
std::vector<std::string> calls;

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
  Recorder* peer = nullptr;
  bool peer_seen_in_awake = false;

 protected:
  void Awake() override {
    calls.push_back(tag_ + ".Awake");
    // Sampled during Awake, because a look at peer after the test has wired it could not tell
    // whether it was set in time.
    peer_seen_in_awake = peer != nullptr;
  }
  void OnEnable() override { calls.push_back(tag_ + ".OnEnable"); }
  void Start() override { calls.push_back(tag_ + ".Start"); }
  void Update() override { calls.push_back(tag_ + ".Update"); }
  void FixedUpdate() override { calls.push_back(tag_ + ".FixedUpdate"); }
  void LateUpdate() override { calls.push_back(tag_ + ".LateUpdate"); }
  void OnDisable() override { calls.push_back(tag_ + ".OnDisable"); }
  void OnDestroy() override { calls.push_back(tag_ + ".OnDestroy"); }

 private:
  std::string tag_;
};

class Thrower : public engine::Component {
 protected:
  void Update() override { throw std::runtime_error("boom"); }
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    // The log outlives a single engine here, so lines from an earlier test must not be mistaken
    // for this one's.
    engine::Debug::Clear();
  }
  engine::Engine engine;
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFrames) {
  auto* go = engine.CreateGameObject("a");
  go->AddComponent<Recorder>("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  calls.clear();
  // 0.02 s is exactly one fixed step, hence a single FixedUpdate between Start and Update.
  engine.Tick(0.02);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
  calls.clear();
  engine.Destroy(go);
  EXPECT_TRUE(calls.empty()) << "destroy is deferred to the end of the frame";
  // A frame of zero length still carries out the pending destruction, without a FixedUpdate or
  // Update for the doomed object.
  engine.Tick(0.0);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"})) << "no update after Destroy";
}

TEST_F(LifecycleTest, BatchDefersAwakeUntilWired) {
  engine.BeginBatch();
  auto* a = engine.CreateGameObject("a")->AddComponent<Recorder>("a");
  auto* b = engine.CreateGameObject("b")->AddComponent<Recorder>("b");
  // Outside a batch, AddComponent runs Awake before it returns, so this assignment would come too
  // late for Awake to see it.
  a->peer = b;
  EXPECT_TRUE(calls.empty());
  engine.EndBatch();
  EXPECT_TRUE(a->peer_seen_in_awake);
  EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnActivationAndChildrenFollow) {
  auto* parent = engine.CreateGameObject("p");
  parent->SetActive(false);
  // The child's own active flag is untouched; it counts as inactive because its parent is, which
  // holds back Awake until the parent is activated.
  auto* child = engine.CreateGameObject("c", parent->transform());
  child->AddComponent<Recorder>("c");
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable"}));
  calls.clear();
  // The component was enabled once but disabled before any Tick, so even Start is still
  // outstanding and must stay so.
  engine.Tick(0.016);
  EXPECT_TRUE(calls.empty()) << "an inactive component neither starts nor updates";
}

TEST_F(LifecycleTest, RefReadsEmptyOnceDestroyed) {
  auto* go = engine.CreateGameObject("x");
  auto* rec = go->AddComponent<Recorder>("x");
  engine::Ref<Recorder> ref(rec);
  engine::Ref<engine::GameObject> go_ref(go);
  engine.Destroy(go);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  engine.Tick(0.016);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(go_ref);
}

TEST_F(LifecycleTest, FixedStepsFollowGameTimeAndScale) {
  engine.CreateGameObject("a")->AddComponent<Recorder>("a");
  calls.clear();
  engine.Tick(0.1);  // five steps of 0.02 s
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.FixedUpdate"), 5);
  engine::Time::SetTimeScale(0);
  calls.clear();
  engine.Tick(0.1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "a.FixedUpdate"), 0);
  // Two ticks of 0.1 s make 0.2 s of unscaled time, while the second adds 0.1 * 0 to game time and
  // leaves it at 0.1.
  EXPECT_FLOAT_EQ(engine::Time::unscaledTime(), 0.2f);
  EXPECT_FLOAT_EQ(engine::Time::time(), 0.1f);
}

TEST_F(LifecycleTest, FailingUpdateIsLoggedAndOthersStillRun) {
  engine.CreateGameObject("t")->AddComponent<Thrower>();
  engine.CreateGameObject("a")->AddComponent<Recorder>("a");
  // The exception has to be caught inside Tick; if it escaped, the test would fail here before
  // reaching the checks.
  engine.Tick(0.016);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "a.Update"), calls.end());
  ASSERT_FALSE(engine::Debug::Lines().empty());
  EXPECT_NE(engine::Debug::Lines().back().text.find("boom"), std::string::npos);
}

TEST_F(LifecycleTest, FindObjectOfTypeTakesFirstActiveInCreationOrder) {
  auto* first = engine.CreateGameObject("1")->AddComponent<Recorder>("1");
  auto* second = engine.CreateGameObject("2")->AddComponent<Recorder>("2");
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), first);
  first->gameObject()->SetActive(false);
  EXPECT_EQ(engine.FindObjectOfType<Recorder>(), second);
  // Recorder sits in an unnamed namespace, so the expected short name has to come without that
  // qualifier.
  EXPECT_EQ(engine::SimpleTypeName(typeid(*second)), "Recorder");
}

}  // namespace
