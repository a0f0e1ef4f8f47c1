#include "shell/core/game_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/reactive/reactive.h"

namespace shell {
namespace {

struct Coins {
  int amount;
};

// The router hands out the same subscriptions as every other source: a
// handler hears its own type, in the order added, until its subscription
// ends, also in the middle of a message; clearing the router (at every scene
// unload) ends them all.
TEST(MessageRouter, HandlersHearTheirTypeUntilTheirSubscriptionEnds) {
  engine::HeadlessApp app;
  std::vector<std::string> heard;
  engine::Subscription second;
  engine::Subscription first = GameUtils::AddHandler<Coins>([&](const Coins& c) {
    heard.push_back("first " + std::to_string(c.amount));
    second.Dispose();
  });
  second = GameUtils::AddHandler<Coins>([&](const Coins& c) { heard.push_back("second " + std::to_string(c.amount)); });
  engine::Subscription other =
      GameUtils::AddHandler<ReloadConfig>([&](const ReloadConfig&) { heard.push_back("reload"); });
  EXPECT_EQ(GameUtils::Router().HandlerCount<Coins>(), 2u);

  GameUtils::RaiseMessage(Coins{3});
  GameUtils::RaiseMessage(ReloadPlayfabConfig{});  // nobody listens: nothing happens
  GameUtils::RaiseMessage(Coins{4});
  EXPECT_EQ(heard, (std::vector<std::string>{"first 3", "first 4"}));
  EXPECT_EQ(GameUtils::Router().HandlerCount<Coins>(), 1u);

  GameUtils::Router().Clear();
  EXPECT_FALSE(first.active());
  EXPECT_FALSE(other.active());
  GameUtils::RaiseMessage(ReloadConfig{});
  EXPECT_EQ(heard.size(), 2u);
  first.Dispose();  // its router let go of it: nothing to reach
}

}  // namespace
}  // namespace shell
