// A pack cell: the store's price of its pack, a buy, a refresh when the
// language changes, and nothing at all for a pack the store list lacks.

#include "economy/packs/iap_item.h"

#include <gtest/gtest.h>

#include "economy/support/economy_fixture.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace economy {
namespace {

// Gives the economy one store product and two packs, one sold in the store and one for gems, then
// builds a cell on the canvas by hand. The cell's fields are filled first, a frame is stepped, and
// only then is Init called. The tests click its button or post the language event and read back
// the price text, the balances and the listener count.
class IAPItemTest : public testing::EconomyFixture {
 public:
  IAPItemTest() {
    UsePacks(R"({"lstPacksInapp": [{"type": "Gem100_Pack", "typeBuy": "Inapp", "shortID": "gem100",
                  "defaultPrice": "$5", "itemsResult": [{"type": "Gem", "amount": 100}]}],
                 "lstPacksNotInapp": [{"type": "Coin1000_Pack", "typeBuy": "Gem", "price": 10,
                  "itemsResult": [{"type": "Coin", "amount": 1000}]}]})");
    UsePrices(R"({"products": [{"id": "com.perchline.game.gem100", "title": "100 Gems", "price": "$4.99"}]})");
    Start();
  }
  IAPItem& Cell(TypePackIAP type) {
    engine::Object* canvas = app.Find("Canvas");
    engine::Object* cell = ui::CreateUiObject(*canvas, "Cell");
    ui::Text* price = ui::AddText(*cell, "");
    ui::Button* buy = ui::CreateButton(*cell, "Buy", "button_green", "");
    IAPItem* item = cell->AddComponentWith<IAPItem>([&](IAPItem& i) {
      i.typePack = type;
      i.txtPriceInapp = price->RefAs<ui::Text>();
      i.btBuy = buy->RefAs<ui::Button>();
    });
    app.Step();
    item->Init();
    return *item;
  }
};

TEST_F(IAPItemTest, ShowsTheStorePriceAndBuysInTheStore) {
  IAPItem& item = Cell(TypePackIAP::Gem100_Pack);
  EXPECT_EQ(item.txtPriceInapp->text, "$4.99");
  const int gems = profile().Gem();
  item.btBuy->Click();
  app.Step(3);
  EXPECT_EQ(profile().Gem(), gems + 100);
  // Blanked first, so the price seen after the event can only come from the cell writing it again.
  item.txtPriceInapp->SetText("");
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CHANGE_LANGUAGE);
  EXPECT_EQ(item.txtPriceInapp->text, "$4.99");
}

TEST_F(IAPItemTest, APackOutsideTheStoreListDoesNothingAndAGoneCellHearsNothing) {
  IAPItem& item = Cell(TypePackIAP::Coin1000_Pack);
  const int coins = profile().Coin();
  item.btBuy->Click();
  EXPECT_EQ(profile().Coin(), coins);
  EXPECT_EQ(item.txtPriceInapp->text, "");
  EXPECT_TRUE(events.empty());
  // Counted while the cell is alive: even a cell whose pack is not in the store list listens for
  // the language, so destroying it must lower the count by one.
  const size_t listeners = shell::EventDispatcher::Instance().ListenerCount(shell::EventID::CHANGE_LANGUAGE);
  item.object().Destroy();
  app.Step();
  EXPECT_EQ(shell::EventDispatcher::Instance().ListenerCount(shell::EventID::CHANGE_LANGUAGE), listeners - 1);
  // A listener left behind by the destroyed cell would be called here.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CHANGE_LANGUAGE);
}

}  // namespace
}  // namespace economy
