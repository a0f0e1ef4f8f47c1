#pragma once

#include <functional>
#include <string>
#include <vector>

#include "economy/rewards/gift_type.h"

namespace engine {
class Engine;
}

namespace progression {

// A pet bird of the home's catalogue, as the win popup's progress reads it.
struct PetBird {
  int id = 0;
  economy::GiftType giftName = economy::GiftType::None;
  int levelUnlock = 0;
};

// A leaderboard row around the player, as the backend gives it: its
// statistic is decimal text.
struct LeaderboardRow {
  int position = 0;
  std::string id;
  std::string name;
  std::string statistic;
  std::string linkAvatar;
};

// What the level-end popups reach in subsystems built after this one (the
// backend, home decoration). Those may not be included from here, so the
// app links them in at start-up; a link left empty acts as offline or as
// an empty catalogue. One set per engine; main thread only.
struct LevelEndLinks {
  explicit LevelEndLinks(engine::Engine&) {}
  static LevelEndLinks& Of(engine::Engine& engine);
  static LevelEndLinks& Current();

  // Logged in to the backend in this run.
  std::function<bool()> isConnected;
  // The rows around the player on a statistic, at most `maxCount`, in
  // leaderboard order; a failed read never answers.
  std::function<void(std::string statistic, int maxCount, std::function<void(std::vector<LeaderboardRow>)> onDone)>
      getLeaderBoardAroundPlayer;

  // The pet-bird catalogue, in rising order of levelUnlock.
  std::function<std::vector<PetBird>()> petBirds;
  // Adds pieces of the pet bird whose piece kind is `pieceType` (BirdName 1
  // to 12); false, with nothing added, when no bird has that kind.
  std::function<bool(int pieceType, int amount)> addBirdPieces;
  std::function<void(int amount)> addSpecialPieces;
};

}  // namespace progression
