#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/rewards/gift_type.h"
#include "economy/rewards/home_reward_types.h"

namespace engine {
class Engine;
class Prefs;
}  // namespace engine

namespace home {

// One kind of pet-bird piece (a bird's own, or the special piece that stands
// in for any bird's). Its count lives in the profile under "quantity_piece_"
// and the kind's name ("quantity_piece_Spix").
struct BirdPieceData {
  economy::BirdName pieceType = economy::BirdName::Special;
  std::string icon;

  int Quantity() const;
  void SetQuantity(int value) const;
  // Quantity += amount (never past the largest int). `isSync` is not used.
  void Claim(int amount, bool isSync = false) const;
  // Quantity -= amount, never below 0.
  void Consume(int amount, bool isSync = false) const;
};

// One pet bird of the catalogue.
struct BirdHomeDecorData {
  // Catalogue id, 0 to 11.
  int id = 0;
  // The reward kind that grants the bird.
  economy::GiftType giftName = economy::GiftType::None;
  economy::BirdName birdName = economy::BirdName::Special;
  // Store birds (Inapp) are bought, never granted by level.
  economy::TypeBuy typeBuy = economy::TypeBuy::Free;
  std::string icon;
  // The campaign level from which the bird is the player's.
  int levelUnlock = 0;
  BirdPieceData birdPieceData;
};

// The pet-bird catalogue, the table "tables/BirdHomeDecorDatabase":
// {"specialPiece": {"icon"}, "listBirdHomeDecor": [{"id", "giftName",
// "birdName", "typeBuy", "icon", "levelUnlock"}]}, the birds in rising order
// of levelUnlock (the win popup's progress walks them in that order). A row
// that names no reward kind or bird, repeats an id or a bird, or breaks the
// order is left out with one log line naming the table and the row. The
// birds' lives (levels, hunger, evolving) come with the home; this is what
// the rest of the game reads and the pieces it adds.
class BirdHomeDecorDatabase {
 public:
  static constexpr std::string_view kResourceName = "tables/BirdHomeDecorDatabase";

  BirdPieceData specialPiece;
  std::vector<BirdHomeDecorData> listBirdHomeDecor;

  // The engine's catalogue, loaded on first use unless one was installed.
  static const BirdHomeDecorDatabase& Of(engine::Engine& engine);
  static const BirdHomeDecorDatabase& Current();
  static void Install(engine::Engine& engine, BirdHomeDecorDatabase table);
  static std::optional<BirdHomeDecorDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The first bird with that catalogue id, or nullptr.
  const BirdHomeDecorData* GetBird(int id) const;
  // The bird whose own pieces are of that kind (BirdName 1 to 12), or nullptr.
  const BirdHomeDecorData* GetBirdOfPiece(int pieceType) const;
  // Pieces of the bird of that piece kind: the campaign rows and the reward
  // claim name a bird's pieces by their kind (BirdName 1 to 12), which is
  // not the catalogue id (0 to 11). False, and nothing added, when no bird
  // of the catalogue has that kind. `isSync` is not used.
  bool UpdateBirdPiece(int pieceType, int amount, bool isSync = false) const;
  void ClaimSpecialPiece(int amount) const { specialPiece.Claim(amount); }
};

}  // namespace home
