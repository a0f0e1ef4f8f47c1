#include <gtest/gtest.h>

#include "platform/engine/reactive.h"

namespace engine {
namespace {

TEST(Subject, ObserversRunInOrderAndSurviveChangesDuringACall) {
  Subject<int> subject;
  std::vector<std::string> log;
  Subscription second;
  Subscription late;
  Subscription first = subject.Subscribe([&](int v) {
    log.push_back("first " + std::to_string(v));
    second.Dispose();  // removed during the call: not called now
    if (!late.active()) late = subject.Subscribe([&](int v2) { log.push_back("late " + std::to_string(v2)); });
  });
  second = subject.Subscribe([&](int v) { log.push_back("second " + std::to_string(v)); });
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
  keep.Dispose();  // the subject is gone; disposing is still safe
  EXPECT_EQ(calls, 1);
}

TEST(ReactiveValue, NewObserversGetTheCurrentValueAndOnlyChangesAfter) {
  ReactiveValue<int> value(3);
  std::vector<int> seen;
  auto s = value.Subscribe([&](int v) { seen.push_back(v); });
  value.Set(3);
  value.Set(4);
  value.ForceSet(4);
  EXPECT_EQ(seen, (std::vector<int>{3, 4, 4}));
}

}  // namespace
}  // namespace engine
