/*
 * Checks which engine counts as current while several are alive and as they are destroyed, and how
 * extensions belong to their engine. The newest engine takes over when it is built, and its end
 * hands the role back to an older one still alive. During its own teardown an engine is current
 * even if a newer one exists, which the probes here record from a removal hook and a destructor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"

namespace engine {
namespace {

// Notes which engine is current when it is removed.
class SeesCurrent : public Component {
 public:
  // Must point at a live variable before removal, because OnRemoved writes through it.
  Engine** seen = nullptr;

 protected:
  void OnRemoved() override { *seen = Engine::HasCurrent() ? &Engine::Current() : nullptr; }
};

// Records, as it is destroyed, its name and whether its engine is current.
struct Tracer {
  explicit Tracer(Engine& e) : engine(&e) {}
  ~Tracer() {
    if (log) log->push_back(name + (Engine::HasCurrent() && &Engine::Current() == engine ? " (current)" : ""));
  }
  Engine* engine;
  std::string name;
  std::vector<std::string>* log = nullptr;
};
// Two separate types, because an engine holds one extension per type.
struct FirstTracer : Tracer {
  using Tracer::Tracer;
};
struct SecondTracer : Tracer {
  using Tracer::Tracer;
};

TEST(EngineCurrentTest, ASecondEngineHandsCurrentBackWhenItGoes) {
  ASSERT_FALSE(Engine::HasCurrent());
  auto first = std::make_unique<Engine>();
  EXPECT_EQ(&Engine::Current(), first.get());
  {
    Engine second;
    EXPECT_EQ(&Engine::Current(), &second);
  }
  EXPECT_EQ(&Engine::Current(), first.get());
  first.reset();
  EXPECT_FALSE(Engine::HasCurrent());
}

TEST(EngineCurrentTest, AnOlderEngineGoingFirstLeavesTheNewerCurrent) {
  auto first = std::make_unique<Engine>();
  auto second = std::make_unique<Engine>();
  first.reset();
  ASSERT_TRUE(Engine::HasCurrent());
  EXPECT_EQ(&Engine::Current(), second.get());
  second.reset();
  EXPECT_FALSE(Engine::HasCurrent());
}

TEST(EngineCurrentTest, TeardownHooksSeeTheirOwnEngine) {
  Engine* seenByOld = nullptr;
  auto older = std::make_unique<Engine>();
  older->CreateObject("o")->AddComponentWith<SeesCurrent>([&](SeesCurrent& c) { c.seen = &seenByOld; });
  std::vector<std::string> log;
  auto& a = older->Extension<FirstTracer>();
  a.name = "first";
  a.log = &log;
  auto& b = older->Extension<SecondTracer>();
  b.name = "second";
  b.log = &log;
  Engine newer;
  // Kept for the comparison below, as older is null after reset.
  Engine* const olderAddress = older.get();
  older.reset();
  EXPECT_EQ(seenByOld, olderAddress);
  EXPECT_EQ(log, (std::vector<std::string>{"second (current)", "first (current)"})) << "newest extension first";
  // The older engine's teardown borrows the role and then gives it back.
  EXPECT_EQ(&Engine::Current(), &newer);
}

TEST(EngineCurrentTest, ExtensionsAreMadeOncePerEngineAndNotShared) {
  Engine first;
  Engine second;
  FirstTracer& one = first.Extension<FirstTracer>();
  EXPECT_EQ(&first.Extension<FirstTracer>(), &one);
  EXPECT_EQ(one.engine, &first);
  // FindExtension looks without making one, so this has to come before the Extension call below.
  EXPECT_EQ(second.FindExtension<FirstTracer>(), nullptr);
  EXPECT_NE(&second.Extension<FirstTracer>(), &one);
  EXPECT_EQ(second.Extension<FirstTracer>().engine, &second);
}

#ifndef NDEBUG
TEST(EngineCurrentDeathTest, AskingWithNoEngineAliveStopsDevelopmentBuilds) {
  // The threadsafe style runs the death test in a fresh process started from the test program.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_FALSE(Engine::HasCurrent());
  EXPECT_DEATH((void)Engine::Current(), "no engine is alive");
}
#endif

}  // namespace
}  // namespace engine
