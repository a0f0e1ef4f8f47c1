#pragma once

#include <functional>
#include <optional>

#include "platform/engine/core/component.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/play/gameplay_parts.h"
#include "pvp/match/score_match_ui.h"
#include "pvp/session/pvp1vs1_response_data.h"

namespace pvp {

enum class StateMatch : int { None = 0, Loading = 1, Running = 2, End = 3 };
enum class EndGameType : int { Win = 0, Lose = 1, Draw = 2 };

// The match state every duel screen and the session share; it outlives the
// change from the duel lobby to the duel scene. One per engine.
struct MatchState {
  // None until the joiner builds it or the creator receives it.
  std::optional<PvP1vs1ResponseData> data;
  // 1: the room's creator, 2: the joiner.
  int PlayerId = 0;
  int MyScore = 0;
  int OppScore = 0;
  StateMatch stateMatch = StateMatch::None;
  // Seconds left of the match.
  float Timer = 0;
  int OppRankScore = 0;
  // Seconds left for both sides to start.
  float loadTimeout = 0;

  // The last result, for the result popups.
  std::optional<EndGameType> lastResult;
  bool lastByOtherSurrender = false;
  bool lastLostConnect = false;
  int scoreBeforeResult = 0;
};

// The duel scene's match: the load time-out, the start once both sides
// have announced theirs (a ticket spent, the room saved as the running
// match), the real-time clock, the alone check, and the result.
//
// The waves are laid out by the duel level; until it exists, a scene with
// this controller announces its start as soon as the match data is there.
class PvP1GameplayScene;
class LevelPvP;

class PvP1Controller : public puzzle::MatchControllerBase {
 public:
  static constexpr float kLoadTimeout = 20;
  static constexpr float kDefaultMatchSeconds = 120;
  // Seconds from a passed wave to the next one's lay-out.
  static constexpr float kNextWaveDelay = 0.65f;
  // Extra waves taken from the own rank's folder once the match's are used.
  static constexpr int kMoreLevels = 10;

  // The duel screen (none in a scene without one).
  engine::Ref<PvP1GameplayScene> GameplayScene;
  // The wave being played, from 0.
  int currentWaveMe = 0;

  static MatchState& State();
  // The live duel scene's controller, or nullptr.
  static PvP1Controller* Instance();

  void Init() override;
  ScoreMatchUI* scoreMatchUI() const;

  // Lays out the current wave (skipping waves the board cannot play), and
  // while loading announces this side's start.
  void SpawnWave(bool isPassWave);
  // The wave was cleared: the board is cleared and the next follows.
  void PassWave();
  // The current wave again from its start, its points taken back; a won
  // wave is left as it is.
  void ReplayWave() override;
  // Appends the first waves of the own rank's folder.
  void RandomMoreLevel();
  // Stops the wait for both sides to start (the session cancelled).
  void CancelMatch();

  // Results; each match has one, later ones change nothing.
  static void WinHandle(bool isOtherSurrender);
  // isOnlyHandleData: only the score moves (a match abandoned by closing
  // the app); onDone runs once the backend took the new score.
  static void LoseHandle(bool isOnlyHandleData, std::function<void()> onDone, bool isLostConnect);
  static void DrawHandle();

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  void StartMatch();
  void EndMatch();
  void CheckAlone();
  // Tells the other side this one has started, once per match.
  void AnnounceStart();
  engine::Routine NextWaveAfterDelay();
  LevelPvP* board() const;

  bool announced_ = false;
  bool loadCheck_ = true;
  // A wave is on the board (the duel board's scenes start only then).
  bool waveLaidOut_ = false;
  // The last whole game second the alone check looked at.
  int64_t aloneSecond_ = -1;
  engine::RoutineHandle spawnLevelCroutine;
};

}  // namespace pvp
