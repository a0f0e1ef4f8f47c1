#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "economy/rewards/home_reward_types.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace economy {

// The cloud-save record a synced claim pushes, in the backend's table
// numbering: 1 the main profile, 2 home decoration and pet birds; any
// other value pushes nothing.
enum class SyncTable : int32_t { None = 0, PlayerData = 1, HomeDecorPlayerData = 2 };

std::string_view SyncTableName(SyncTable table);
std::optional<SyncTable> SyncTableFromName(std::string_view name);

// What the economy reaches in subsystems built on top of it: the cloud-save
// records, the home and its pet birds, the features hub. The economy cannot
// include them, so each fills its part in here when the game is wired
// (app::RegisterAll); a part left empty is not in this build, and what
// needs it does nothing but log.
//
// One set per engine, main thread only.
struct EconomyLinks {
  // Rebuilds that cloud-save record from the profile and pushes it in the
  // background when online and logged in; otherwise nothing.
  std::function<void(SyncTable table)> pushCloudRecord;
  // Pet bird 0 to 11 joins the home.
  std::function<void(int petBirdId)> unlockPetBird;
  // Pieces of the pet bird whose catalogue id is `birdId` (BirdName 1 to 12),
  // and the shared special pieces.
  std::function<void(int birdId, int amount)> addBirdPieces;
  std::function<void(int amount)> addSpecialPieces;
  // The decor item of that slot and concept becomes owned.
  std::function<void(DecorType type, ConceptType conceptType)> ownDecor;
  // Opens home decoration from a popup (the anchor it opens from).
  std::function<void(engine::Object* anchor)> openHomeDecor;
  // Opens the features hub.
  std::function<void()> openFeatureBox;

  static EconomyLinks& Of(engine::Engine& engine);
};

}  // namespace economy
