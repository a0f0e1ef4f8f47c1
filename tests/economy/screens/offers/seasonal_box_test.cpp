// The seasonal boxes count down to their remote record's end date, and show
// no countdown once it has passed while the sale itself goes on.

#include <gtest/gtest.h>

#include <string>

#include "economy/screens/offers/pack_box.h"
#include "economy/support/offers_fixture.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

class SeasonalBoxTest : public testing::OffersFixture {
 public:
  SeasonalBoxTest() {
    RegisterPackBoxes(app.engine());
    Start();
    profile().SetCurrentLevel(20);
    profile().SetStarterPackIsCompleted(true);
    SetRemote("config_sale_pack_halloween",
              R"({"version_accept":3,"is_active":true,"min_level":10,"str_end_date":"2024/6/7 10:00:00"})");
    SceneStart();
  }
  PackBox& Open(TypePackIAP pack) {
    PackBox* box = PackBox::Setup(pack);
    box->Show();
    app.Step(2);
    return *box;
  }
};

TEST_F(SeasonalBoxTest, TheCountdownRunsToTheRecordsEndAndThenHides) {
  ASSERT_TRUE(offers().Contains(TypePackIAP::HalloweenSalePack_1));
  PackBox& box = Open(TypePackIAP::HalloweenSalePack_1);
  EXPECT_TRUE(box.timeTxt->object().activeSelf());
  EXPECT_EQ(box.timeTxt->text, "Time Left: " + shell::TimeManager::ShowTime3(2 * 86400));
  PassHours(47);
  app.Step();
  EXPECT_EQ(box.timeTxt->text, "Time Left: 01:00:00");
  PassHours(2);
  app.Step();
  EXPECT_FALSE(box.timeTxt->object().activeSelf());
  EXPECT_TRUE(Sale(TypePackIAP::HalloweenSalePack_1).IsActivated()) << "the sale goes on";
  SceneStart();
  EXPECT_TRUE(offers().Contains(TypePackIAP::HalloweenSalePack_1));
}

TEST_F(SeasonalBoxTest, TheChristmasBoxesSayItInThePlayersLanguage) {
  // No Christmas record: its default ended in 2022.
  PackBox& box = Open(TypePackIAP::ChristmasSalePack_2);
  EXPECT_FALSE(box.timeTxt->object().activeSelf());
  EXPECT_EQ(box.numOfBuyTxt->text, shell::LocalizeFormat("s_wish", 3, 3));
}

}  // namespace
}  // namespace economy
