#pragma once

#include <functional>

namespace pvp {

// The backend statistic of the duel score.
inline constexpr const char* kDuelScoreStatistic = "PvPScore";

// Posts the duel score to the backend statistic when logged in; a failure
// is only logged (the next post carries the whole score again).
// onDone runs once the backend took the score.
void PostDuelScore(int score, std::function<void()> onDone = nullptr);

// The duel score after a won match at `score`: up by the win points of its
// rung (unchanged off the ladder).
int DuelWinScore(int score);

// A lost match: the duel score moves by the loss points of its rung, never
// below the ladder, and is posted. Gives the new score.
int ApplyDuelLoss(std::function<void()> onDone = nullptr);

}  // namespace pvp
