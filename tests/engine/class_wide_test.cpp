/*
 * Checks that ClassWide gives one instance per type that lives and dies with its engine.
 * Destructors write to torn_down, which outlives the engines, so the order can be read once the
 * scope has closed.
 */
#include "engine/class_wide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

std::vector<std::string> torn_down;

struct KeptValue {
  int value = 0;
};
struct MadeFirst {
  ~MadeFirst() { torn_down.push_back("First"); }
};
struct MadeSecond {
  ~MadeSecond() { torn_down.push_back("Second"); }
};

// Leaves class-wide state from its destructor, as a controller that drops its
// listeners when the engine tears it down does.
class ReadsOnTeardown : public engine::Component {
 public:
  // Class-wide state must still be alive while components are destroyed. Seeing 7 proves it is the
  // instance the test set, as one made anew would read 0.
  ~ReadsOnTeardown() override {
    torn_down.push_back("component saw " + std::to_string(engine::ClassWide<KeptValue>().value));
  }
};

TEST(ClassWideTest, EachEngineHasItsOwnAndTearsItDownAfterItsObjects) {
  torn_down.clear();
  {
    engine::Engine first;
    engine::ClassWide<KeptValue>().value = 7;
    EXPECT_EQ(&engine::ClassWide<KeptValue>(), &engine::ClassWide<KeptValue>()) << "one of each kind";
    engine::ClassWide<MadeFirst>();
    engine::ClassWide<MadeSecond>();
    first.CreateGameObject("reader")->AddComponent<ReadsOnTeardown>();
  }
  EXPECT_EQ(torn_down, (std::vector<std::string>{"component saw 7", "Second", "First"}))
      << "objects first, then the kinds, the last made first";

  engine::Engine second;
  EXPECT_EQ(engine::ClassWide<KeptValue>().value, 0) << "a new engine starts with none of the last one's";
}

}  // namespace
