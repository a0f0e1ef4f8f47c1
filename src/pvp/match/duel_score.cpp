/*
 * Works out how a duel's result moves the player's ladder score and sends scores to the backend; a
 * loss is also saved to the profile here, while a win is only calculated.
 */
#include "pvp/match/duel_score.h"

#include <algorithm>
#include <utility>

#include "platform/cloud/cloud_client.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "pvp/ranking/rank_controller.h"
#include "shell/profile/use_profile.h"

namespace pvp {

void PostDuelScore(int score, std::function<void()> onDone) {
  cloud::CloudClient& client = cloud::CloudClient::Of(engine::Engine::Current());
  // When logged out, nothing is sent and onDone is not called.
  if (!client.isLoggedIn()) return;
  cloud::UpdatePlayerStatisticsRequest request;
  request.statistics.push_back({kDuelScoreStatistic, score});
  client.UpdatePlayerStatistics(
      request,
      [onDone = std::move(onDone)](const cloud::UpdatePlayerStatisticsResult&) {
        if (onDone) onDone();
      },
      [](const cloud::CloudError& error) {
        engine::Log::Warning(engine::Log::Line("PvPScore post failed: ", error.message));
      });
}

int DuelWinScore(int score) {
  const RankController* ranks = RankController::Instance();
  const RankData* rung = ranks ? ranks->GetRankData(score) : nullptr;
  return rung ? score + rung->winScore : score;
}

int ApplyDuelLoss(std::function<void()> onDone) {
  shell::UseProfile profile = shell::UseProfile::Current();
  int score = profile.ScorePvP();
  if (const RankController* ranks = RankController::Instance()) {
    // The loss points are added, so a rung that costs points holds a negative number: 20 with -30
    // gives -10, which a lowest score of 0 lifts to 0.
    if (const RankData* rung = ranks->GetRankData(score)) score += rung->loseScore;
    score = std::max(score, ranks->LowestScore());
  }
  // Still keeps the score from going negative when there is no RankController.
  score = std::max(score, 0);
  profile.SetScorePvP(score);
  PostDuelScore(score, std::move(onDone));
  return score;
}

}  // namespace pvp
