#pragma once

// Obstacle levels for the "GamePlay" scene tests: records as the level file
// holds them, and a fixture whose every move first waits for the obstacles
// to be ready, so a show that never ends fails the test instead of freezing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle::testing {

inline ExtralPlayData Extral(ExtralPlayType type, ExtralPlayPosition at, int stand, int fromTop,
                             std::vector<float> values) {
  ExtralPlayData record;
  record.type = type;
  record.positionData.posType = at;
  record.positionData.indexStand = stand;
  record.positionData.indexBird = fromTop;
  record.extralValues = std::move(values);
  return record;
}
// An obstacle on the bird `fromTop` of branch `stand`.
inline ExtralPlayData OnBird(ExtralPlayType type, int stand, int fromTop, std::vector<float> values) {
  return Extral(type, ExtralPlayPosition::InBird, stand, fromTop, std::move(values));
}

inline LevelConfig WithExtrals(const std::vector<StandSpec>& stands, std::vector<ExtralPlayData> extrals) {
  LevelConfig config = MakeLevel(stands);
  config.extralsConfig = std::move(extrals);
  return config;
}

inline bool Logged(const LogCapture& log, const std::string& line) {
  return std::find(log.lines.begin(), log.lines.end(), line) != log.lines.end();
}

class ExtralTest : public ::testing::Test {
 protected:
  // Boots and waits for every obstacle to finish showing.
  void Start(const LevelConfig& config) {
    ASSERT_TRUE(game.BootPlaying(1, config));
    ASSERT_NE(Extrals(), nullptr);
    ASSERT_TRUE(WaitReady()) << "an obstacle never became ready";
  }
  bool WaitReady() {
    return game.app().StepUntil([this] { return Extrals()->IsExtralsReady(); }, 5);
  }
  ExtralPlayController* Extrals() { return game.root().extralPlayController.get(); }
  template <typename T>
  T& ExtralAt(size_t index) {
    T* obstacle = dynamic_cast<T*>(Extrals()->extralInGame.at(index).get());
    EXPECT_NE(obstacle, nullptr);
    return *obstacle;
  }
  // A move as a player makes it, once the obstacles are ready.
  void Move(size_t from, size_t to) {
    ASSERT_TRUE(WaitReady()) << "an obstacle never became ready";
    game.Move(from, to);
  }
  void Calm() { ASSERT_TRUE(game.WaitCalm()); }

  LogCapture log;
  GameplayHarness game;
};

}  // namespace puzzle::testing
