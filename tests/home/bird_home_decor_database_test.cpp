/*
 * Checks the bird catalogue at both ends: the shipped table, reached through a headless app with
 * the real resources folder, and small JSON texts given straight to Parse. The last test adds
 * pieces through the table and reads them back by bird, so it also pins how piece kinds map to
 * catalogue ids.
 */
#include "home/bird_home_decor_database.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/engine/core/headless_app.h"
#include "support/log_capture.h"

namespace home {
namespace {

using economy::BirdName;

engine::HeadlessOptions WithResources() {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  return options;
}

TEST(BirdHomeDecorDatabase, TheShippedCatalogueLoadsWholeInRisingUnlockOrder) {
  // Capture starts before the app and the load, so a warning from either one reaches the check at
  // the end.
  test_support::LogCapture log(engine::Log::Level::kWarning);
  engine::HeadlessApp app(WithResources());
  const BirdHomeDecorDatabase& table = BirdHomeDecorDatabase::Of(app.engine());
  ASSERT_EQ(table.listBirdHomeDecor.size(), 12u);
  std::set<int> ids;
  for (size_t i = 0; i < table.listBirdHomeDecor.size(); ++i) {
    const BirdHomeDecorData& bird = table.listBirdHomeDecor[i];
    ids.insert(bird.id);
    // A catalogue id and its piece kind are one apart (BirdName counts Special first).
    EXPECT_EQ(static_cast<int>(bird.birdName), bird.id + 1);
    if (i > 0) {
      EXPECT_GE(bird.levelUnlock, table.listBirdHomeDecor[i - 1].levelUnlock);
    }
    // Store birds are bought, never reached by level.
    if (bird.typeBuy == economy::TypeBuy::Inapp) {
      EXPECT_EQ(bird.levelUnlock, 0);
    }
  }
  EXPECT_EQ(ids.size(), 12u);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST(BirdHomeDecorDatabase, ABadRowIsLeftOutWithOneLineAndTheRestStays) {
  test_support::LogCapture log(engine::Log::Level::kError);
  // Three rows fail for different reasons: id 1 has an unknown gift name, the second id 0 repeats
  // an id, and id 3 unlocks at level 4 after a row at level 8. Ids 0 and 4 remain.
  const auto table = BirdHomeDecorDatabase::Parse(R"({"listBirdHomeDecor": [
    {"id": 0, "giftName": "BirdSpix", "birdName": "Spix", "levelUnlock": 8},
    {"id": 1, "giftName": "NoSuchKind", "birdName": "Andes", "levelUnlock": 20},
    {"id": 0, "giftName": "BirdMono", "birdName": "Mono", "levelUnlock": 30},
    {"id": 3, "giftName": "BirdGrecia", "birdName": "Grecia", "levelUnlock": 4},
    {"id": 4, "giftName": "BirdGrus", "birdName": "Grus", "levelUnlock": 40}]})");
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->listBirdHomeDecor.size(), 2u);
  EXPECT_EQ(table->listBirdHomeDecor[1].id, 4);
  EXPECT_EQ(log.lines().size(), 3u);
  EXPECT_FALSE(BirdHomeDecorDatabase::Parse("[1]").has_value());
}

TEST(BirdHomeDecorDatabase, PiecesGoToTheBirdOfTheirKindAndAnUnknownKindAddsNothing) {
  engine::HeadlessApp app(WithResources());
  const BirdHomeDecorDatabase& table = BirdHomeDecorDatabase::Of(app.engine());
  EXPECT_TRUE(table.UpdateBirdPiece(static_cast<int>(BirdName::Spix), 3));
  EXPECT_TRUE(table.UpdateBirdPiece(static_cast<int>(BirdName::Sharos), 1));
  // Twelve birds with kind = id + 1 fill kinds 1 to 12, so 13 is the first one past the end.
  EXPECT_FALSE(table.UpdateBirdPiece(13, 5));
  EXPECT_FALSE(table.UpdateBirdPiece(0, 5));  // special pieces are claimed on their own
  table.ClaimSpecialPiece(2);
  // GetBird takes the catalogue id, not the piece kind: Spix pieces are found at 0 and Sharos
  // pieces at 11.
  EXPECT_EQ(table.GetBird(0)->birdPieceData.Quantity(), 3);
  EXPECT_EQ(table.GetBird(11)->birdPieceData.Quantity(), 1);
  EXPECT_EQ(table.specialPiece.Quantity(), 2);
  // Taking 5 from 2 stops at zero instead of going negative.
  table.specialPiece.Consume(5);
  EXPECT_EQ(table.specialPiece.Quantity(), 0);
  // A piece record built on the spot reads the same 3, so the count belongs to the kind and not to
  // the table's object.
  EXPECT_EQ((BirdPieceData{BirdName::Spix, ""}.Quantity()), 3);
}

}  // namespace
}  // namespace home
