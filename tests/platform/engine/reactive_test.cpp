/*
 * Checks how values travel from a source to its observers, and when a subscription ends that flow.
 * A Subject calls its observers inside OnNext, and a ReactiveValue also hands over its current
 * value on subscribing. Timeout and OncePerFrame depend on time, so their tests drive a headless
 * app frame by frame. The tests keep their source subscriptions in locals, since destroying one
 * stops delivery.
 */
#include <gtest/gtest.h>

#include "platform/engine/reactive/reactive.h"

namespace engine {
namespace {

TEST(Subject, ObserversRunInOrderAndSurviveChangesDuringACall) {
  Subject<int> subject;
  std::vector<std::string> log;
  // Both are declared before first because its lambda captures them by reference and changes them
  // while the subject is calling.
  Subscription second;
  Subscription late;
  Subscription first = subject.Subscribe([&](int v) {
    log.push_back("first " + std::to_string(v));
    second.Dispose();  // removed during the call: not called now
    if (!late.active()) late = subject.Subscribe([&](int v2) { log.push_back("late " + std::to_string(v2)); });
  });
  second = subject.Subscribe([&](int v) { log.push_back("second " + std::to_string(v)); });
  // For 1, first removes second and adds late, yet neither is called in that round; for 2, late
  // joins in. That leaves first and late, hence a count of 2.
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
  EXPECT_EQ(subject.observerCount(), 2u);
}

TEST(Subject, SubscriptionDisposesOnDestructionAndOutlivesItsSubject) {
  Subscription keep;
  int calls = 0;
  {
    Subject<int> subject;
    {
      Subscription s = subject.Subscribe([&](int) { ++calls; });
      subject.OnNext(0);
    }
    subject.OnNext(0);
    keep = subject.Subscribe([&](int) { ++calls; });
  }
  EXPECT_FALSE(keep.active()) << "its subject is gone";
  keep.Dispose();  // and disposing is still safe
  EXPECT_EQ(calls, 1);
}

// A source may drop a registration by itself (a widget clearing its
// listeners): the subscription reads as ended, and a bag lets go of it when
// the next one comes instead of growing with every rebinding.
TEST(SubscriptionBag, LetsGoOfSubscriptionsTheirSourceDropped) {
  int disposed = 0;
  auto registration = std::make_shared<int>(0);
  SubscriptionBag bag;
  bag.Add(Subscription([&] { ++disposed; }, registration));
  bag.Add(Subscription([&] { ++disposed; }));
  EXPECT_EQ(bag.size(), 2u);
  registration.reset();
  // Adding is what prunes: the entry whose registration has gone is dropped and its disposer run,
  // so 2 - 1 + 1 entries remain.
  bag.Add(Subscription([&] { ++disposed; }));
  EXPECT_EQ(bag.size(), 2u) << "the dropped one went";
  EXPECT_EQ(disposed, 1) << "and was disposed of, once";
  bag.Clear();
  EXPECT_EQ(disposed, 3);

  Subscription released([&] { ++disposed; });
  // Release gives up the disposer without running it, so the later Dispose has nothing to do.
  released.Release();
  EXPECT_FALSE(released.active());
  released.Dispose();
  EXPECT_EQ(disposed, 3);
}

TEST(ReactiveValue, NewObserversGetTheCurrentValueAndOnlyChangesAfter) {
  ReactiveValue<int> value(3);
  std::vector<int> seen;
  auto s = value.Subscribe([&](int v) { seen.push_back(v); });
  value.Set(3);
  value.Set(4);
  // ForceSet notifies even though the value is equal, which gives the second 4; Set(3) above was
  // silent.
  value.ForceSet(4);
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
}

}  // namespace
}  // namespace engine

#include "platform/engine/core/headless_app.h"
#include "platform/engine/reactive/reactive_ops.h"

namespace engine {
namespace {

TEST(ReactiveOps, TimeoutFiresOnceWhenValuesStopComing) {
  HeadlessApp app;
  Subject<int> source;
  std::vector<int> values;
  int timeouts = 0;
  auto sub = Timeout<int>(source, app.engine().scheduler(), 1.0, TimeKind::kReal,
                          [&](int v) { values.push_back(v); }, [&] { ++timeouts; });
  app.Step(50);
  source.OnNext(1);  // restarts the count
  app.Step(50);
  EXPECT_EQ(timeouts, 0);
  // At 60 frames a second the value sent at frame 50 moves the deadline to frame 110, and this
  // step reaches 120. Firing also ends delivery, so the 2 sent next is not recorded.
  app.Step(20);
  EXPECT_EQ(timeouts, 1);
  source.OnNext(2);
  app.Step(120);
  EXPECT_EQ(values, std::vector<int>{1});
  EXPECT_EQ(timeouts, 1);
}

TEST(ReactiveOps, DisposedTimeoutNeverFires) {
  HeadlessApp app;
  Subject<int> source;
  int timeouts = 0;
  {
    auto sub = Timeout<int>(source, app.engine().scheduler(), 0.5, TimeKind::kGame, nullptr, [&] { ++timeouts; });
  }
  app.Step(60);
  EXPECT_EQ(timeouts, 0);
}

TEST(ReactiveOps, OncePerFrameKeepsTheFirstValueOfEachFrame) {
  HeadlessApp app;
  Subject<int> source;
  std::vector<int> seen;
  auto sub = OncePerFrame<int>(source, app.engine(), [&](int v) { seen.push_back(v); });
  source.OnNext(1);
  source.OnNext(2);
  // Without a step in between, 1 and 2 share a frame and 2 is dropped. The 3 sent in the new frame
  // is passed on at once, inside OnNext.
  app.Step();
  source.OnNext(3);
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace engine
