#pragma once

namespace pvp {

// The backend statistic of the duel score.
inline constexpr const char* kDuelScoreStatistic = "PvPScore";

// Posts the duel score to the backend statistic when logged in; a failure
// is only logged (the next post carries the whole score again).
void PostDuelScore(int score);

// A lost match: the duel score moves by the loss points of its rung, never
// below the ladder, and is posted. Gives the new score.
int ApplyDuelLoss();

}  // namespace pvp
