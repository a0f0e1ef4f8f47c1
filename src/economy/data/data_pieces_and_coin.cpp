/*
 * Turns the text of the campaign and pet-bird table into two row lists and answers lookups in them
 * by number. Parse sends both lists through table_json::ReadRows with a reader for each row type;
 * a reader rejects its row by throwing, which ReadRows logs and skips, so one bad row does not
 * cost the others. FromRow is a separate route from spreadsheet cells, where unreadable text
 * becomes 0 instead of a rejected row.
 */
#include "economy/data/data_pieces_and_coin.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "economy/data/table_json.h"

namespace economy {
namespace {

using shell::Json;

// A whole number as the spreadsheet writes it, blanks around it allowed;
// 0 for anything else (empty, "x", out of the 32-bit range).
int CellInt(const std::map<std::string, std::string>& row, const char* column) {
  auto found = row.find(column);
  if (found == row.end()) return 0;
  std::string_view text = found->second;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: " +12 " is trimmed to "12" and gives 12, while "12.5"
  // stops at the dot and gives 0.
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

// A missing field counts as 0; a negative one throws, which makes ReadRows leave out the whole
// row.
int NonNegative(const Json& row, const char* field) {
  const int value = row.value(field, 0);
  if (value < 0) throw std::invalid_argument(std::string(field) + " is negative");
  return value;
}

RewardInCampain ReadStep(const Json& row) {
  RewardInCampain step;
  step.level = row.at("level").get<int>();
  step.coin = NonNegative(row, "coin");
  step.gem = NonNegative(row, "gem");
  step.specialPiece = NonNegative(row, "specialPiece");
  // A step without "pieceBird" keeps the default of bird 0 and no pieces.
  if (auto pieces = row.find("pieceBird"); pieces != row.end()) {
    step.pieceBird = PieceBird(pieces->value("idBird", 0), NonNegative(*pieces, "numberOfPieces"));
  }
  return step;
}

InfoPiece ReadPiece(const Json& row) {
  InfoPiece info;
  // The id is required, since at() throws when it is missing; the other fields fall back to
  // defaults. The shop type must match one of the three names exactly, so "coin" in lower case
  // rejects the row.
  info.id = row.at("id").get<int>();
  info.price = NonNegative(row, "price");
  info.thumnailPieces = row.value("thumnailPieces", std::string());
  info.name = row.value("name", std::string());
  info.birdViewTemplate = row.value("birdViewTemplate", std::string());
  info.iconInShop = row.value("iconInShop", std::string());
  const std::string way = row.value("typeBirdShopItem", std::string("None"));
  if (way == "None") info.typeBirdShopItem = TypeBirdShopItem::None;
  else if (way == "Coin") info.typeBirdShopItem = TypeBirdShopItem::Coin;
  else if (way == "IAP") info.typeBirdShopItem = TypeBirdShopItem::IAP;
  else throw std::invalid_argument("typeBirdShopItem names no value: \"" + way + "\"");
  return info;
}

}  // namespace

RewardInCampain RewardInCampain::FromRow(const std::map<std::string, std::string>& row) {
  RewardInCampain step;
  step.level = CellInt(row, "Level");
  step.coin = CellInt(row, "Coin");
  step.gem = CellInt(row, "Gem");
  step.specialPiece = CellInt(row, "SpecialCard");
  step.pieceBird = PieceBird(CellInt(row, "IDBird"), CellInt(row, "BirdCard"));
  return step;
}

std::optional<DataPiecesAndCoin> DataPiecesAndCoin::Parse(std::string_view text, std::string* error) {
  // Both lists must be present, even if empty. The first one missing ends the parse, with its
  // reason in error.
  auto steps = table_json::ReadRows<RewardInCampain>(kResourceName, text, "lsRewardInCampain", &ReadStep, error);
  if (!steps) return std::nullopt;
  auto pieces = table_json::ReadRows<InfoPiece>(kResourceName, text, "infoPiece", &ReadPiece, error);
  if (!pieces) return std::nullopt;
  DataPiecesAndCoin table;
  table.lsRewardInCampain = std::move(*steps);
  table.infoPiece = std::move(*pieces);
  return table;
}

// The pointer refers into the vector, so it holds only until the list is changed or the table goes
// away.
const RewardInCampain* DataPiecesAndCoin::RewardInCampaign(int level) const {
  auto found = std::find_if(lsRewardInCampain.begin(), lsRewardInCampain.end(),
                            [&](const RewardInCampain& step) { return step.level == level; });
  return found == lsRewardInCampain.end() ? nullptr : &*found;
}

const InfoPiece* DataPiecesAndCoin::Piece(int id) const {
  auto found = std::find_if(infoPiece.begin(), infoPiece.end(), [&](const InfoPiece& info) { return info.id == id; });
  return found == infoPiece.end() ? nullptr : &*found;
}

}  // namespace economy
