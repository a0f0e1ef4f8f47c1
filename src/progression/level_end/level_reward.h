#pragma once

#include <optional>
#include <vector>

namespace engine {
class Engine;
}

namespace progression {

// What one claim of the campaign reward paid, for the win popup's cells.
struct LevelRewardGrant {
  // The levels whose rows were paid, oldest first.
  std::vector<int> levels;
  int coin = 0;
  int gem = 0;
  int specialPiece = 0;
  // Pet-bird pieces paid, and the piece kind of the newest row that had any.
  int pieces = 0;
  int pieceBird = 0;
};

// The one-time campaign reward of the win and rate popups. Pays the row of
// every level from the profile's claim level up to the level just won, then
// moves the claim level to the current level. A win normally owes one row;
// a rating level won offline (which pays nothing) or a run killed between
// the win and its popup leaves the claim level behind, and those rows are
// paid at the next win instead of being skipped. Everything the claim
// writes, the claim level with it, commits as one, so a kill part way pays
// either all of it or none of it and never twice.
//
// Nothing (the claim level kept) when no such level has a row, or once the
// last level's row was paid. A row naming a pet bird the catalogue lacks
// pays the rest of the row and logs one line. The coins and gems go to the
// data warehouse once committed; a logger failure is logged and the grant
// stands.
std::optional<LevelRewardGrant> ClaimLevelRewards(engine::Engine& engine);

}  // namespace progression
