// The decor catalogue: the shipped table loads whole with every slot once,
// each item granted by the reward kind of its slot and concept, and bad
// rows are left out one by one.
#include "home/decoration_database.h"

#include <gtest/gtest.h>

#include <set>

#include "economy/rewards/gift_database.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/scene_manager.h"
#include "support/log_capture.h"

namespace home {
namespace {

using economy::ConceptType;
using economy::DecorType;

TEST(DecorationDatabaseTest, TheShippedCatalogueListsEverySlotsItemsInOrder) {
  engine::HeadlessOptions options;
  options.resourcesDir = PERCHLINE_RESOURCES_DIR;
  engine::HeadlessApp app(std::move(options));
  app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
  app.Boot("Scene");
  // Begun after the boot, so lines logged by the boot itself do not count against the table.
  test_support::LogCapture log(engine::Log::Level::kWarning);
  const DecorationDatabase& table = DecorationDatabase::Of(app.engine());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
  ASSERT_EQ(table.listDecorItem.size(), static_cast<size_t>(economy::kDecorTypeCount));
  // A set drops repeats, so comparing its size with the listed keys further down shows whether a
  // slot and concept pair occurs twice.
  std::set<std::pair<int, int>> keys;
  for (const DecorItemDatabase& slot : table.listDecorItem) {
    for (const DecorData& item : slot.data) {
      EXPECT_EQ(item.type, slot.decorType);
      // Goes the other way round, from the reward kind to the slot and concept it grants. A row
      // with the wrong giftType would hand the player a different item from the one the catalogue
      // shows.
      const auto granted = economy::GiftDatabase::DecorOf(item.giftType);
      // Must stop the test here, because the optional is dereferenced next.
      ASSERT_TRUE(granted.has_value()) << economy::GiftTypeName(item.giftType);
      EXPECT_EQ(*granted, std::make_pair(item.type, item.conceptType)) << economy::GiftTypeName(item.giftType);
      keys.insert({static_cast<int>(item.type), static_cast<int>(item.conceptType)});
    }
  }
  const std::vector<DecorIden> listed = table.GetListDecorIden();
  EXPECT_EQ(listed.size(), keys.size()) << "every key once";
  // First and last key pin the listing order: slots from Wall to Flowers, and within the last slot
  // Cyberpunk at the end.
  EXPECT_EQ(listed.front(), (DecorIden{DecorType::Wall, ConceptType::Basic}));
  EXPECT_EQ(listed.back(), (DecorIden{DecorType::Flowers, ConceptType::Cyberpunk}));
}

TEST(DecorationDatabaseTest, BadSlotsAndItemsAreLeftOutWithALineEach) {
  test_support::LogCapture log(engine::Log::Level::kWarning);
  // Six faults, six lines. Inside the first Wall: concept None, a repeated Basic, the unknown
  // concept Neon and the unknown gift NoSuchKind. Among the slots: a second Wall and the unknown
  // Attic. Sofa lacks a data array but is still kept, without a line.
  const auto table = DecorationDatabase::Parse(R"({"listDecorItem": [
    {"decorType": "Wall", "data": [{"conceptType": "Basic", "giftType": "WallBasic"},
                                   {"conceptType": "None", "giftType": "WallBasic"},
                                   {"conceptType": "Basic", "giftType": "WallBasic"},
                                   {"conceptType": "Neon", "giftType": "WallBasic"},
                                   {"conceptType": "Forest", "giftType": "NoSuchKind"},
                                   {"conceptType": "Winter", "giftType": "WallWinter"}]},
    {"decorType": "Wall", "data": []},
    {"decorType": "Attic", "data": []},
    {"decorType": "Sofa"}]})");
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(log.lines().size(), 6u);
  // Winter comes after four bad items, so one bad item does not end the reading of its slot.
  EXPECT_EQ(table->GetListDecorIden(),
            (std::vector<DecorIden>{{DecorType::Wall, ConceptType::Basic}, {DecorType::Wall, ConceptType::Winter}}));
  EXPECT_EQ(table->listDecorItem.size(), 2u) << "Wall, and Sofa with no items";
  // A root that is not an object gives no table at all, unlike a bad row, which costs only itself.
  EXPECT_FALSE(DecorationDatabase::Parse("[]").has_value());
}

}  // namespace
}  // namespace home
