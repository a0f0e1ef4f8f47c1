#pragma once

#include <functional>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/level.h"
#include "puzzle/play/standing_base.h"

namespace pvp {

// A duel bird: the campaign's, handed out by a pool and given back between
// waves.
class BirdBasePvP : public puzzle::BirdBase {
 public:
  // Stops its flights and animations, frees its moves and returns it.
  void ResetBird();
};

// A duel branch: taps count only while the match runs, and the object is
// reused from a pool by later waves.
class StandingBasePvP : public puzzle::StandingBase {
 public:
  static constexpr float kShowSeconds = 0.15f;

  // The icon's base position has been recorded (the first start of this
  // pooled object).
  bool wasCount = false;

  engine::Routine Init(std::vector<int> idBirds, int id) override;

  // Grows in from nothing to its laid-out size.
  void ShowStand(std::function<void()> onDone);
  // Empties it, stops what it runs and shrinks it back into the pool (at
  // once when `atOnce`).
  void ResetStand(std::function<void()> onDone, bool atOnce = false);

 protected:
  // Only while the match runs; on an obstacle wave, once every obstacle has
  // finished showing.
  bool CanTap() const override;
};

// The duel board: waits for the match data, lays out one wave after
// another from pooled branches and birds, and passes a won wave on to the
// match instead of ending the level.
class LevelPvP : public puzzle::Level {
 public:
  // Seconds from a won wave to the request for the next.
  static constexpr float kPassWaveDelay = 0.5f;
  // Pooled branches serve these kinds only, by the first three templates.
  static constexpr int kDuelStandKinds = 3;

  // Every branch taken from the pool since the last full clear.
  std::vector<engine::Ref<StandingBasePvP>> lsStanding;
  // The birds of the current wave.
  std::vector<engine::Ref<BirdBasePvP>> lsBird;
  void Init() override;
  void Win() override;
  engine::Routine WinHandle() override;

  // Lays out one wave; false (one log line, nothing laid out) for a level
  // the duel cannot play: a branch kind other than Slot_4 to Slot_6, or a
  // colour without a bird template.
  bool SpawnLevel(const puzzle::LevelConfig& record);
  void ResetLevel();
  void ClearPool(bool isClearStand);
  StandingBasePvP* SpawnStand(puzzle::TypeStand kind, int side, std::function<void(StandingBasePvP*)> onDone);
  BirdBasePvP* SpawnBird(int colourId);

 private:
  engine::Routine WaitForMatchData();
};

// The live duel scene's board, or nullptr.
LevelPvP* ActiveLevelPvP();

}  // namespace pvp
