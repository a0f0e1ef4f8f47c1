// A sale pack's stored offer state and its rules on the unbiased clock: the
// inverted flags, the dates made on first read, life and remaining time, the
// show-again delay, purchases, expiry and the new-day reset.

#include <gtest/gtest.h>

#include <string>

#include "economy/support/offers_fixture.h"
#include "platform/engine/storage/prefs.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"
#include "shell/profile/versioned_prefs.h"

namespace economy {
namespace {

// The rows differ in the fields that steer the rules: unit and length of life, an offer bound to
// the day, one or several purchases, and the sale type. The tests change state through a pack's
// methods, move the clock, and then read either the pack again or the raw keys in the store. The
// pack methods can be called on const references because the state lives in the store, under keys
// ending in the pack's name.
constexpr const char* kTable = R"({"packs": [
  {"typePackIAP": "StarterPack", "typeSale": "Starter", "timeLifeType": "Day", "timeLife": 3,
   "delayShowInDay": 24, "levelUnlockDefault": 5},
  {"typePackIAP": "BigRemoveAdsPack", "typeSale": "Starter", "timeLifeType": "Hour", "timeLife": 6},
  {"typePackIAP": "ThreeSkinBirdPack", "typeSale": "Weekday", "saleInDay": true, "delayShowInDay": 8},
  {"typePackIAP": "SaleWeekend_1_Pack", "typeSale": "Weekend", "timeLifeType": "Week", "timeLife": 4000},
  {"typePackIAP": "SaleWeekend_2_Pack", "typeSale": "Weekend", "timeLifeType": "Month", "timeLife": 2},
  {"typePackIAP": "HalloweenSalePack_2", "typeSale": "Config", "buyMany": true, "buyTimes": 3}
]})";

class SalePackDataModelTest : public testing::OffersFixture {
 public:
  SalePackDataModelTest() {
    UseSaleTable(kTable);
    Start();
  }
  engine::Prefs& store() { return app.engine().prefs(); }
  int Version() { return shell::VersionedPrefs(store()).VersionData(); }
};

// Only a stored 0 reads as true; a missing key and every other value tried read as false. Code
// that touches these keys directly must keep to this, since writing 1 for "purchased" would put
// the pack back on sale.
TEST_F(SalePackDataModelTest, FlagsAreStoredInvertedAndRaw) {
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  EXPECT_FALSE(starter.IsPurchased()) << "no key";
  struct Case {
    int stored;
    bool reads;
  };
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{-1, false}}) {
    store().SetInt("IS_PACK_PURCHASED_StarterPack", c.stored);
    store().SetInt("IS_PACK_ACTIVATED_StarterPack", c.stored);
    EXPECT_EQ(starter.IsPurchased(), c.reads) << c.stored;
    EXPECT_EQ(starter.IsActivated(), c.reads) << c.stored;
  }
  const int version = Version();
  starter.SetIsPurchased(true);
  // The default of -5 is a value no setter here writes, so a missing key cannot pass for a stored
  // 0 or 1.
  EXPECT_EQ(store().GetInt("IS_PACK_PURCHASED_StarterPack", -5), 0);
  starter.SetIsActivated(false);
  EXPECT_EQ(store().GetInt("IS_PACK_ACTIVATED_StarterPack", -5), 1);
  starter.SetNumOfPurchased(2);
  EXPECT_EQ(store().GetInt("NUM_OF_PURCHASED_StarterPack", -5), 2);
  EXPECT_EQ(Version(), version) << "offer state never moves the save version";
}

// Reading has a side effect: the first read of a missing date writes now minus one day. Each date
// has its own key and its own first read, so the show-home date, first read five hours later,
// comes out five hours later than the activation date.
TEST_F(SalePackDataModelTest, AMissingDateIsStoredAsADayAgoWhenRead) {
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  ASSERT_FALSE(store().HasKey("LAST_TIME_PACK_ACTIVE_StarterPack"));
  const DateTime read = starter.LastTimeActive();
  EXPECT_EQ(read, Now().AddDays(-1));
  ASSERT_TRUE(store().HasKey("LAST_TIME_PACK_ACTIVE_StarterPack"));
  EXPECT_EQ(shell::DecodeTickDate(store().GetString("LAST_TIME_PACK_ACTIVE_StarterPack")), read);
  PassHours(5);
  EXPECT_EQ(starter.LastTimeActive(), read) << "made once, then kept";
  EXPECT_EQ(starter.LastTimeShowHome(), Now().AddDays(-1));
}

TEST_F(SalePackDataModelTest, RemainingTimeByLifeTimeAndSchedule) {
  // The time left is the life minus the seconds since the stored activation date, and it may go
  // below zero: 6 hours never activated gives 21600 - 86400 = -64800. StartActive() replaces the
  // date that the earlier read stored, so two hours later 21600 - 7200 = 14400 are left.
  struct Case {
    TypePackIAP pack;
    int64_t life;
  };
  // Week x 4000 passes 32 bits; a month is no unit of the life time.
  for (const Case& c : {Case{TypePackIAP::StarterPack, 3 * 86400}, Case{TypePackIAP::BigRemoveAdsPack, 6 * 3600},
                        Case{TypePackIAP::SaleWeekend_1_Pack, int64_t{4000} * 604800},
                        Case{TypePackIAP::SaleWeekend_2_Pack, 0}}) {
    SCOPED_TRACE(TypePackIAPName(c.pack));
    const SalePackDataModel& pack = Sale(c.pack);
    EXPECT_EQ(pack.CalculateTimeLife(), c.life);
    EXPECT_EQ(pack.GetRemainTime(), c.life - 86400) << "never activated: counted from a day ago";
    pack.StartActive();
    PassHours(2);
    EXPECT_EQ(pack.GetRemainTime(), c.life - 7200);
    SetNow(Local(2024, 6, 5, 10));
  }
  // Ends at midnight, whatever its state.
  SetNow(Local(2024, 6, 5, 21, 30));
  // From 21:30 to midnight is 9000 seconds. The answer comes from the clock alone, so asking for
  // it must not create an activation date, as the next check confirms.
  EXPECT_EQ(Sale(TypePackIAP::ThreeSkinBirdPack).GetRemainTime(), 2 * 3600 + 30 * 60);
  EXPECT_FALSE(store().HasKey("LAST_TIME_PACK_ACTIVE_ThreeSkinBirdPack"));
}

// Once the pack is activated, another StartActive() leaves the date alone; otherwise each scene
// start would refill the countdown. Here 259200 - 108000 = 151200 seconds remain after 30 hours,
// not the full three days.
TEST_F(SalePackDataModelTest, StartActiveKeepsTheFirstStart) {
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  starter.StartActive();
  const DateTime started = Now();
  EXPECT_TRUE(starter.IsActivated());
  EXPECT_EQ(starter.LastTimeActive(), started);
  EXPECT_EQ(starter.LastTimeShowHome(), started);
  PassHours(30);
  starter.StartActive();
  EXPECT_EQ(starter.LastTimeActive(), started);
  EXPECT_EQ(starter.GetRemainTime(), 3 * 86400 - 30 * 3600);
}

// CheckShowHome() is a question that changes state: a yes stores the present time, while a no
// leaves the date as it was. That is why 23 hours and then 1 more add up to the 24 of the table.
// The limit itself counts as over, and a missing date, read as a day ago, meets it at once. Call
// it only when the popup will really open on a yes.
TEST_F(SalePackDataModelTest, ThePopupShowsAgainAfterItsDelay) {
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  EXPECT_TRUE(starter.CheckShowHome()) << "the first ask sees a day gone";
  EXPECT_FALSE(starter.CheckShowHome()) << "a yes restarts the delay";
  PassHours(23);
  EXPECT_FALSE(starter.CheckShowHome());
  PassHours(1);
  EXPECT_TRUE(starter.CheckShowHome());
  PassHours(2);
  starter.SetTimeShowHomeNow();
  PassHours(23);
  EXPECT_FALSE(starter.CheckShowHome()) << "opening the box restarted it";
  SetRemote("time_delay_show_popup_sale_pack_StarterPack", "4");
  PassHours(4);
  EXPECT_TRUE(starter.CheckShowHome());
}

// The remote value is in hours and takes the place of the table's 24. It is held between 0 and
// 8760 hours, which is 31536000 seconds, whereas 600000 x 3600 = 2160000000 is beyond the 32-bit
// limit of 2147483647.
TEST_F(SalePackDataModelTest, RemoteDelaysAreKeptWithinAYear) {
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  struct Case {
    const char* hours;
    int64_t seconds;
  };
  // 600000 hours would pass 32 bits in seconds.
  for (const Case& c : {Case{"600000", int64_t{8760} * 3600}, Case{"2147483647", int64_t{8760} * 3600},
                        Case{"-5", 0}, Case{"12", 12 * 3600}}) {
    SetRemote("time_delay_show_popup_sale_pack_StarterPack", c.hours);
    EXPECT_EQ(starter.DelayShowSeconds(), c.seconds) << c.hours;
  }
  SetRemote("time_delay_show_popup_sale_pack_StarterPack", "600000");
  starter.SetTimeShowHomeNow();
  PassHours(8759);
  EXPECT_FALSE(starter.CheckShowHome());
  PassHours(1);
  EXPECT_TRUE(starter.CheckShowHome()) << "a huge delay is a year, never a wrapped negative one";
}

// With buyMany each purchase adds to the count, and the purchased flag is set only when the count
// reaches buyTimes, here at the third. A pack bought once sets the flag directly and leaves its
// count at 0, so the count cannot tell whether such a pack was bought.
TEST_F(SalePackDataModelTest, APackBoughtSeveralTimesCountsToItsBuyTimes) {
  const SalePackDataModel& many = Sale(TypePackIAP::HalloweenSalePack_2);
  for (int bought = 1; bought <= 3; ++bought) {
    many.CheckPurchased();
    EXPECT_EQ(many.NumOfPurchased(), bought);
    EXPECT_EQ(many.RemainPurchase(), 3 - bought);
    EXPECT_EQ(many.IsPurchased(), bought == 3) << bought;
  }
  const SalePackDataModel& once = Sale(TypePackIAP::StarterPack);
  once.CheckPurchased();
  EXPECT_TRUE(once.IsPurchased());
  EXPECT_EQ(once.NumOfPurchased(), 0);
}

// CheckEndSale() takes the caller's remaining time instead of working it out, so a button can pass
// its own countdown. Zero or less clears the activation, except for a Config pack, whose sale is
// not ended by a countdown. For the starter pack it also marks the offer completed in the profile,
// but only if the pack was activated.
TEST_F(SalePackDataModelTest, ACountdownAtZeroEndsTheOffer) {
  struct Case {
    TypePackIAP pack;
    bool activated;
    int64_t remain;
    bool endsIt;
  };
  for (const Case& c : {Case{TypePackIAP::BigRemoveAdsPack, true, 0, true},
                        Case{TypePackIAP::BigRemoveAdsPack, true, -40, true},
                        Case{TypePackIAP::BigRemoveAdsPack, true, 1, false},
                        Case{TypePackIAP::HalloweenSalePack_2, true, 0, false}}) {
    const SalePackDataModel& pack = Sale(c.pack);
    pack.SetIsActivated(c.activated);
    pack.CheckEndSale(c.remain);
    EXPECT_EQ(pack.IsActivated(), c.activated && !c.endsIt) << TypePackIAPName(c.pack) << " at " << c.remain;
  }
  EXPECT_FALSE(profile().StarterPackIsCompleted());
  const SalePackDataModel& starter = Sale(TypePackIAP::StarterPack);
  starter.CheckEndSale(0);
  EXPECT_FALSE(profile().StarterPackIsCompleted()) << "a starter offer never activated does not end";
  starter.StartActive();
  starter.CheckEndSale(0);
  EXPECT_FALSE(starter.IsActivated());
  EXPECT_TRUE(profile().StarterPackIsCompleted());
}

// The reset clears two flags and both ad counters, and leaves the purchase counts and dates alone.
// The old date does no harm, because clearing the activation lets the next StartActive() write a
// new one. The starter pack is spared by its own type, not by its sale type: BigRemoveAdsPack is
// also a Starter sale and is reset.
TEST_F(SalePackDataModelTest, TheNewDayResetSparesTheStarterAndSeasonalPacks) {
  for (const SalePackDataModel& pack : SalePackDatabase::Of(app.engine()).packs) {
    pack.StartActive();
    pack.SetIsPurchased(true);
    pack.SetNumOfPurchased(2);
  }
  profile().SetNumberOfAdsInDay(7);
  shell::UseProfile::NumberOfAdsInPlay() = 4;
  const DateTime started = Now();
  PassHours(3);
  SalePackDatabase::Of(app.engine()).ResetAllPack();
  for (const SalePackDataModel& pack : SalePackDatabase::Of(app.engine()).packs) {
    SCOPED_TRACE(pack.Name());
    const bool spared = pack.typePackIAP == TypePackIAP::StarterPack || pack.typeSale == TypeSale::Config;
    EXPECT_EQ(pack.IsActivated(), spared);
    EXPECT_EQ(pack.IsPurchased(), spared);
    EXPECT_EQ(pack.NumOfPurchased(), 2);
    EXPECT_EQ(pack.LastTimeActive(), started);
  }
  EXPECT_EQ(profile().NumberOfAdsInDay(), 0);
  EXPECT_EQ(shell::UseProfile::NumberOfAdsInPlay(), 0);
}

// Four of the seven rows are dropped with one error line each: the unknown pack, the unknown sale
// type, buyMany with no buyTimes, and the negative life. A repeated pack breaks no rule, so both
// StarterPack rows stay among the three kept, and the lookup returns the later one.
TEST(SalePackDatabaseParse, RowsThatBreakARuleAreLeftOut) {
  test_support::LogCapture log{engine::Log::Level::kError};
  std::optional<SalePackDatabase> table = SalePackDatabase::Parse(R"({"packs": [
    {"typePackIAP": "StarterPack", "typeSale": "Starter"},
    {"typePackIAP": "NoSuchPack", "typeSale": "Starter"},
    {"typePackIAP": "ThreeSkinBirdPack", "typeSale": "Sometimes"},
    {"typePackIAP": "HalloweenSalePack_2", "typeSale": "Config", "buyMany": true, "buyTimes": 0},
    {"typePackIAP": "SaleWeekend_1_Pack", "typeSale": "Weekend", "timeLife": -3},
    {"typePackIAP": "StarterPack", "typeSale": "Starter", "timeLife": 9},
    {"typePackIAP": "HalloweenSalePack_1", "typeSale": "Config", "typeConfigSale": "Halloween"}
  ]})");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->packs.size(), 3u);
  EXPECT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(table->GetPack(TypePackIAP::StarterPack)->timeLife, 9) << "the last row of a pack";
  // This lookup finds packs of the Config type alone, so a pack that is in the table can still
  // give null here.
  EXPECT_EQ(table->GetConfigPack(TypePackIAP::StarterPack), nullptr);
  EXPECT_NE(table->GetConfigPack(TypePackIAP::HalloweenSalePack_1), nullptr);
  // A root that is not an object gives no table at all, unlike a bad row, which costs only itself.
  EXPECT_FALSE(SalePackDatabase::Parse("[1, 2]"));
}

}  // namespace
}  // namespace economy
