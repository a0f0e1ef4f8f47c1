#pragma once

#include <optional>
#include <string>
#include <vector>

#include "devtools/levels/level_file_passes.h"
#include "platform/engine/core/component.h"
#include "platform/engine/timing/routine.h"

namespace puzzle {
class BirdBase;
class ExtralPlayBase;
class StandingBase;
}  // namespace puzzle

namespace devtools {

// The level validator of the test scene: when it starts, the static passes
// over the level files; the Space key then runs the placement play-through
// and the Q key the lock play-through over startLevelTest..endLevelTest.
// A play-through builds each level in the live gameplay scene at time scale
// 5 and inspects the obstacles as the game set them up. Every finding is a
// line in the log; nothing is shown and no file is changed.
//
// A play-through sets the profile's current level to each level it builds:
// it belongs in an engine of its own with a throwaway preference store (see
// RunLevelValidator), never in the player's game.
class TestJsonLevel : public engine::Component {
 public:
  // ---- designer values ----
  // The scene that builds and runs one level; loaded anew for every level.
  // The validator's object must persist across scene loads.
  std::string gamePlayScene = "GamePlay";
  // The folder of the level files checked ("LevelsTest/Level_<n>"). When
  // the game reads another folder, each level's file is put in place of the
  // one the game reads before it is built.
  std::string levelFolder = "LevelsTest";
  int startLevelTest = 1;
  int endLevelTest = 1;
  StaticPassRanges staticRanges;
  bool staticPassesOnStart = true;
  // Game seconds a play-through waits for one step of a level's build (the
  // scene, the obstacles, a hammer or key bird) before it reports the level
  // and goes on with the next.
  double stepTimeout = 60;

  // ---- run time ----
  // Every finding so far, in the order logged.
  std::vector<LevelFinding> findings;

  void RunStaticPasses();
  // Each starts its play-through anew, ending one still running.
  void SpawnLevelTest();
  void CheckBirdLock();
  bool running() const { return running_; }
  // Levels a play-through has built so far.
  int levelsBuilt() const { return levelsBuilt_; }

  static constexpr float kTimeScale = 5;
  // Game seconds the lock play-through waits after removing the obstacles.
  static constexpr double kSettleSeconds = 5;

 protected:
  void OnStarted() override;
  void OnFrame() override;

 private:
  enum class Run { kPlacement, kLock };
  void Start(Run run);
  engine::Routine PlayThrough(Run run, int from, int to);
  // Loads the level into a new gameplay scene; false (reported) when it
  // could not be built.
  engine::Routine BuildLevel(int n);
  // Waits until the predicate holds; false (reported with `what`) after
  // stepTimeout game seconds.
  engine::Routine WaitFor(std::function<bool()> ready, int n, std::string what);
  engine::Routine InspectObstacles(int n);
  engine::Routine RemoveObstacles(int n);
  void Report(int n, std::string line);

  void InspectEgg(int n, puzzle::ExtralPlayBase& obstacle);
  void InspectCage(int n, puzzle::ExtralPlayBase& obstacle);
  void InspectPrison(int n, puzzle::ExtralPlayBase& obstacle);
  void InspectSleep(int n, puzzle::ExtralPlayBase& obstacle);
  void ReportLockedBirds(int n, const std::string& suffix);

  std::optional<std::string> LevelText(int n);

  bool running_ = false;
  bool stepOk_ = false;
  int levelsBuilt_ = 0;
  engine::RoutineHandle run_;
};

// The colour a bird object's name carries: the number between the name's
// first '_' and the next '(' (or the end). Bird objects are named after
// their template, "Bird_<n>", which counts colours from 1, so the colour is
// n - 1. Nothing when the name carries no number.
std::optional<int> NameColour(std::string_view objectName);

}  // namespace devtools
