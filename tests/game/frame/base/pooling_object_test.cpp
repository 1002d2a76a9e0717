/*
 * Exercises an object pool that keeps a list per component class. CreatePooling takes an object
 * that merely names the class and returns a released one or null; DestroyPooling switches an
 * object off and lists it, or destroys it when its class has no list. The tests therefore ask once
 * before they release.
 */
#include "game/frame/base/pooling_object.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/engine_fixture.h"

namespace {
using namespace Varnholt::Base::DesignPattern;

class Bullet : public engine::Component {};
class Shell : public engine::Component {};

class PoolingObjectTest : public testsupport::EngineTest {
 protected:
  Bullet* MakeBullet() { return engine->CreateGameObject("bullet")->AddComponent<Bullet>(); }
  PoolingObject& pool = *PoolingObject::Instance();
};

TEST_F(PoolingObjectTest, KeepsObjectsOnlyAfterTheClassWasAskedFor) {
  Bullet* early = MakeBullet();
  engine::Ref<Bullet> early_ref(early);
  // The release has to come before the first CreatePooling for Bullet, since that call makes the
  // list and early would then be kept.
  PoolingObject::DestroyPooling(early);
  Tick();
  EXPECT_FALSE(early_ref) << "no list yet: the object is destroyed";

  Bullet* probe = MakeBullet();
  EXPECT_EQ(pool.CreatePooling(probe), nullptr) << "first ask makes the list and returns empty";
  PoolingObject::DestroyPooling(probe);
  EXPECT_FALSE(probe->gameObject()->activeSelf());
  EXPECT_EQ(pool.CreatePooling(MakeBullet()), probe);
  EXPECT_FALSE(probe->gameObject()->activeSelf()) << "the caller activates what it takes";
}

TEST_F(PoolingObjectTest, HandsOutInReleaseOrder) {
  Bullet* key = MakeBullet();
  pool.CreatePooling(key);
  Bullet* a = MakeBullet();
  Bullet* b = MakeBullet();
  PoolingObject::DestroyPooling(a);
  PoolingObject::DestroyPooling(b);
  EXPECT_EQ(pool.CreatePooling(key), a);
  EXPECT_EQ(pool.CreatePooling(key), b);
  // key names the class in each ask but was never released, so it does not come back itself.
  EXPECT_EQ(pool.CreatePooling(key), nullptr);
}

TEST_F(PoolingObjectTest, PooledObjectDestroyedMeanwhileIsSkipped) {
  Bullet* key = MakeBullet();
  pool.CreatePooling(key);
  Bullet* a = MakeBullet();
  PoolingObject::DestroyPooling(a);
  // This destroys the object behind the pool's back, after the list has taken it; the next ask
  // must pass over the dead entry.
  engine->Destroy(a->gameObject());
  Tick();
  EXPECT_EQ(pool.CreatePooling(key), nullptr);
}

}  // namespace
