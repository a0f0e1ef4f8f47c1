#pragma once

#include <functional>
#include <optional>

#include "platform/engine/core/component.h"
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
class PvP1Controller : public engine::Component {
 public:
  static constexpr float kLoadTimeout = 20;
  static constexpr float kDefaultMatchSeconds = 120;

  static MatchState& State();
  // The live duel scene's controller, or nullptr.
  static PvP1Controller* Instance();

  void Init();
  ScoreMatchUI* scoreMatchUI() const;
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

  bool announced_ = false;
  bool loadCheck_ = true;
};

}  // namespace pvp
