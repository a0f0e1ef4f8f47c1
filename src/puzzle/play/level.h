#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/model/level_config.h"

namespace puzzle {

class StandingBase;

// World units per unit of the column layout (the column offsets and the
// spacing between branches are given in these).
inline constexpr float kLayoutUnit = 0.0015f;

// The vertical grid of one column: branches top to bottom from the top row
// of `rows`, which are centred on the grid's origin, so both columns start at
// the same height. Branch templates grow to the right; a mirrored grid (the
// right column) turns them to grow to the left, keeping their perched birds
// the right way round.
class StandGrid : public engine::Component {
 public:
  float spacing = 100;      // layout units between two branches
  float cellHeight = 700;   // layout units per branch
  int rows = 1;
  // Moves every row down by this share of a row (the right column sits half
  // a row lower than the left, so branch tips pass each other).
  float rowShift = 0;
  bool mirrored = false;
  // Places the active children; the level calls it when branches come or go.
  void Layout();
};

// The layout of one column, chosen by the number of branches a column holds.
class StandParent : public engine::Component {
 public:
  // ---- designer values ----
  engine::ObjectRef GameUIParentScale;  // uniform scale; left alone when not wired
  engine::ObjectRef standRect;          // its local x is the column's offset from the screen edge
  engine::Ref<StandGrid> gridLayout;
  bool isRight = false;

  void ScaleWithNumStand(int numStand);
  float scale() const;
};

// One puzzle level at run time: chooses and reads the level file, lays out
// the two columns, creates the branches, tells when every bird of the level
// start has landed, keeps the selected branch, adds the booster's branch and
// runs the win.
class Level : public engine::Component {
 public:
  // Seconds from the win to the win or rate popup.
  static constexpr float kWinPopupDelay = 0.5f;
  // Seconds from the set-up to the tutorial.
  static constexpr float kTutorialDelay = 1.2f;

  // ---- designer values ----
  std::vector<std::string> standTemplates;  // index = TypeStand
  std::vector<std::string> birdTemplates;   // index = colour id
  engine::ObjectRef leftStandParent, rightStandParent;
  engine::ObjectRef birdParent;
  engine::Ref<StandParent> StandParentLeft, StandParentRight;
  engine::ObjectRef extralShowParent;
  // The birds' size on each branch kind (index = TypeStand); 1 when missing.
  std::vector<float> birdScaleByStand;

  // ---- run time ----
  std::optional<LevelConfig> levelConfig;
  std::vector<engine::Ref<StandingBase>> standsInLevel;
  TypeStand typeStandInLevel = TypeStand::Slot_4;
  bool isBirdFlying = true;
  int sideAddStand = -1;
  int numStandsInited = 0;
  bool isHasExtral = false;
  bool isInited = false;
  // The file read, as "LevelsTest/Level_12" (empty before Init).
  std::string levelName;

  StandingBase* standChosing() const { return standChosing_.get(); }
  void SetStandChosing(StandingBase* stand);

  virtual void Init();
  virtual void Win();
  virtual engine::Routine WinHandle();
  virtual void AddStandHandle();
  virtual void CheckAllStandInited();

  // As each bird placed at the start lands.
  void CheckAllBirdReady();
  bool IsWin() const;
  void CheckPassLevel();

  // The column size a board is scaled for, and the side of an added branch
  // (1 right, -1 left), from the entries' sides.
  static int ColumnSize(const LevelConfig& record);
  static int AddedStandSide(const LevelConfig& record);

  int numBirdCount() const { return numBirdCount_; }
  int numBirdInLevel() const { return numBirdInLevel_; }
  float timePlayLevel() const { return timePlayLevel_; }

 protected:
  void OnFrame() override;
  // Places the branches of both columns.
  void LayoutColumns();
  // Scales both columns for the board of `record` and picks the side of an
  // added branch.
  void FitColumns(const LevelConfig& record);
  // The landing count and the birds it waits for; a duel board starts both
  // over for each wave.
  void SetBirdCounts(int landed, int birdsInLevel) {
    numBirdCount_ = landed;
    numBirdInLevel_ = birdsInLevel;
  }

 private:
  StandingBase* CreateStand(TypeStand kind, bool rightColumn);

  engine::Ref<StandingBase> standChosing_;
  int numBirdCount_ = 0;
  int numBirdInLevel_ = 0;
  float timePlayLevel_ = 0;
};

// The level of the running gameplay scene, or nullptr.
Level* ActiveLevel();

}  // namespace puzzle
