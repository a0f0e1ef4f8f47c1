// The seasonal sales from their remote records: the Halloween sale runs while
// its record is active at the accepted version, whatever the date; its two
// packs in turn; the records' lenient dates and defaults; the countdowns to
// a record's end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/offers/pack_item.h"
#include "economy/offers/sale_pack_config.h"
#include "economy/offers/seasonal_pack_controllers.h"
#include "economy/support/offers_fixture.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/text.h"
#include "shell/profile/time_manager.h"

namespace economy {
namespace {

// This record reaches the offers as a remote value and decides whether the Halloween packs may be
// listed; the sale table supplies their order, purchase limits and delays. Each scene start then
// turns both, with the player's level and purchases, into the list that the tests read. A record
// must be set before the first scene start of a test, because a later one is not looked at.
constexpr const char* kRecord =
    R"({"version":1,"version_accept":3,"is_active":true,"min_level":10,)"
    R"("str_start_date":"2022/10/1 00:00:00","str_end_date":"2024/6/30 00:00:00"})";

// The seasonal rows alone, so no other offer joins the list.
constexpr const char* kTable = R"({"packs": [
  {"typePackIAP": "HalloweenSalePack_1", "typeSale": "Config", "typeConfigSale": "Halloween", "icon": "icon_gift",
   "delayShowInDay": 24, "levelUnlockDefault": 10},
  {"typePackIAP": "HalloweenSalePack_2", "typeSale": "Config", "typeConfigSale": "Halloween", "icon": "icon_gift",
   "buyMany": true, "buyTimes": 3, "delayShowInDay": 24, "levelUnlockDefault": 10},
  {"typePackIAP": "BlackFridaySalePack_1", "typeSale": "Config", "typeConfigSale": "BlackFriday"},
  {"typePackIAP": "ChristmasSalePack_1", "typeSale": "Config", "typeConfigSale": "Christmas"}
]})";

class SeasonalOffersTest : public testing::OffersFixture {
 public:
  SeasonalOffersTest() {
    UseSaleTable(kTable);
    Start();
    // Above the record's min_level of 10, so the level holds nothing back unless a test lowers it.
    profile().SetCurrentLevel(12);
  }
  std::vector<TypePackIAP> OnOffer() { return offers().activeSalePacks; }
  SeasonalPackController& Halloween() {
    // The cast gives null for another controller type and the result is dereferenced at once, so
    // this helper relies on the Halloween controller being a SeasonalPackController.
    return *dynamic_cast<SeasonalPackController*>(offers().halloweenPackController.get());
  }
};

TEST_F(SeasonalOffersTest, AnActiveRecordRunsTheSaleFromItsLevelWhateverTheDate) {
  SetRemote("config_sale_pack_halloween", kRecord);
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::HalloweenSalePack_1});
  EXPECT_EQ(Opened(TypePackIAP::HalloweenSalePack_1), 1);
  // The end date serves the countdown only. Changing is_active, the accepted version or the level
  // is what stops the sale.
  SetNow(Local(2031, 2, 1, 9));
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::HalloweenSalePack_1}) << "years after its end date";
  profile().SetCurrentLevel(9);
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "below the record's level";
}

// Both conditions must hold: the active flag and an accepted version equal to the one the code
// asks for. A version mismatch is worth a warning, a record switched off is not, and text that is
// not JSON falls back to the default passed in, which is inactive.
TEST_F(SeasonalOffersTest, AnInactiveOrOtherVersionRecordRunsNothing) {
  struct Case {
    const char* record;
    size_t lines;
  };
  for (const Case& c : {Case{R"({"version_accept":2,"is_active":true,"min_level":1})", 1},
                        Case{R"({"version_accept":3,"is_active":false,"min_level":1})", 0},
                        Case{"{not json", 0}}) {
    SCOPED_TRACE(c.record);
    test_support::LogCapture warnings{engine::Log::Level::kWarning};
    SetRemote("config_sale_pack_halloween", c.record);
    // Calling the reader directly lets the loop try several records in one run, where a controller
    // would keep the first. The warnings are filtered by their text because a broken record may
    // log lines of its own.
    const SalePackConfig read = ReadSeasonalRecord("config_sale_pack_halloween", 3, SalePackConfig{});
    EXPECT_FALSE(read.IsActive(3));
    size_t versionLines = 0;
    for (const std::string& line : warnings.lines()) versionLines += line.find("accepts 3") != std::string::npos;
    EXPECT_EQ(versionLines, c.lines);
  }
  SetRemote("config_sale_pack_halloween", R"({"version_accept":2,"is_active":true,"min_level":1})");
  SceneStart();
  EXPECT_TRUE(OnOffer().empty());
}

// A claim takes the pack off the list, but the next one is chosen only by the next scene start.
// The second pack has buyTimes 3, so three claims are needed before it counts as bought. The
// new-day reset leaves Config packs alone, which keeps the sale from starting over with the first
// pack.
TEST_F(SeasonalOffersTest, TheSecondPackFollowsTheFirstAndNothingFollowsBoth) {
  SetRemote("config_sale_pack_halloween", kRecord);
  SceneStart();
  IAPPack* first = packs().GetPack(TypePackIAP::HalloweenSalePack_1);
  ASSERT_NE(first, nullptr);
  first->Claim(true, false);
  EXPECT_TRUE(OnOffer().empty()) << "bought: off the list at once";
  SceneStart();
  EXPECT_EQ(OnOffer(), std::vector<TypePackIAP>{TypePackIAP::HalloweenSalePack_2});
  IAPPack* second = packs().GetPack(TypePackIAP::HalloweenSalePack_2);
  for (int bought = 1; bought <= 3; ++bought) second->Claim(true, false);
  EXPECT_TRUE(OnOffer().empty());
  for (int day = 0; day < 3; ++day) {
    PassHours(24);
    SalePackDatabase::Of(app.engine()).ResetAllPack();
    SceneStart();
    EXPECT_TRUE(OnOffer().empty()) << "seasonal packs stay bought";
  }
}

// The first scene start finds no record and keeps the default for the rest of the run, so the sale
// cannot appear or vanish in the middle of a session.
TEST_F(SeasonalOffersTest, TheRecordIsReadOncePerRun) {
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "no record: the inactive default";
  SetRemote("config_sale_pack_halloween", kRecord);
  SceneStart();
  EXPECT_TRUE(OnOffer().empty()) << "a changed record waits for the next start of the app";
}

// With no remote value each season has a complete default, with dates and a level, but one that is
// not active. The Halloween level comes from the pack's row, here 10, while the Christmas default
// brings its own 5. The accepted version is per season: Christmas is asked with 4, the other two
// with 3.
TEST_F(SeasonalOffersTest, TheDefaultRecordsNeverRun) {
  SceneStart();
  const SalePackConfig& halloween = *Halloween().Config();
  EXPECT_FALSE(halloween.IsActive(3));
  EXPECT_EQ(halloween.start_date, DateTime::FromCivil(2024, 10, 1));
  EXPECT_EQ(halloween.end_date, DateTime::FromCivil(2024, 10, 31));
  EXPECT_EQ(halloween.min_level, Sale(TypePackIAP::HalloweenSalePack_1).LevelUnlock());
  const SalePackConfig& friday = *offers().SeasonalConfig(TypeConfigSale::BlackFriday);
  EXPECT_EQ(friday.end_date, DateTime::FromCivil(2022, 11, 30));
  EXPECT_FALSE(friday.IsActive(3));
  const SalePackConfig& christmas = *offers().SeasonalConfig(TypeConfigSale::Christmas);
  EXPECT_EQ(christmas.start_date, DateTime::FromCivil(2022, 12, 1));
  EXPECT_EQ(christmas.min_level, 5);
  EXPECT_FALSE(christmas.IsActive(4));
}

TEST_F(SeasonalOffersTest, ThePackButtonCountsDownToTheRecordsEnd) {
  SetRemote("config_sale_pack_halloween", kRecord);
  engine::Object* top = app.engine().resources().Instantiate(PackItem::kTemplate, app.engine().Find("Canvas"));
  PackItem& button = *top->GetComponent<PackItem>();
  OfferScene scene;
  scene.packItem = button.RefAs<SaleOfferView>();
  scene.birdsFlying = [] { return true; };
  offers().ReLoad(std::move(scene));
  app.Step();
  ASSERT_EQ(button.currentSalePack, &Sale(TypePackIAP::HalloweenSalePack_1));
  // The expected value is worked out from the test clock, which is still where it was when the
  // button took its time. One step has counted one second off, and the cast drops any fraction.
  const int64_t toEnd = shell::TimeManager::CaculateTime2(Now(), Local(2024, 6, 30, 0));
  EXPECT_EQ(static_cast<int64_t>(button.remainTime), toEnd - 1);
  EXPECT_TRUE(button.timeTxt->object().activeSelf());
  // Past the end: no countdown, the sale goes on.
  SetNow(Local(2024, 7, 2, 9));
  // The button keeps its own copy of the time, so moving the clock alone changes nothing; giving
  // it the pack again makes it work out the time anew. An end in the past hides the text and
  // leaves the activation standing.
  button.ChangePack(&Sale(TypePackIAP::HalloweenSalePack_1));
  EXPECT_FALSE(button.timeTxt->object().activeSelf());
  EXPECT_TRUE(Sale(TypePackIAP::HalloweenSalePack_1).IsActivated());
}

// Slashes or dashes, a T or a space, one-digit parts and outer blanks are all accepted, and a
// missing time means midnight. With the year last, the month comes first. PM adds twelve hours, so
// 8:30:05 becomes 20:30:05, and 12 AM is hour 0. Impossible dates such as 30 February are refused,
// not rolled over into March.
TEST(LenientDate, ReadsTheWaysARecordsAuthorWritesADate) {
  using device::DateTime;
  struct Case {
    const char* text;
    std::optional<DateTime> date;
  };
  const Case cases[] = {
      {"2022/11/15 00:00:00", DateTime::FromCivil(2022, 11, 15)},
      {"2022/10/1 00:00:00", DateTime::FromCivil(2022, 10, 1)},
      {"2022-11-15T08:30", DateTime::FromCivil(2022, 11, 15, 8, 30)},
      {" 2022/12/31 ", DateTime::FromCivil(2022, 12, 31)},
      {"11/15/2022 8:30:05 PM", DateTime::FromCivil(2022, 11, 15, 20, 30, 5)},
      {"12/1/2022 12:00 AM", DateTime::FromCivil(2022, 12, 1, 0, 0)},
      {"2022/02/30 00:00:00", std::nullopt},
      {"2022/11/15 25:00", std::nullopt},
      {"15 Nov 2022", std::nullopt},
      {"", std::nullopt},
      {"2022/11", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseLenientDate(c.text), c.date) << c.text;
  SalePackConfig record;
  record.str_start_date = "2022/10/1 00:00:00";
  record.str_end_date = "soon";
  // The two dates are read independently: false means that at least one failed, yet the good one
  // is kept and the bad one is left at the minimum date.
  EXPECT_FALSE(record.ParseDates());
  EXPECT_EQ(record.start_date, DateTime::FromCivil(2022, 10, 1));
  EXPECT_EQ(record.end_date, DateTime::MinValue());
}

}  // namespace
}  // namespace economy
