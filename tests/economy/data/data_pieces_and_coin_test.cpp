// The campaign reward steps and the pet birds' pieces: spreadsheet rows,
// lookups, and rows that break a rule.

#include "economy/data/data_pieces_and_coin.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace economy {
namespace {

TEST(DataPiecesAndCoin, ASpreadsheetCellThatIsNoNumberGivesZeroForItsFieldAlone) {
  const RewardInCampain step = RewardInCampain::FromRow(
      {{"Level", " 12 "}, {"Coin", "150"}, {"Gem", ""}, {"SpecialCard", "+2"}, {"IDBird", "4"}, {"BirdCard", "x"}});
  EXPECT_EQ(step.level, 12);
  EXPECT_EQ(step.coin, 150);
  EXPECT_EQ(step.gem, 0);
  EXPECT_EQ(step.specialPiece, 2);
  EXPECT_EQ(step.pieceBird.idBird, 4);
  EXPECT_EQ(step.pieceBird.numberOfPieces, 0);
  const RewardInCampain empty = RewardInCampain::FromRow({{"Coin", "99999999999"}});
  EXPECT_EQ(empty.coin, 0) << "beyond 32 bits";
  EXPECT_EQ(empty.level, 0);
}

TEST(DataPiecesAndCoin, LookupsAnswerTheFirstRowAndNothingPastTheLast) {
  test_support::LogCapture log;
  std::string error;
  auto table = DataPiecesAndCoin::Parse(R"({"lsRewardInCampain": [
      {"level": 1, "coin": 50, "pieceBird": {"idBird": 2, "numberOfPieces": 1}},
      {"level": 2, "coin": 60},
      {"level": 2, "coin": 70},
      {"level": 3, "coin": -10}],
    "infoPiece": [{"id": 2, "price": 300, "typeBirdShopItem": "Coin"}, {"id": 2, "price": 1},
                  {"id": 5, "typeBirdShopItem": "Magic"}]})", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->RewardInCampaign(2)->coin, 60);
  EXPECT_EQ(table->RewardInCampaign(3), nullptr) << "a negative coin amount drops its row";
  EXPECT_EQ(table->RewardInCampaign(9), nullptr);
  EXPECT_EQ(table->RewardInCampaign(1)->pieceBird.numberOfPieces, 1);
  EXPECT_EQ(table->Piece(2)->price, 300);
  EXPECT_EQ(table->Piece(2)->typeBirdShopItem, TypeBirdShopItem::Coin);
  EXPECT_EQ(table->Piece(5), nullptr);
  EXPECT_TRUE(log.Has("lsRewardInCampain") || log.Has("row 3 left out"));
  EXPECT_FALSE(DataPiecesAndCoin::Parse("[]"));
}

}  // namespace
}  // namespace economy
