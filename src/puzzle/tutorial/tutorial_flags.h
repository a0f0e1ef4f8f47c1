#pragma once

#include <string_view>

namespace engine {
class Prefs;
}

// The tutorial progress of the features outside the puzzle, kept as integer
// flags straight in the preference store: written raw and flushed at once, so
// they never raise the save version. A flag is set when its value is 1; a
// missing key reads 0. The key texts are a persisted format (the cloud-save
// records carry the same keys), so they never change.
//
// Both are light views over a store; make one wherever it is needed, or take
// Current(). Main thread only.
namespace puzzle {

// The duel tutorial.
class TutorialPvPController {
 public:
  static constexpr std::string_view KEY_TUT_PVP = "key_tut_pvp";
  static constexpr std::string_view KEY_COUNT_SHOW_TUT_PVP = "key_coutn_show_tut_pvp";

  explicit TutorialPvPController(engine::Prefs& store) : store_(&store) {}
  // Over the running engine's store.
  static TutorialPvPController Current();

  // The duel tutorial is done.
  bool CompleteTutPvP() const;
  void SetCompleteTutPvP(bool value);
  // The end of the duel tutorial: the flag becomes 1.
  void CompleteTutPVP();

  // How often the hand over the features button has been shown.
  int CountShowTutPvP() const;
  void SetCountShowTutPvP(int value);

 private:
  engine::Prefs* store_;
};

// The home-decoration tutorial: six steps, done in this order.
class TutorialHomeDecorController {
 public:
  static constexpr std::string_view KEY_TUT_OPEN_HOME_DECOR = "key_tut_open_home_decor";
  static constexpr std::string_view KEY_TUT_FEED_BIRD = "key_tut_feed_bird";
  static constexpr std::string_view KEY_TUT_UPDATE_BIRD = "key_tut_update_bird";
  static constexpr std::string_view KEY_TUT_UNLOCK_TABLE = "key_tut_unlock_table";
  static constexpr std::string_view KEY_TUT_UNLOCK_SOFA = "key_tut_unlock_sofa";
  static constexpr std::string_view KEY_TUT_RANK_HAPPY_SCORE = "key_tut_rank_happy_score";

  explicit TutorialHomeDecorController(engine::Prefs& store) : store_(&store) {}
  static TutorialHomeDecorController Current();

  bool CompleteTutOpenHomeDecor() const { return Flag(KEY_TUT_OPEN_HOME_DECOR); }
  void SetCompleteTutOpenHomeDecor(bool value) { SetFlag(KEY_TUT_OPEN_HOME_DECOR, value); }
  bool CompleteTutFeedBird() const { return Flag(KEY_TUT_FEED_BIRD); }
  void SetCompleteTutFeedBird(bool value) { SetFlag(KEY_TUT_FEED_BIRD, value); }
  bool CompleteTutUpdateBird() const { return Flag(KEY_TUT_UPDATE_BIRD); }
  void SetCompleteTutUpdateBird(bool value) { SetFlag(KEY_TUT_UPDATE_BIRD, value); }
  bool CompleteTutUnlockTable() const { return Flag(KEY_TUT_UNLOCK_TABLE); }
  void SetCompleteTutUnlockTable(bool value) { SetFlag(KEY_TUT_UNLOCK_TABLE, value); }
  bool CompleteTutUnlockSofa() const { return Flag(KEY_TUT_UNLOCK_SOFA); }
  void SetCompleteTutUnlockSofa(bool value) { SetFlag(KEY_TUT_UNLOCK_SOFA, value); }
  bool CompleteTutRankHappyScore() const { return Flag(KEY_TUT_RANK_HAPPY_SCORE); }
  void SetCompleteTutRankHappyScore(bool value) { SetFlag(KEY_TUT_RANK_HAPPY_SCORE, value); }

  // Where the player stands: each is true only when exactly the first n
  // steps are done and none after them (a later step done out of order makes
  // every test false).
  bool StepOpenHomeDecorDone() const { return ExactlyFirst(1); }
  bool StepFeedBirdDone() const { return ExactlyFirst(2); }
  bool StepUpdateBird() const { return ExactlyFirst(3); }
  bool StepUnlockTable() const { return ExactlyFirst(4); }
  bool StepUnlockSofa() const { return ExactlyFirst(5); }
  bool StepUnlockHappyScore() const { return ExactlyFirst(6); }

 private:
  bool Flag(std::string_view key) const;
  void SetFlag(std::string_view key, bool value);
  bool ExactlyFirst(int steps) const;

  engine::Prefs* store_;
};

}  // namespace puzzle
