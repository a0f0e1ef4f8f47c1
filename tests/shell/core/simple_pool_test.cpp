/*
 * Exercises two object pools against a headless engine: members are built from a template path,
 * switched off and queued when returned, and handed out again before a new one is made. The
 * fixture registers one template and two scenes, boots the first scene, and empties both pools
 * before and after each test. Pointer identity, the running number in a member's name and the
 * queue length together show whether a spawn reused a member or built one. Destruction and scene
 * changes are checked after a step of the app.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/core/simple_pool.h"
#include "shell/core/simple_pool2.h"
#include "support/log_capture.h"

namespace shell {
namespace {

constexpr const char* kHeart = "Effects/Heart";

class Sparkle : public engine::Component {};

class SimplePoolTest : public ::testing::Test {
 protected:
  SimplePoolTest() {
    // The pools are reached through static calls, so they are emptied around each test. The app
    // member is already constructed here and still alive in the destructor's body, so an engine
    // exists for both calls.
    SimplePool2::ClearPool();
    SimplePool::ClearPool();
    world().scenes().Register("A", [](engine::Engine&) {});
    world().scenes().Register("B", [](engine::Engine&) {});
    // The template gives the root a component and a child, so spawning by component type has
    // something to find. The object is plainly named "Heart"; the number seen in the tests is
    // added by the pool.
    world().resources().RegisterTemplate(kHeart, [](engine::Engine& e, engine::Object* parent) {
      engine::Object* heart = e.CreateObject("Heart", parent);
      heart->AddComponent<Sparkle>();
      e.CreateObject("Glow", heart);
      return heart;
    });
    app.Boot("A");
  }
  ~SimplePoolTest() override {
    SimplePool2::ClearPool();
    SimplePool::ClearPool();
  }

  engine::Engine& world() { return app.engine(); }

  engine::HeadlessApp app;
  test_support::LogCapture log;
};

TEST_F(SimplePoolTest, NewMembersAreNumberedAndAReturnedOneIsReused) {
  engine::Object* a = SimplePool2::Spawn(kHeart);
  engine::Object* b = SimplePool2::Spawn(kHeart, {1, 2, 0}, 30);
  engine::Object* c = SimplePool2::Spawn(kHeart);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->name(), "Heart (1)");
  EXPECT_EQ(b->name(), "Heart (2)");
  EXPECT_EQ(c->name(), "Heart (3)");
  EXPECT_EQ(b->position(), (engine::Vec3{1, 2, 0}));
  EXPECT_FLOAT_EQ(b->rotation(), 30);
  EXPECT_EQ(b->templatePath(), kHeart);

  SimplePool2::Despawn(*b);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 1);

  // Reuse must overwrite the old position and rotation and switch the object on again, while the
  // name keeps the number it got when built.
  engine::Object* again = SimplePool2::Spawn(kHeart, {5, 6, 0}, 90);
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->name(), "Heart (2)");
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->position(), (engine::Vec3{5, 6, 0}));
  EXPECT_FLOAT_EQ(again->rotation(), 90);
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 0);
  // The queue was empty again: the next one is new, numbered on.
  EXPECT_EQ(SimplePool2::Spawn(kHeart)->name(), "Heart (4)");
}

TEST_F(SimplePoolTest, QueueIsFirstInFirstOut) {
  engine::Object* a = SimplePool2::Spawn(kHeart);
  engine::Object* b = SimplePool2::Spawn(kHeart);
  // Returned in the reverse of creation order, so b is expected first. A stack would hand back a
  // first.
  SimplePool2::Despawn(*b);
  SimplePool2::Despawn(*a);
  EXPECT_EQ(SimplePool2::Spawn(kHeart), b);
  EXPECT_EQ(SimplePool2::Spawn(kHeart), a);
}

TEST_F(SimplePoolTest, ReturningTwiceQueuesOnce) {
  engine::Object* a = SimplePool2::Spawn(kHeart);
  SimplePool2::Despawn(*a);
  // The first return switched the object off, and returning one that is off changes nothing. If it
  // were queued twice, the two spawns below would both yield a, and two users would share one
  // object.
  SimplePool2::Despawn(*a);
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 1);
  EXPECT_EQ(SimplePool2::Spawn(kHeart), a);
  EXPECT_NE(SimplePool2::Spawn(kHeart), a);
}

TEST_F(SimplePoolTest, ReturningAForeignObjectLogsAndDestroysIt) {
  engine::Object* stray = world().CreateObject("Stray");
  // The ref is taken while the object exists, because it can still be asked about life after the
  // object is gone, which the raw pointer can't.
  engine::ObjectRef ref = stray->ref();
  SimplePool2::Despawn(*stray);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "Object 'Stray' wasn't spawned from a pool. Destroying it instead.");
  app.Step();
  EXPECT_FALSE(ref.alive());
}

TEST_F(SimplePoolTest, DestroyedMembersAreDroppedNeverHandedOut) {
  engine::Object* a = SimplePool2::Spawn(kHeart);
  engine::Object* b = SimplePool2::Spawn(kHeart);
  SimplePool2::Despawn(*a);
  SimplePool2::Despawn(*b);
  engine::ObjectRef aRef = a->ref();
  a->Destroy();  // still pending until the end of the frame
  // The queue holds a, then b. The front entry is awaiting destruction, so the spawn skips it and
  // takes b instead of building a new one.
  engine::Object* next = SimplePool2::Spawn(kHeart);
  EXPECT_EQ(next, b);

  b->SetActive(false);
  SimplePool2::Despawn(*b);  // already off: left alone, not queued
  app.Step();
  EXPECT_FALSE(aRef.alive());
  // Two members were built before this and neither is queued, so the next one is new and gets
  // number 3.
  EXPECT_EQ(SimplePool2::Spawn(kHeart)->name(), "Heart (3)");
}

TEST_F(SimplePoolTest, AfterASceneChangeNewMembersAreNumberedOn) {
  for (int i = 0; i < 3; ++i) SimplePool2::Spawn(kHeart);
  engine::Object* last = SimplePool2::Spawn(kHeart);
  SimplePool2::Despawn(*last);
  // The queued member belongs to scene A and goes with it, leaving a dead entry in the queue. The
  // spawn drops that entry and builds a member; the count of four made so far survives the change,
  // hence number 5.
  world().scenes().LoadScene("B");
  app.Step();
  engine::Object* fresh = SimplePool2::Spawn(kHeart);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->name(), "Heart (5)");
  EXPECT_EQ(fresh->scene(), "B");
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 0);
}

TEST_F(SimplePoolTest, PreloadTopsUpWithNewMembersUnderTheParent) {
  engine::Object* parent = world().CreateObject("Parent");
  engine::Object* first = SimplePool2::Spawn(kHeart);
  engine::Object* second = SimplePool2::Spawn(kHeart);
  SimplePool2::Despawn(*first);
  SimplePool2::Despawn(*second);

  // Asking for five takes the two queued members first, in queue order, then builds three more,
  // numbered 3 to 5. All five end up queued, switched off and under the given parent, even the two
  // that were spawned without one.
  std::vector<engine::Object*> loaded = SimplePool2::Preload(kHeart, 5, parent);
  ASSERT_EQ(loaded.size(), 5u);
  EXPECT_EQ(loaded[0], first);
  EXPECT_EQ(loaded[1], second);
  EXPECT_EQ(loaded[4]->name(), "Heart (5)");
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 5);
  for (engine::Object* o : loaded) {
    EXPECT_EQ(o->parent(), parent);
    EXPECT_FALSE(o->activeSelf());
  }
  // Reused members keep their parent; order of return is the order spawned.
  engine::Object* reused = SimplePool2::Spawn(kHeart, {3, 0, 0});
  EXPECT_EQ(reused, first);
  EXPECT_EQ(reused->parent(), parent);
  EXPECT_EQ(reused->position(), (engine::Vec3{3, 0, 0}));
}

TEST_F(SimplePoolTest, PoolPreLoadQueuesSwitchedOffMembersUnderTheParent) {
  engine::Object* parent = world().CreateObject("Parent");
  // With nothing queued, both members are new, and the first child made is also the first handed
  // out.
  SimplePool2::PoolPreLoad(kHeart, 2, parent);
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 2);
  ASSERT_EQ(parent->children().size(), 2u);
  EXPECT_EQ(parent->children()[0]->name(), "Heart (1)");
  EXPECT_FALSE(parent->children()[1]->activeSelf());
  EXPECT_EQ(SimplePool2::Spawn(kHeart), parent->children()[0]);
}

TEST_F(SimplePoolTest, TemplatesByObjectOrComponentShareThePathsPool) {
  // Instantiated directly, not through the pool, so it takes no number. It serves only as a key:
  // its template path leads to the same pool as the string, which is why the returned sparkle
  // comes back for it and the next member is number 2.
  engine::Object* sample = world().resources().Instantiate(kHeart);
  Sparkle* sparkle = SimplePool2::Spawn<Sparkle>(kHeart);
  ASSERT_NE(sparkle, nullptr);
  SimplePool2::Despawn(sparkle->object());
  EXPECT_EQ(SimplePool2::Spawn(*sample), &sparkle->object());
  Sparkle* another = SimplePool2::Spawn(*sample->GetComponent<Sparkle>());
  ASSERT_NE(another, nullptr);
  EXPECT_EQ(another->object().name(), "Heart (2)");
}

TEST_F(SimplePoolTest, UnknownTemplatesAndPoolsAnswerNothing) {
  EXPECT_EQ(SimplePool2::Spawn("Effects/Missing"), nullptr);
  EXPECT_EQ(SimplePool2::GetStackCount("Effects/Nothing"), 0);
  engine::Object* handmade = world().CreateObject("Handmade");
  EXPECT_EQ(SimplePool2::Spawn(*handmade), nullptr);  // made by hand: no template
  // Init makes the pool but no members. The length reads 0 for an empty pool and for an absent one
  // alike, so FindPool is needed to tell them apart.
  SimplePool2::Init(kHeart, 10);
  EXPECT_NE(SimplePool2::FindPool(kHeart), nullptr);
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 0);
  SimplePool2::ClearPool();
  EXPECT_EQ(SimplePool2::FindPool(kHeart), nullptr);
}

TEST_F(SimplePoolTest, TwinPoolKeepsItsOwnRegistryAndRunsTheReturnAction) {
  engine::Object* fromTwin = SimplePool::Spawn(kHeart);
  engine::Object* fromPool2 = SimplePool2::Spawn(kHeart);
  EXPECT_EQ(fromTwin->name(), "Heart (1)");
  // Both pools start at 1 for the same path, which shows that they share neither members nor
  // numbering.
  EXPECT_EQ(fromPool2->name(), "Heart (1)");

  int actions = 0;
  SimplePool::Despawn(*fromTwin, [&] {
    ++actions;
    EXPECT_TRUE(fromTwin->activeSelf());  // before the return
  });
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(SimplePool::GetStackCount(kHeart), 1);
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 0);

  // The twin did not make fromPool2: it is destroyed, and the action skipped.
  engine::ObjectRef ref = fromPool2->ref();
  SimplePool::Despawn(*fromPool2, [&] { ++actions; });
  EXPECT_EQ(actions, 1);
  app.Step();
  EXPECT_FALSE(ref.alive());
}

TEST_F(SimplePoolTest, AnotherEngineHasPoolsOfItsOwn) {
  engine::Object* member = SimplePool2::Spawn(kHeart);
  SimplePool2::Despawn(*member);
  ASSERT_EQ(SimplePool2::GetStackCount(kHeart), 1);
  {
    // While this second engine lives, the static pool calls work on it. It has no pools yet, so
    // its first member is number 1, and at the end of the block the calls go back to the first
    // engine.
    engine::HeadlessApp other;
    other.engine().resources().RegisterTemplate(kHeart, [](engine::Engine& e, engine::Object* parent) {
      return e.CreateObject("Heart", parent);
    });
    EXPECT_EQ(SimplePool2::FindPool(kHeart), nullptr);
    engine::Object* made = SimplePool2::Spawn(kHeart);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->engine(), &other.engine()) << "never the first engine's queued member";
    EXPECT_EQ(made->name(), "Heart (1)");
  }
  // Back in the first engine, its queue is as it was.
  EXPECT_EQ(SimplePool2::GetStackCount(kHeart), 1);
  EXPECT_EQ(SimplePool2::Spawn(kHeart), member);
}

}  // namespace
}  // namespace shell
