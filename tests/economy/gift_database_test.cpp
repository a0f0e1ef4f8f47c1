// The reward table as the shell's popups meet it: one claim per reward popup,
// whatever closes it, and currency claims that clamp at 0.

#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "economy/gift_database.h"
#include "platform/engine/headless_app.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "shell/event_dispatcher.h"
#include "shell/gift_catalog.h"
#include "shell/popup_reward_base.h"
#include "shell/shell_templates.h"
#include "shell/use_profile.h"

namespace economy {
namespace {

class GiftDatabaseTest : public ::testing::Test {
 protected:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  GiftDatabaseTest() : app(Options()) {
    engine::Log::SetEcho(false);
    shell::RegisterShellTemplates(app.engine());
    app.engine().scenes().Register("Scene", [](engine::Engine& e) {
      e.CreateObject("Main Camera");
      ui::CreateCanvas(e, "Canvas", ui::RenderMode::kScreenSpaceCamera);
    });
    app.Boot("Scene");
  }
  ~GiftDatabaseTest() override { engine::Log::SetEcho(true); }

  GiftDatabase& db() { return GiftDatabase::Of(app.engine()); }
  shell::UseProfile profile() { return shell::UseProfile::Current(); }

  engine::HeadlessApp app;
};

TEST_F(GiftDatabaseTest, TheTableIsTheShellsCatalogueOfRewardLooks) {
  GiftDatabase& table = db();
  EXPECT_EQ(&GiftDatabase::Of(app.engine()), &table) << "one table per engine";
  shell::GiftCatalog* catalog = shell::GiftCatalog::Of(app.engine());
  ASSERT_EQ(catalog, &table);
  EXPECT_EQ(catalog->IconOf(GiftType::Coin), "icon_coin");
  EXPECT_EQ(table.GetIconItem(GiftType::Gem), "icon_gem");
  EXPECT_FALSE(catalog->IconOf(static_cast<GiftType>(300)).has_value());
  EXPECT_EQ(table.GetGift(static_cast<GiftType>(300)), nullptr);
  EXPECT_TRUE(catalog->IsCharacterKind(GiftType::RandomSkin));
  EXPECT_FALSE(GiftDatabase::IsCharacter(GiftType::Coin));
}

TEST_F(GiftDatabaseTest, CurrencyClaimsAddAndClampAtZero) {
  std::vector<int> before;
  shell::EventDispatcher::Instance().RegisterListener(shell::EventID::CHANGE_COIN, [&](const shell::EventPayload& p) {
    before.push_back(std::any_cast<int>(p));
  });
  profile().SetCoin(30);
  before.clear();
  db().Claim(GiftType::Coin, -50);
  EXPECT_EQ(profile().Coin(), 0);
  EXPECT_EQ(before, (std::vector<int>{30}));

  const int gems = profile().Gem();
  db().Claim(GiftType::Gem, 0);
  EXPECT_EQ(profile().Gem(), gems);
  db().Claim(GiftType::Gem, 7, Reason::daily_login);
  EXPECT_EQ(profile().Gem(), gems + 7);
}

TEST_F(GiftDatabaseTest, TheRewardPopupGrantsItsRewardOnceWhicheverWayItCloses) {
  struct Case {
    const char* name;
    bool byButton;
  };
  for (const Case& c : {Case{"claim button", true}, Case{"back key", false}}) {
    SCOPED_TRACE(c.name);
    const int coins = profile().Coin();
    shell::GiftRewardShow line;
    line.type = GiftType::Coin;
    line.amountSingle = 100;
    shell::PopupRewardBase* popup = shell::PopupRewardBase::Setup();
    ASSERT_NE(popup, nullptr);
    popup->Show({line}, [this] { db().Claim(GiftType::Coin, 100); });
    app.Step(31);
    if (c.byButton) {
      ASSERT_TRUE(app.Tap("PopupRewardBase/Panel/Buttons/ClaimButton"));
      popup->claimBtn->Click();
    } else {
      app.PressBack();
    }
    app.PressBack();  // nothing left to close
    EXPECT_EQ(profile().Coin(), coins + 100);
  }
}

}  // namespace
}  // namespace economy
