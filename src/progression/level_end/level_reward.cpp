/*
 * Adds up the campaign rewards owed since the last claim and pays them in one go.
 * ClaimLevelRewards first collects the owed rows without writing anything, then pays them inside
 * one preferences group, and only then reports coins and gems to the data warehouse. Special and
 * bird pieces go out through LevelEndLinks, and the returned grant holds what was really paid.
 */
#include "progression/level_end/level_reward.h"

#include <algorithm>
#include <exception>

#include "economy/data/data_pieces_and_coin.h"
#include "economy/rewards/amounts.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "progression/level_end/level_end_links.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/context.h"

namespace progression {
namespace {

using engine::Log;

// An amount of zero or less sends nothing. A standard exception ends here, because the profile has
// been written by now.
void LogResource(const char* currency, int amount) {
  if (amount <= 0) return;
  try {
    publisher_sdk::DWHLog::Log().ResourceLog(shell::UseProfile::Current().CurrentLevel(),
                                             publisher_sdk::FlowType::Source, "level", "level_reward", currency, amount);
  } catch (const std::exception& error) {
    Log::Error(Log::Line("Level reward: the resource log failed: ", error.what()));
  }
}

}  // namespace

std::optional<LevelRewardGrant> ClaimLevelRewards(engine::Engine& engine) {
  shell::UseProfile profile(engine.prefs());
  const int claim = profile.ClaimRewardLevel();
  // The flag alone does not stop a claim whose level is still below the maximum.
  if (profile.MaxRewardClaimed() && claim >= shell::Context::MAX_LEVEL) return std::nullopt;
  const int current = profile.CurrentLevel();
  const economy::DataPiecesAndCoin& table = economy::DataPiecesAndCoin::Of(engine);
  std::vector<const economy::RewardInCampain*> rows;
  // The current level is left out: claim level 5 and current level 7 collect rows 5 and 6. A claim
  // level of 0 starts at 1.
  for (int level = std::max(1, claim); level < current; ++level) {
    if (const economy::RewardInCampain* row = table.RewardInCampaign(level)) rows.push_back(row);
  }
  if (rows.empty()) return std::nullopt;

  const LevelEndLinks& links = LevelEndLinks::Of(engine);
  LevelRewardGrant grant;
  {
    // The group ends with this block, which is why the logging stands below it.
    engine::Prefs::Group together(engine.prefs());
    for (const economy::RewardInCampain* row : rows) {
      grant.levels.push_back(row->level);
      // Coins and gems are only summed here and reach the profile once after the loop, while
      // pieces are handed over row by row.
      if (row->coin > 0) grant.coin = economy::SaturatingAdd(grant.coin, row->coin);
      if (row->gem > 0) grant.gem = economy::SaturatingAdd(grant.gem, row->gem);
      if (row->specialPiece > 0) {
        if (links.addSpecialPieces) {
          links.addSpecialPieces(row->specialPiece);
          grant.specialPiece = economy::SaturatingAdd(grant.specialPiece, row->specialPiece);
        } else {
          Log::Warning(Log::Line("Level reward ", row->level, ": no pet-bird pieces in this build"));
        }
      }
      const economy::PieceBird& pieces = row->pieceBird;
      if (pieces.numberOfPieces > 0) {
        // Refused pieces stay out of the grant. The count runs over different kinds: 3 pieces of
        // kind 1, then 2 of kind 4, give 5 with kind 4.
        if (links.addBirdPieces && links.addBirdPieces(pieces.idBird, pieces.numberOfPieces)) {
          grant.pieces = economy::SaturatingAdd(grant.pieces, pieces.numberOfPieces);
          grant.pieceBird = pieces.idBird;
        } else {
          Log::Warning(Log::Line("Level reward ", row->level, ": no pet bird has pieces of kind ", pieces.idBird,
                                 "; the rest of the row is paid"));
        }
      }
    }
    if (grant.coin > 0) profile.SetCoin(economy::SaturatingAdd(profile.Coin(), grant.coin));
    if (grant.gem > 0) profile.SetGem(economy::SaturatingAdd(profile.Gem(), grant.gem));
    // The rows are ascending and not empty here, so back() is the highest level paid.
    if (grant.levels.back() >= shell::Context::MAX_LEVEL && !profile.MaxRewardClaimed()) {
      profile.SetMaxRewardClaimed(true);
    }
    profile.SetClaimRewardLevel(current);
  }
  LogResource("coin", grant.coin);
  LogResource("gem", grant.gem);
  return grant;
}

}  // namespace progression
