/*
 * Fixes the behaviour of the event bus: which listeners a post calls, in what order, and what
 * happens when a listener, the bus or the scene goes away, even in the middle of a post. The tests
 * run on an engine with a clock moved by hand, where Step runs the one frame in which deferred
 * destruction and scene loads take effect. Recorder callbacks append their names to the shared
 * calls list, so the course of a post can be compared as a list. A registration lasts as long as
 * its Subscription, so tests keep the subscriptions in locals even where they don't touch them
 * again.
 */
#include "shell/core/event_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/engine/timing/time.h"
#include "support/log_capture.h"

namespace shell {
namespace {

// Member order matters here: the engine uses the address of the clock, which is declared first and
// so is destroyed last.
class EventDispatcherTest : public ::testing::Test {
 protected:
  EventDispatcherTest() {
    engine::EngineConfig config;
    config.clock = &clock;
    engine = std::make_unique<engine::Engine>(std::move(config));
    engine->scenes().Register("A", [](engine::Engine&) {});
    engine->scenes().Register("B", [](engine::Engine&) {});
    // The load is followed by a frame, so that a test body starts with A as the active scene. B is
    // there for the scene change test.
    engine->scenes().LoadScene("A");
    Step();
  }
  // Members are destroyed in reverse order, so without this the log and the calls list would go
  // before the engine, and a callback run during its teardown would write to a dead list.
  ~EventDispatcherTest() override { engine.reset(); }

  void Step() {
    clock.Tick();
    engine->Frame();
  }

  // A callback that appends its name to the shared record.
  EventCallback Recorder(const std::string& name) {
    // The name is captured by value because the callback outlives the argument.
    return [this, name](const EventPayload&) { calls.push_back(name); };
  }

  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> calls;
  test_support::LogCapture log;
};

// A listener component; with `keep` set before it is created it registers
// OnCoin itself and keeps the subscription until it is removed.
class CoinListener : public engine::Component {
 public:
  void OnCoin(const EventPayload& payload) {
    // The pointer form of any_cast yields null for an empty payload or another type, where the
    // value form would throw. A post without a number therefore leaves seen unchanged.
    if (const int* before = std::any_cast<int>(&payload)) seen.push_back(*before);
  }
  // Takes no payload, which shows that a member without parameters can be registered too.
  void OnPing() { ++pings; }
  std::vector<int> seen;
  int pings = 0;
  bool keep = false;
  // A subscription its owner simply holds, never disposing of it by hand.
  engine::Subscription held;

 protected:
  void OnCreated() override {
    // Keep ties the subscription to the component's removal. One stored in held lasts until the
    // component's memory is freed, which comes later.
    if (keep) Keep(EventDispatcher::Instance().RegisterListener(EventID::CHANGE_COIN, {this, &CoinListener::OnCoin}));
  }
};

// Posts CHANGE_COIN when it is removed.
class PostOnRemoval : public engine::Component {
 protected:
  // The 5 tells this post apart from the posts of 1 and 2 that the test makes itself.
  void OnRemoved() override { EventDispatcher::Instance().PostEvent(EventID::CHANGE_COIN, 5); }
};

TEST_F(EventDispatcherTest, FirstUseMakesTheBusObjectInTheActiveScene) {
  // Live just looks and may return null, whereas Instance creates the bus when there is none.
  EXPECT_EQ(EventDispatcher::Live(), nullptr);
  EventDispatcher& bus = EventDispatcher::Instance();
  EXPECT_EQ(&EventDispatcher::Instance(), &bus);
  EXPECT_EQ(bus.object().name(), "Singleton - EventDispatcher");
  EXPECT_EQ(bus.object().scene(), "A");
  // Not being persistent, the object goes with its scene.
  EXPECT_FALSE(bus.object().persistent());
  EXPECT_EQ(engine->Find("Singleton - EventDispatcher"), &bus.object());
}

TEST_F(EventDispatcherTest, PostingAnIdNobodyRegisteredDoesNothing) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.PostEvent(EventID::REMOVE_ADS);
  // A post looks the id up without creating an entry for it.
  EXPECT_FALSE(bus.HasEntry(EventID::REMOVE_ADS));
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, CallbacksRunInRegistrationOrderAndDuplicatesRunTwice) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription a = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A"));
  engine::Subscription b = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("B"));
  // Callbacks are not compared with each other, so a second "A" is a registration of its own.
  engine::Subscription again = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A"));
  bus.PostEvent(EventID::CHANGE_COIN, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "A"}));

  // Each registration ends on its own.
  calls.clear();
  again.Dispose();
  bus.PostEvent(EventID::CHANGE_COIN, 10);
  // The order shows that the third registration went and not the first, which would have left B,
  // A.
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 2u);
}

TEST_F(EventDispatcherTest, OtherIdsAndAliasesShareOnlyTheirValue) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription outline = bus.RegisterListener(EventID::DISABLE_OUTLINE_BIRD, Recorder("outline"));
  engine::Subscription gem = bus.RegisterListener(EventID::CHANGE_GEM, Recorder("gem"));
  bus.PostEvent(EventID::NONE);  // the same value as DISABLE_OUTLINE_BIRD
  bus.PostEvent(EventID::CHANGE_COIN);
  // The gem listener has a different value and CHANGE_COIN has no listener, so a single call is
  // recorded.
  EXPECT_EQ(calls, (std::vector<std::string>{"outline"}));
}

TEST_F(EventDispatcherTest, PayloadReachesEveryListener) {
  EventDispatcher& bus = EventDispatcher::Instance();
  std::vector<std::string> names;
  engine::SubscriptionBag heard;
  heard.Add(bus.RegisterListener(EventID::BUY_PRODUCT_SUCCESS, [&](const EventPayload& p) {
    names.push_back(std::any_cast<std::string>(p));
  }));
  heard.Add(bus.RegisterListener(EventID::BUY_PRODUCT_SUCCESS, [&](const EventPayload& p) {
    names.push_back(std::any_cast<std::string>(p) + "!");
  }));
  // The listeners use the value form of any_cast, which needs the exact type. A bare literal would
  // be stored as a const char* and make them throw std::bad_any_cast.
  bus.PostEvent(EventID::BUY_PRODUCT_SUCCESS, std::string("StarterPack"));
  EXPECT_EQ(names, (std::vector<std::string>{"StarterPack", "StarterPack!"}));
}

TEST_F(EventDispatcherTest, MemberCallbacksOfOneObjectEndApart) {
  engine::Object* a = engine->CreateObject("a");
  engine::Object* b = engine->CreateObject("b");
  auto* first = a->AddComponent<CoinListener>();
  auto* second = b->AddComponent<CoinListener>();
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription firstCoin = bus.RegisterListener(EventID::CHANGE_COIN, {first, &CoinListener::OnCoin});
  engine::Subscription secondCoin = bus.RegisterListener(EventID::CHANGE_COIN, {second, &CoinListener::OnCoin});
  engine::Subscription firstPing = bus.RegisterListener(EventID::CHANGE_COIN, {first, &CoinListener::OnPing});

  // A subscription stands for one registration, not for an object or a method: the same object's
  // OnPing and the other object's OnCoin both stay.
  firstCoin.Dispose();
  bus.PostEvent(EventID::CHANGE_COIN, 7);
  EXPECT_TRUE(first->seen.empty());
  EXPECT_EQ(first->pings, 1);
  EXPECT_EQ(second->seen, (std::vector<int>{7}));
}

TEST_F(EventDispatcherTest, EmptiedChainKeepsItsEntryUntilThePostDropsIt) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription a = bus.RegisterListener(EventID::REMOVE_ADS, Recorder("A"));
  EXPECT_TRUE(a.active());
  a.Dispose();
  EXPECT_FALSE(a.active());
  // Disposing empties the chain but leaves the entry for the id. The next post finds the chain
  // empty and removes the entry.
  EXPECT_TRUE(bus.HasEntry(EventID::REMOVE_ADS));
  EXPECT_EQ(bus.ListenerCount(EventID::REMOVE_ADS), 0u);
  bus.PostEvent(EventID::REMOVE_ADS);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(bus.HasEntry(EventID::REMOVE_ADS));
  // Ending a subscription again, or one moved from, changes nothing.
  engine::Subscription b = bus.RegisterListener(EventID::REMOVE_ADS, Recorder("B"));
  a.Dispose();
  engine::Subscription moved = std::move(b);
  b.Dispose();
  // The count stays at 1 although both calls to Dispose concern the same id: a had already ended,
  // and b had handed its registration to moved.
  EXPECT_EQ(bus.ListenerCount(EventID::REMOVE_ADS), 1u);
  bus.PostEvent(EventID::REMOVE_ADS);
  EXPECT_EQ(calls, (std::vector<std::string>{"B"}));
}

// ---- changes to the chain while a post walks it ----

TEST_F(EventDispatcherTest, ListenerDisposedOfDuringAPostIsNotCalledAfterwards) {
  EventDispatcher& bus = EventDispatcher::Instance();
  // Declared before a because a's callback refers to it, but registered after a, so that A runs
  // first and B is still ahead in the chain when it is disposed of.
  engine::Subscription b;
  engine::Subscription a = bus.RegisterListener(EventID::CHANGE_GEM, [&](const EventPayload&) {
    calls.push_back("A");
    b.Dispose();
  });
  b = bus.RegisterListener(EventID::CHANGE_GEM, Recorder("B"));
  engine::Subscription c = bus.RegisterListener(EventID::CHANGE_GEM, Recorder("C"));
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
  calls.clear();
  // The second post shows that B stays away and that A and C kept their places.
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "C"}));
}

// A listener whose component is destroyed by an earlier listener of the same
// post is not called by the rest of it, whether the component kept its
// subscription or merely holds it in a member until its memory goes.
TEST_F(EventDispatcherTest, ComponentDestroyedDuringAPostIsNotCalledAfterwards) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Object* kept = engine->CreateObject("kept");
  engine::Object* held = engine->CreateObject("held");
  // Registered first so that it runs ahead of both components' callbacks. DestroyNow acts inside
  // the post, whereas Destroy would wait for the frame.
  engine::Subscription killer = bus.RegisterListener(EventID::CHANGE_COIN, [&](const EventPayload&) {
    calls.push_back("killer");
    kept->DestroyNow();
    held->DestroyNow();
  });
  auto* keeper = kept->AddComponentWith<CoinListener>([](CoinListener& l) { l.keep = true; });
  auto* holder = held->AddComponent<CoinListener>();
  holder->held = bus.RegisterListener(EventID::CHANGE_COIN, {holder, &CoinListener::OnCoin});
  engine::Subscription after = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("after"));
  // The four are killer, the registration keeper made while it was created, holder's, and after.
  ASSERT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 4u);

  bus.PostEvent(EventID::CHANGE_COIN, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer", "after"}));
  EXPECT_TRUE(keeper->seen.empty());
  // The holder's registration still counts at this point, so a post has to skip it because its
  // component is gone, not because the entry has left the chain.
  EXPECT_TRUE(holder->seen.empty());
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 3u) << "the kept one left at once";
  Step();  // the held one leaves with the component's memory
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 2u);
}

// Nobody removes a listener by hand: a component destroyed while it still
// holds its registration is never called again, not even by a post made
// while the rest of its object is being removed.
TEST_F(EventDispatcherTest, ComponentDestroyedWithoutLettingGoIsNeverCalled) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Object* o = engine->CreateObject("o");
  auto* listener = o->AddComponent<CoinListener>();
  listener->held = bus.RegisterListener(EventID::CHANGE_COIN, {listener, &CoinListener::OnCoin});
  o->AddComponent<PostOnRemoval>();  // removed after the listener
  engine::Subscription seen = bus.RegisterListener(EventID::CHANGE_COIN, [&](const EventPayload& p) {
    calls.push_back("other " + std::to_string(std::any_cast<int>(p)));
  });
  bus.PostEvent(EventID::CHANGE_COIN, 1);
  ASSERT_EQ(listener->seen, (std::vector<int>{1}));

  // Destroy leaves the work to the next frame. There the listener is removed first, and then
  // PostOnRemoval posts 5 while the object is still being taken apart.
  o->Destroy();
  Step();
  // The entry "other 5" shows that the post during removal did run. The listener's own record
  // can't be read any more, as its memory went in that frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"other 1", "other 5"}));
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 1u);
  bus.PostEvent(EventID::CHANGE_COIN, 2);  // the freed component is not reached
  EXPECT_EQ(calls.back(), "other 2");
}

TEST_F(EventDispatcherTest, CallbackDisposingOfItselfRunsOnce) {
  EventDispatcher& bus = EventDispatcher::Instance();
  int runs = 0;
  // Declared apart from its registration because the callback refers to it. It has its value
  // before the first post, so Dispose ends the right registration.
  engine::Subscription self;
  self = bus.RegisterListener(EventID::CHANGE_GEM, [&](const EventPayload&) {
    ++runs;
    self.Dispose();
  });
  engine::Subscription after = bus.RegisterListener(EventID::CHANGE_GEM, Recorder("after"));
  bus.PostEvent(EventID::CHANGE_GEM);
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(runs, 1);
  // The listener behind the removed one runs in both posts, so a removal during the walk must not
  // shift the walk past its neighbour.
  EXPECT_EQ(calls, (std::vector<std::string>{"after", "after"}));
}

// Counts the copies made of the callbacks that hold one.
struct CopyCount {
  explicit CopyCount(int* copies) : copies(copies) {}
  // Declaring this leaves the type without a move constructor, so moving a CopyCount itself is
  // counted as a copy too.
  CopyCount(const CopyCount& other) : copies(other.copies) { ++*copies; }
  CopyCount& operator=(const CopyCount&) = default;
  int* copies;
};

TEST_F(EventDispatcherTest, ListenersJoinAndLeaveWithoutCopyingTheChain) {
  // A board's birds each register and, when the board goes, leave: a chain
  // copied at each change would cost the square of the board's size.
  constexpr int kListeners = 500;
  int copies = 0;
  std::vector<EventCallback> callbacks;
  for (int i = 0; i < kListeners; ++i) {
    callbacks.emplace_back([count = CopyCount(&copies)](const EventPayload&) { (void)count; });
  }
  // Building the callbacks made copies of its own. The count restarts here so that it covers
  // joining and leaving alone.
  copies = 0;
  EventDispatcher& bus = EventDispatcher::Instance();
  std::vector<engine::Subscription> joined;
  // Each callback is passed as a const reference, so one copy per registration can't be avoided:
  // 500 in all. Copying the whole chain at every join would add 0 + 1 + ... + 499 = 124750.
  for (const EventCallback& callback : callbacks) {
    joined.push_back(bus.RegisterListener(EventID::CHANGE_COIN, callback));
  }
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), static_cast<size_t>(kListeners));
  for (engine::Subscription& subscription : joined) subscription.Dispose();
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 0u);
  // One copy each into the chain; a vector that grows moves, never copies.
  EXPECT_LE(copies, kListeners);
}

TEST_F(EventDispatcherTest, CallbackAddedDuringAPostRunsFromTheNextPost) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription late;
  engine::Subscription adder = bus.RegisterListener(EventID::CHANGE_COIN, [&](const EventPayload&) {
    calls.push_back("adder");
    // The check on active makes the first post register the new listener and keeps later posts
    // from adding more.
    if (!late.active()) late = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("late"));
  });
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(EventDispatcherTest, PostFromInsideACallbackRunsCompletelyFirst) {
  EventDispatcher& bus = EventDispatcher::Instance();
  int depth = 0;
  engine::SubscriptionBag heard;
  heard.Add(bus.RegisterListener(EventID::CHANGE_COIN, [&](const EventPayload&) {
    calls.push_back("outer1");
    // The counter lets the first call alone post again. Without it the nested post of the same id
    // would recurse without end.
    if (depth++ == 0) {
      bus.PostEvent(EventID::CHANGE_COIN);  // the same id, once
      bus.PostEvent(EventID::CHANGE_GEM);
    }
  }));
  heard.Add(bus.RegisterListener(EventID::CHANGE_COIN, Recorder("outer2")));
  heard.Add(bus.RegisterListener(EventID::CHANGE_GEM, Recorder("gem")));
  bus.PostEvent(EventID::CHANGE_COIN);
  // The first outer1 belongs to the outer post. The nested coin post then adds outer1 and outer2,
  // the gem post adds gem, and the outer post goes on with the last outer2.
  EXPECT_EQ(calls, (std::vector<std::string>{"outer1", "outer1", "outer2", "gem", "outer2"}));
}

TEST_F(EventDispatcherTest, ThrowingCallbackStopsThePostAndReachesThePoster) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::SubscriptionBag heard;
  heard.Add(bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A")));
  heard.Add(bus.RegisterListener(EventID::CHANGE_COIN, [](const EventPayload&) { throw std::runtime_error("boom"); }));
  heard.Add(bus.RegisterListener(EventID::CHANGE_COIN, Recorder("C")));
  EXPECT_THROW(bus.PostEvent(EventID::CHANGE_COIN), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
  // The exception ends the walk before C but changes no registration; even the listener that threw
  // stays.
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 3u);
}

TEST_F(EventDispatcherTest, BusDestroyedByACallbackFinishesThePostSafely) {
  EventDispatcher& bus = EventDispatcher::Instance();
  engine::Subscription killer = bus.RegisterListener(EventID::CHANGE_COIN, [&](const EventPayload&) {
    calls.push_back("killer");
    // From here on the reference to the bus must not be used, so the checks after the post go
    // through Live and the subscriptions. The post itself still has to reach the next listener.
    bus.object().DestroyNow();
  });
  engine::Subscription after = bus.RegisterListener(EventID::CHANGE_COIN, Recorder("after"));
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer", "after"}));
  EXPECT_EQ(EventDispatcher::Live(), nullptr);
  EXPECT_FALSE(after.active()) << "its bus let go of it";
  Step();
  after.Dispose();  // the bus is freed: nothing to reach
  killer.Dispose();
}

// ---- lifetime ----

TEST_F(EventDispatcherTest, SceneChangeDropsTheBusAndItsListeners) {
  EventDispatcher& old = EventDispatcher::Instance();
  engine::Subscription stale = old.RegisterListener(EventID::CHANGE_COIN, Recorder("old"));
  // Taken while the bus exists: the reference can be asked whether its object is alive later, when
  // old itself is no longer usable.
  engine::ObjectRef oldObject = old.object().ref();

  engine->scenes().LoadScene("B");
  Step();
  EXPECT_FALSE(oldObject.alive());
  EXPECT_EQ(EventDispatcher::Live(), nullptr);
  EXPECT_FALSE(stale.active());

  EventDispatcher& fresh = EventDispatcher::Instance();
  EXPECT_EQ(fresh.object().scene(), "B");
  fresh.PostEvent(EventID::CHANGE_COIN);
  EXPECT_TRUE(calls.empty());
  // The listener registered on the old bus is not carried over, so the new bus has no entry for
  // the id, and anyone who wants to hear must register again.
  EXPECT_FALSE(fresh.HasEntry(EventID::CHANGE_COIN));
  // A listener of the old bus that lets go later leaves the new one alone.
  engine::Subscription current = fresh.RegisterListener(EventID::CHANGE_COIN, Recorder("new"));
  stale.Dispose();
  EXPECT_EQ(fresh.ListenerCount(EventID::CHANGE_COIN), 1u);
}

TEST_F(EventDispatcherTest, SecondBusDestroysItsOwnObjectAndLogs) {
  EventDispatcher& held = EventDispatcher::Instance();
  // Both object names end up in the log line checked below, the surviving one first.
  held.object().SetName("first");
  engine::Object* other = engine->CreateObject("second");
  other->AddComponent<EventDispatcher>();
  engine::ObjectRef otherRef = other->ref();
  Step();
  EXPECT_FALSE(otherRef.alive());
  EXPECT_EQ(EventDispatcher::Live(), &held);
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back(), "An instance of EventDispatcher already exist : first So destroy this instance : second");
}

TEST_F(EventDispatcherTest, TheExtensionWorksOnTheLiveBus) {
  engine::Object* holder = engine->CreateObject("holder");
  auto* listener = holder->AddComponent<CoinListener>();
  // Nothing in this test has asked for the bus before, so this call also has to create it.
  engine::Subscription coin =
      EventDispatcherExtension::RegisterListener(*listener, EventID::CHANGE_COIN, {listener, &CoinListener::OnCoin});
  EventDispatcherExtension::PostEvent(*listener, EventID::CHANGE_COIN, 3);
  EventDispatcherExtension::PostEvent(*listener, EventID::CHANGE_COIN);
  // The second post carries no payload. It reaches OnCoin, which finds no number in it, so 3 is
  // the one value recorded.
  EXPECT_EQ(listener->seen, (std::vector<int>{3}));
  EXPECT_EQ(EventDispatcher::Live()->ListenerCount(EventID::CHANGE_COIN), 1u);
  coin.Dispose();
  EXPECT_EQ(EventDispatcher::Live()->ListenerCount(EventID::CHANGE_COIN), 0u);
}

}  // namespace
}  // namespace shell
