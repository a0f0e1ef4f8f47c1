/*
 * Checks the queue behind DWHLog::Log(): a valid session waits there with its fields unchanged,
 * and an invalid one throws and leaves the queue as it was. The tests share one process-wide
 * logger, so the fixture empties it around each of them.
 */
#include "services/ads_analytics/dwh_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/engine/headless_app.h"

namespace ads_analytics {
namespace {

class DWHLogTest : public ::testing::Test {
 protected:
  // Log() hands out the same object each time, so a message left by another test would break the
  // size checks below.
  void SetUp() override { DWHLog::Log().Clear(); }
  void TearDown() override { DWHLog::Log().Clear(); }

  engine::HeadlessApp app;  // the logger is the engine's
};

TEST_F(DWHLogTest, ASessionIsQueuedAsGiven) {
  DWHLog::Log().SessionLog(12, 340, "gameplay");
  ASSERT_EQ(DWHLog::Log().queued().size(), 1u);
  const DWHLog::Message& m = DWHLog::Log().queued().front();
  EXPECT_EQ(m.kind, "session");
  EXPECT_EQ(m.maxPassedLevel, 12);
  EXPECT_EQ(m.seconds, 340);
  EXPECT_EQ(m.mode, "gameplay");
  EXPECT_EQ(&DWHLog::Log(), &DWHLog::Log());
}

TEST_F(DWHLogTest, AMessageThatCannotBeBuiltThrowsAndQueuesNothing) {
  struct Case {
    const char* name;
    int level;
    int seconds;
    std::string mode;
    bool valid;
  };
  // The rows sit on both sides of each limit: level 0 passes and -1 throws, mode lengths 2 and 20
  // pass, 1 and 21 throw.
  const Case cases[] = {
      {"level 0 is a fresh player", 0, 5, "gameplay", true},
      {"negative level", -1, 5, "gameplay", false},
      {"negative duration", 3, -5, "gameplay", false},
      {"two-letter mode", 3, 5, "pv", true},
      {"one-letter mode", 3, 5, "g", false},
      {"twenty-letter mode", 3, 5, std::string(20, 'm'), true},
      {"mode too long", 3, 5, std::string(21, 'm'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, messages of earlier rows would add up and the expected size of 1 or 0 would
    // not hold.
    DWHLog::Log().Clear();
    if (c.valid) {
      EXPECT_NO_THROW(DWHLog::Log().SessionLog(c.level, c.seconds, c.mode));
    } else {
      EXPECT_THROW(DWHLog::Log().SessionLog(c.level, c.seconds, c.mode), std::invalid_argument);
    }
    EXPECT_EQ(DWHLog::Log().queued().size(), c.valid ? 1u : 0u);
  }
}

}  // namespace
}  // namespace ads_analytics
