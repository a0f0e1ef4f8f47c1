#include "shell/core/event_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/object.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "support/log_capture.h"

namespace shell {
namespace {

class EventDispatcherTest : public ::testing::Test {
 protected:
  EventDispatcherTest() {
    engine::EngineConfig config;
    config.clock = &clock;
    engine = std::make_unique<engine::Engine>(std::move(config));
    engine->scenes().Register("A", [](engine::Engine&) {});
    engine->scenes().Register("B", [](engine::Engine&) {});
    engine->scenes().LoadScene("A");
    Step();
  }
  ~EventDispatcherTest() override { engine.reset(); }

  void Step() {
    clock.Tick();
    engine->Frame();
  }

  // A callback that appends its name to the shared record.
  EventCallback Recorder(const std::string& name) {
    return EventCallback(this, name, [this, name](const EventPayload&) { calls.push_back(name); });
  }

  engine::ManualClock clock;
  std::unique_ptr<engine::Engine> engine;
  std::vector<std::string> calls;
  test_support::LogCapture log;
};

// A listener component identified by (object, member function).
class CoinListener : public engine::Component {
 public:
  void OnCoin(const EventPayload& payload) {
    if (const int* before = std::any_cast<int>(&payload)) seen.push_back(*before);
  }
  void OnPing() { ++pings; }
  std::vector<int> seen;
  int pings = 0;
};

TEST_F(EventDispatcherTest, FirstUseMakesTheBusObjectInTheActiveScene) {
  EXPECT_EQ(EventDispatcher::Live(), nullptr);
  EventDispatcher& bus = EventDispatcher::Instance();
  EXPECT_EQ(&EventDispatcher::Instance(), &bus);
  EXPECT_EQ(bus.object().name(), "Singleton - EventDispatcher");
  EXPECT_EQ(bus.object().scene(), "A");
  EXPECT_FALSE(bus.object().persistent());
  EXPECT_EQ(engine->Find("Singleton - EventDispatcher"), &bus.object());
}

TEST_F(EventDispatcherTest, PostingAnIdNobodyRegisteredDoesNothing) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.PostEvent(EventID::REMOVE_ADS);
  EXPECT_FALSE(bus.HasEntry(EventID::REMOVE_ADS));
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventDispatcherTest, CallbacksRunInRegistrationOrderAndDuplicatesRunTwice) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A"));
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("B"));
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A"));
  bus.PostEvent(EventID::CHANGE_COIN, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "A"}));

  // Removing takes out the last equal one only.
  calls.clear();
  bus.RemoveListener(EventID::CHANGE_COIN, Recorder("A"));
  bus.PostEvent(EventID::CHANGE_COIN, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
}

TEST_F(EventDispatcherTest, OtherIdsAndAliasesShareOnlyTheirValue) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::DISABLE_OUTLINE_BIRD, Recorder("outline"));
  bus.RegisterListener(EventID::CHANGE_GEM, Recorder("gem"));
  bus.PostEvent(EventID::NONE);  // the same value as DISABLE_OUTLINE_BIRD
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"outline"}));
}

TEST_F(EventDispatcherTest, PayloadReachesEveryListener) {
  EventDispatcher& bus = EventDispatcher::Instance();
  std::vector<std::string> names;
  bus.RegisterListener(EventID::BUY_PRODUCT_SUCCESS, [&](const EventPayload& p) {
    names.push_back(std::any_cast<std::string>(p));
  });
  bus.RegisterListener(EventID::BUY_PRODUCT_SUCCESS, [&](const EventPayload& p) {
    names.push_back(std::any_cast<std::string>(p) + "!");
  });
  bus.PostEvent(EventID::BUY_PRODUCT_SUCCESS, std::string("StarterPack"));
  EXPECT_EQ(names, (std::vector<std::string>{"StarterPack", "StarterPack!"}));
}

TEST_F(EventDispatcherTest, MemberCallbacksAreEqualByObjectAndMethod) {
  engine::Object* a = engine->CreateObject("a");
  engine::Object* b = engine->CreateObject("b");
  auto* first = a->AddComponent<CoinListener>();
  auto* second = b->AddComponent<CoinListener>();
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::CHANGE_COIN, {first, &CoinListener::OnCoin});
  bus.RegisterListener(EventID::CHANGE_COIN, {second, &CoinListener::OnCoin});
  bus.RegisterListener(EventID::CHANGE_COIN, {first, &CoinListener::OnPing});

  // A fresh callback of (first, OnCoin) removes that one, not second's or OnPing.
  bus.RemoveListener(EventID::CHANGE_COIN, {first, &CoinListener::OnCoin});
  bus.PostEvent(EventID::CHANGE_COIN, 7);
  EXPECT_TRUE(first->seen.empty());
  EXPECT_EQ(first->pings, 1);
  EXPECT_EQ(second->seen, (std::vector<int>{7}));
}

TEST_F(EventDispatcherTest, AnonymousLambdaIsRemovedOnlyByItsCopy) {
  EventDispatcher& bus = EventDispatcher::Instance();
  int count = 0;
  auto body = [&](const EventPayload&) { ++count; };
  EventCallback kept(body);
  bus.RegisterListener(EventID::QUEST_UPDATE, kept);
  bus.RemoveListener(EventID::QUEST_UPDATE, EventCallback(body));  // another identity
  bus.PostEvent(EventID::QUEST_UPDATE);
  EXPECT_EQ(count, 1);
  bus.RemoveListener(EventID::QUEST_UPDATE, kept);
  bus.PostEvent(EventID::QUEST_UPDATE);
  EXPECT_EQ(count, 1);
}

TEST_F(EventDispatcherTest, EmptiedChainKeepsItsEntryUntilThePostDropsIt) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::REMOVE_ADS, Recorder("A"));
  bus.RemoveListener(EventID::REMOVE_ADS, Recorder("A"));
  EXPECT_TRUE(bus.HasEntry(EventID::REMOVE_ADS));
  EXPECT_EQ(bus.ListenerCount(EventID::REMOVE_ADS), 0u);
  bus.PostEvent(EventID::REMOVE_ADS);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(bus.HasEntry(EventID::REMOVE_ADS));
  // Removing from an unknown id, or a callback not in the chain, changes nothing.
  bus.RemoveListener(EventID::REMOVE_ADS, Recorder("A"));
  bus.RegisterListener(EventID::REMOVE_ADS, Recorder("B"));
  bus.RemoveListener(EventID::REMOVE_ADS, Recorder("A"));
  EXPECT_EQ(bus.ListenerCount(EventID::REMOVE_ADS), 1u);
}

// ---- changes to the chain while a post walks it ----

TEST_F(EventDispatcherTest, CallbackRemovedDuringAPostStillRunsInThatPostOnly) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::CHANGE_GEM, EventCallback(this, "A", [&](const EventPayload&) {
    calls.push_back("A");
    bus.RemoveListener(EventID::CHANGE_GEM, Recorder("B"));
  }));
  bus.RegisterListener(EventID::CHANGE_GEM, Recorder("B"));
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B"}));
  calls.clear();
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
}

TEST_F(EventDispatcherTest, CallbackRemovingItselfRunsOnce) {
  EventDispatcher& bus = EventDispatcher::Instance();
  int runs = 0;
  EventCallback self(this, "self", [&](const EventPayload&) {
    ++runs;
    bus.RemoveListener(EventID::CHANGE_GEM, EventCallback(this, "self", nullptr));
  });
  bus.RegisterListener(EventID::CHANGE_GEM, self);
  bus.RegisterListener(EventID::CHANGE_GEM, Recorder("after"));
  bus.PostEvent(EventID::CHANGE_GEM);
  bus.PostEvent(EventID::CHANGE_GEM);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"after", "after"}));
}

// Counts the copies made of the callbacks that hold one.
struct CopyCount {
  explicit CopyCount(int* copies) : copies(copies) {}
  CopyCount(const CopyCount& other) : copies(other.copies) { ++*copies; }
  CopyCount& operator=(const CopyCount&) = default;
  int* copies;
};

TEST_F(EventDispatcherTest, ListenersJoinAndLeaveWithoutCopyingTheChain) {
  // A board's birds each register and, when the board goes, remove: a chain
  // copied at each change would cost the square of the board's size.
  constexpr int kListeners = 500;
  int copies = 0;
  std::vector<EventCallback> callbacks;
  for (int i = 0; i < kListeners; ++i) {
    callbacks.emplace_back(this, "listener " + std::to_string(i),
                           [count = CopyCount(&copies)](const EventPayload&) { (void)count; });
  }
  copies = 0;
  EventDispatcher& bus = EventDispatcher::Instance();
  for (const EventCallback& callback : callbacks) bus.RegisterListener(EventID::CHANGE_COIN, callback);
  for (const EventCallback& callback : callbacks) bus.RemoveListener(EventID::CHANGE_COIN, callback);
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 0u);
  // One copy each into the chain; a vector that grows moves, never copies.
  EXPECT_LE(copies, kListeners);
}

TEST_F(EventDispatcherTest, CallbackAddedDuringAPostRunsFromTheNextPost) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bool added = false;
  bus.RegisterListener(EventID::CHANGE_COIN, EventCallback(this, "adder", [&](const EventPayload&) {
    calls.push_back("adder");
    if (!added) bus.RegisterListener(EventID::CHANGE_COIN, Recorder("late"));
    added = true;
  }));
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder"}));
  calls.clear();
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(EventDispatcherTest, PostFromInsideACallbackRunsCompletelyFirst) {
  EventDispatcher& bus = EventDispatcher::Instance();
  int depth = 0;
  bus.RegisterListener(EventID::CHANGE_COIN, EventCallback(this, "outer1", [&](const EventPayload&) {
    calls.push_back("outer1");
    if (depth++ == 0) {
      bus.PostEvent(EventID::CHANGE_COIN);  // the same id, once
      bus.PostEvent(EventID::CHANGE_GEM);
    }
  }));
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("outer2"));
  bus.RegisterListener(EventID::CHANGE_GEM, Recorder("gem"));
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"outer1", "outer1", "outer2", "gem", "outer2"}));
}

TEST_F(EventDispatcherTest, ThrowingCallbackStopsThePostAndReachesThePoster) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("A"));
  bus.RegisterListener(EventID::CHANGE_COIN, [](const EventPayload&) { throw std::runtime_error("boom"); });
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("C"));
  EXPECT_THROW(bus.PostEvent(EventID::CHANGE_COIN), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
  EXPECT_EQ(bus.ListenerCount(EventID::CHANGE_COIN), 3u);
}

TEST_F(EventDispatcherTest, BusDestroyedByACallbackFinishesThePostSafely) {
  EventDispatcher& bus = EventDispatcher::Instance();
  bus.RegisterListener(EventID::CHANGE_COIN, EventCallback(this, "killer", [&](const EventPayload&) {
    calls.push_back("killer");
    bus.object().DestroyNow();
  }));
  bus.RegisterListener(EventID::CHANGE_COIN, Recorder("after"));
  bus.PostEvent(EventID::CHANGE_COIN);
  EXPECT_EQ(calls, (std::vector<std::string>{"killer", "after"}));
  EXPECT_EQ(EventDispatcher::Live(), nullptr);
}

// ---- lifetime ----

TEST_F(EventDispatcherTest, SceneChangeDropsTheBusAndItsListeners) {
  EventDispatcher& old = EventDispatcher::Instance();
  old.RegisterListener(EventID::CHANGE_COIN, Recorder("old"));
  engine::ObjectRef oldObject = old.object().ref();

  engine->scenes().LoadScene("B");
  Step();
  EXPECT_FALSE(oldObject.alive());
  EXPECT_EQ(EventDispatcher::Live(), nullptr);

  EventDispatcher& fresh = EventDispatcher::Instance();
  EXPECT_EQ(fresh.object().scene(), "B");
  fresh.PostEvent(EventID::CHANGE_COIN);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(fresh.HasEntry(EventID::CHANGE_COIN));
}

TEST_F(EventDispatcherTest, SecondBusDestroysItsOwnObjectAndLogs) {
  EventDispatcher& held = EventDispatcher::Instance();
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

TEST_F(EventDispatcherTest, RemovingThroughTheExtensionNeverMakesABus) {
  engine::Object* holder = engine->CreateObject("holder");
  auto* listener = holder->AddComponent<CoinListener>();
  EventDispatcherExtension::RemoveListener(*listener, EventID::CHANGE_COIN, {listener, &CoinListener::OnCoin});
  EXPECT_EQ(EventDispatcher::Live(), nullptr);

  EventDispatcherExtension::RegisterListener(*listener, EventID::CHANGE_COIN, {listener, &CoinListener::OnCoin});
  EventDispatcherExtension::PostEvent(*listener, EventID::CHANGE_COIN, 3);
  EventDispatcherExtension::PostEvent(*listener, EventID::CHANGE_COIN);
  EXPECT_EQ(listener->seen, (std::vector<int>{3}));
  EventDispatcherExtension::RemoveListener(*listener, EventID::CHANGE_COIN, {listener, &CoinListener::OnCoin});
  EXPECT_EQ(EventDispatcher::Instance().ListenerCount(EventID::CHANGE_COIN), 0u);
}

}  // namespace
}  // namespace shell
