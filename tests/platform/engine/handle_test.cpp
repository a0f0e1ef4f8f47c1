#include "platform/engine/core/handle.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"

namespace engine {
namespace {

// Every instance is made in the same storage, so a new one always takes the
// address of the last one freed: the case a handle must not be fooled by.
class ReusedSlot : public Component {
 public:
  static void* operator new(std::size_t size) {
    EXPECT_LE(size, sizeof(storage));
    return storage;
  }
  static void operator delete(void*) {}
  alignas(std::max_align_t) static inline std::byte storage[256];
};

class Other : public Component {};

TEST(HandleTest, DeadHandleNeverEqualsANewComponentAtTheSameAddress) {
  HeadlessApp app;
  Object* holder = app.engine().CreateObject("holder");
  ReusedSlot* first = holder->AddComponent<ReusedSlot>();
  const Ref<ReusedSlot> old = first->RefAs<ReusedSlot>();
  const Ref<ReusedSlot> oldCopy = old;
  first->Destroy();
  app.Step();  // removed and freed

  ReusedSlot* second = holder->AddComponent<ReusedSlot>();
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(ReusedSlot::storage));
  const Ref<ReusedSlot> fresh = second->RefAs<ReusedSlot>();

  EXPECT_FALSE(old.alive());
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_FALSE(old == fresh);
  EXPECT_FALSE(old == second) << "a dead handle reads as nullptr, not as the new tenant";
  EXPECT_TRUE(old == nullptr);
  EXPECT_TRUE(old == oldCopy) << "handles to one target stay equal after it is gone";
  EXPECT_TRUE(fresh == second);
  EXPECT_NE(old.id(), fresh.id());
  // Seen through a base type, the identity is the same.
  EXPECT_FALSE(Ref<Component>(old) == Ref<Component>(fresh));
  EXPECT_TRUE(Ref<Component>(fresh) == Ref<Component>(second->RefAs<Component>()));
}

TEST(HandleTest, HandlesCompareByIdNotByTheAddressTheyHold) {
  // Two targets given the same address: only the id tells them apart.
  int slot = 0;
  LifeToken first = MakeLifeToken();
  LifeToken second = MakeLifeToken();
  const Ref<int> a(&slot, first);
  const Ref<int> b(&slot, second);
  EXPECT_FALSE(a == b);
  first.reset();
  EXPECT_FALSE(a.alive());
  EXPECT_TRUE(b.alive());
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == Ref<int>(a));
  EXPECT_TRUE(Ref<int>() == Ref<int>(nullptr));
  EXPECT_FALSE(a == Ref<int>());
}

TEST(HandleTest, ObjectIdsAreNeverReusedAcrossEngines) {
  uint64_t firstId = 0;
  ObjectRef firstRef;
  {
    HeadlessApp app;
    Object* o = app.engine().CreateObject("o");
    firstId = o->id();
    firstRef = o->ref();
    EXPECT_EQ(firstRef.id(), firstId);
  }
  HeadlessApp app;
  Object* o = app.engine().CreateObject("o");
  EXPECT_NE(o->id(), firstId);
  EXPECT_FALSE(firstRef == o->ref());
  EXPECT_FALSE(firstRef.alive());
}

TEST(HandleTest, RefAsOfAnotherTypeIsEmpty) {
  HeadlessApp app;
  Object* holder = app.engine().CreateObject("holder");
  Other* other = holder->AddComponent<Other>();
  EXPECT_FALSE(other->RefAs<ReusedSlot>().alive());
  EXPECT_TRUE(other->RefAs<ReusedSlot>() == Ref<ReusedSlot>());
  EXPECT_TRUE(other->RefAs<Other>() == other);
}

#ifndef NDEBUG
TEST(HandleDeathTest, ReachingThroughADeadHandleStopsDevelopmentBuilds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  HeadlessApp app;
  Object* holder = app.engine().CreateObject("holder");
  const ObjectRef ref = holder->ref();
  holder->DestroyNow();
  EXPECT_DEATH((void)ref->name(), "target is gone");
  EXPECT_DEATH((void)(*ref).name(), "target is gone");
  // A handle asked for as the wrong type is empty, so reaching through it
  // stops too, where it is used rather than passing a wrong pointer on.
  Other* other = app.engine().CreateObject("other")->AddComponent<Other>();
  const Ref<ReusedSlot> wrong = other->RefAs<ReusedSlot>();
  EXPECT_DEATH((void)wrong->enabled(), "target is gone");
}
#endif

}  // namespace
}  // namespace engine
