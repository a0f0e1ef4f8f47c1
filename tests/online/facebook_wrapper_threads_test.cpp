// The social utility's handler lists change from many threads at once: no
// change is lost, and a raise on the main thread meanwhile sees a whole list.
#include "online/facebook_wrapper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace online {
namespace {

TEST(FacebookWrapperThreadsTest, HandlersAddedAndRemovedFromManyThreadsAreNeverLostWhileEventsAreRaised) {
  FacebookWrapper wrapper;
  constexpr int kThreads = 4;
  constexpr int kEach = 200;
  std::atomic<int> calls{0};
  std::atomic<bool> stop{false};
  std::vector<std::vector<int>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const int id = wrapper.eventStream.Add([&calls](const IFacebookEvent&) { calls.fetch_add(1); });
        // Every other handler leaves again at once.
        if (i % 2) {
          wrapper.eventStream.Remove(id);
        } else {
          kept[t].push_back(id);
        }
      }
    });
  }
  std::thread raiser([&] {
    while (!stop.load()) wrapper.OnEventStream(LoginFBEvent());
  });
  for (std::thread& t : threads) t.join();
  stop.store(true);
  raiser.join();

  ASSERT_EQ(wrapper.eventStream.size(), static_cast<size_t>(kThreads * kEach / 2));
  calls.store(0);
  wrapper.OnEventStream(LogoutEvent());
  EXPECT_EQ(calls.load(), kThreads * kEach / 2);
  // Removing every kept handler from all threads empties the list.
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int id : kept[t]) wrapper.eventStream.Remove(id);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrapper.eventStream.size(), 0u);
}

TEST(FacebookWrapperThreadsTest, SubscriptionsMadeAndDisposedOnWorkerThreadsLeaveNoHandlerBehind) {
  FacebookWrapper wrapper;
  std::vector<std::thread> threads;
  std::atomic<int> seen{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) {
        engine::Subscription s = wrapper.EventStream<LoginEvent>().Subscribe(
            {[&seen](const LoginEvent&) { seen.fetch_add(1); }, nullptr, nullptr});
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrapper.eventStream.size(), 0u);
  wrapper.OnEventStream(LoginEvent({}, true));
  EXPECT_EQ(seen.load(), 0);
}

}  // namespace
}  // namespace online
