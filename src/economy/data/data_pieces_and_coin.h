#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/skins/skin_catalogue_base.h"

namespace economy {

// The pet-bird pieces a campaign step gives.
struct PieceBird {
  // The pet bird (its catalogue id, InfoPiece::id) and how many pieces.
  int idBird = 0;
  int numberOfPieces = 0;

  PieceBird() = default;
  PieceBird(int bird, int pieces) : idBird(bird), numberOfPieces(pieces) {}
};

// One step of the campaign reward, paid by the win popup's progress gift.
struct RewardInCampain {
  // The step number it is looked up by.
  int level = 0;
  int coin = 0;
  int gem = 0;
  // Special pet-bird pieces.
  int specialPiece = 0;
  PieceBird pieceBird;

  // A row of the designers' spreadsheet (columns "Level", "Coin", "Gem",
  // "SpecialCard", "IDBird", "BirdCard"): a cell that is missing or is not a
  // whole number gives 0 for its field alone.
  static RewardInCampain FromRow(const std::map<std::string, std::string>& row);
};

// How the pet-bird shop sells a bird.
enum class TypeBirdShopItem : int32_t { None = 0, Coin = 1, IAP = 2 };

// One pet bird's pieces and shop data.
struct InfoPiece {
  int id = 0;
  int price = 0;
  // Sprite of one piece.
  std::string thumnailPieces;
  std::string name;
  // Template path of the pet bird's animated view ("" until the home ships
  // one).
  std::string birdViewTemplate;
  std::string iconInShop;
  TypeBirdShopItem typeBirdShopItem = TypeBirdShopItem::None;
};

// The campaign reward steps and the pet birds' pieces, the table
// "tables/DataPiecesAndCoin": {"lsRewardInCampain": [{"level", "coin", "gem",
// "specialPiece", "pieceBird": {"idBird", "numberOfPieces"}}], "infoPiece":
// [{"id", "price", "thumnailPieces", "name", "birdViewTemplate", "iconInShop",
// "typeBirdShopItem"}]}. A row with a negative amount is left out.
class DataPiecesAndCoin : public skin_catalogue::Catalogue<DataPiecesAndCoin> {
 public:
  static constexpr std::string_view kResourceName = "tables/DataPiecesAndCoin";

  std::vector<RewardInCampain> lsRewardInCampain;
  std::vector<InfoPiece> infoPiece;

  static std::optional<DataPiecesAndCoin> Parse(std::string_view text, std::string* error = nullptr);

  // The first step of that number, or nullptr (past the last step).
  const RewardInCampain* RewardInCampaign(int level) const;
  // The first pet bird with that id, or nullptr.
  const InfoPiece* Piece(int id) const;
};

}  // namespace economy
