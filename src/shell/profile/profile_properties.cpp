/*
 * Gathers the profile's properties into one constant table per value kind and hands each table out
 * as a read-only span. Code that has to walk the whole profile can loop over the spans instead of
 * naming properties one by one. An entry ties a property to its key row, which supplies the stored
 * key, the value read while it is missing, and the write mode. The kind decides how a value is
 * read, so a property belongs in the table that matches its row's type.
 */
#include "shell/profile/profile_properties.h"

namespace shell {
namespace {

// Some entries look like flags, such as CloudPullPending, but are whole numbers: a stored 2 reads
// as 2 here, where a bool row would read it as false. The array takes its length from the list, so
// a new entry needs no count changed.
const IntProperty kInts[] = {
    SHELL_PROFILE_PROPERTY(CurrentLevel),
    SHELL_PROFILE_PROPERTY(CurrentLevelPlay),
    SHELL_PROFILE_PROPERTY(RememberLevelCurrentLevelMax),
    SHELL_PROFILE_PROPERTY(RememberLevelCurrentPlayLevelMax),
    SHELL_PROFILE_PROPERTY(ClaimRewardLevel),
    SHELL_PROFILE_PROPERTY(IQScore),
    SHELL_PROFILE_PROPERTY(CurrentBranchSkin),
    SHELL_PROFILE_PROPERTY(CurrentTheme),
    SHELL_PROFILE_PROPERTY(CurrentRandomBranch),
    SHELL_PROFILE_PROPERTY(CurrentRandomTheme),
    SHELL_PROFILE_PROPERTY(NumShowedAccumulationRewardRandom),
    SHELL_PROFILE_PROPERTY(NumberOfAdsInDay),
    SHELL_PROFILE_PROPERTY(NumberOfDisplayedInterstitialD0_D1),
    SHELL_PROFILE_PROPERTY(NumberOfDisplayedInterstitialD1),
    SHELL_PROFILE_PROPERTY(PreviousRevenueD0_D1),
    SHELL_PROFILE_PROPERTY(PreviousRevenueD1),
    SHELL_PROFILE_PROPERTY(RetentionD),
    SHELL_PROFILE_PROPERTY(DaysPlayed),
    SHELL_PROFILE_PROPERTY(Coin),
    SHELL_PROFILE_PROPERTY(Gem),
    SHELL_PROFILE_PROPERTY(AvatarIDLocal),
    SHELL_PROFILE_PROPERTY(CloudPullPending),
    SHELL_PROFILE_PROPERTY(ScorePvP),
    SHELL_PROFILE_PROPERTY(LastSeasonScorePvP),
    SHELL_PROFILE_PROPERTY(AdsAndIapTickit),
    SHELL_PROFILE_PROPERTY(FreeTickitPVP1),
    SHELL_PROFILE_PROPERTY(BirdHappyScore),
    SHELL_PROFILE_PROPERTY(AdsAndIapTickitPlayWithBirdHomdeDecor),
    SHELL_PROFILE_PROPERTY(TickitPlayWithBirdHomeDecorFree),
    SHELL_PROFILE_PROPERTY(CountWatchVidepTickitPlayWithBirdHomeDeCor),
    SHELL_PROFILE_PROPERTY(BonusRewardLevelToday),
    SHELL_PROFILE_PROPERTY(BonusRewardNoMoneyToday),
};

// While its key is missing, a stock reads the remote value anew each time, so two walks over this
// table can differ without any write between them.
const StockProperty kStocks[] = {
    SHELL_PROFILE_PROPERTY(CurrentNumReturn),
    SHELL_PROFILE_PROPERTY(CurrentNumAddBranch),
    SHELL_PROFILE_PROPERTY_AS(CurrentNumAddStand, CurrentNumAddBranch),
    SHELL_PROFILE_PROPERTY(CurrentNumRemoveBomb),
    SHELL_PROFILE_PROPERTY(CurrentNumRemoveCage),
    SHELL_PROFILE_PROPERTY(CurrentNumRemoveEgg),
    SHELL_PROFILE_PROPERTY(CurrentNumRemoveSleep),
    SHELL_PROFILE_PROPERTY(CurrentNumRemoveJail),
};

// Stored as ints of which only 1 is true, so a stored 2 reads as false.
const BoolProperty kBools[] = {
    SHELL_PROFILE_PROPERTY(IsFirstTimeLastLevel),
    SHELL_PROFILE_PROPERTY(MaxRewardClaimed),
    SHELL_PROFILE_PROPERTY(OnSound),
    SHELL_PROFILE_PROPERTY(OnMusic),
    SHELL_PROFILE_PROPERTY(OnVibration),
    SHELL_PROFILE_PROPERTY(IsRemoveAds),
    SHELL_PROFILE_PROPERTY(CanShowRate),
    SHELL_PROFILE_PROPERTY(IsFirstTimeInstall),
    SHELL_PROFILE_PROPERTY(IsTutedReturn),
    SHELL_PROFILE_PROPERTY(IsTutedBuyStand),
    SHELL_PROFILE_PROPERTY(StarterPackIsCompleted),
    SHELL_PROFILE_PROPERTY(HasPackInWeekToday),
    SHELL_PROFILE_PROPERTY(HasPackWeekendToday),
    SHELL_PROFILE_PROPERTY(LoggedRevenueCents),
    SHELL_PROFILE_PROPERTY(IsTrackedPremission),
    SHELL_PROFILE_PROPERTY(IsAcceptTracker),
    SHELL_PROFILE_PROPERTY(IsLoggedIn),
    SHELL_PROFILE_PROPERTY(SyncFirstTime),
    SHELL_PROFILE_PROPERTY(DecorationInited),
    SHELL_PROFILE_PROPERTY(FirstTimeOpenHomeDecor),
};

// Only the revenue amounts are floats; the PreviousRevenue properties with similar names are ints
// and sit in kInts.
const FloatProperty kFloats[] = {
    SHELL_PROFILE_PROPERTY(RevenueD0_D1),
    SHELL_PROFILE_PROPERTY(RevenueD1),
};

// Rows of this kind keep their fallback as a string_view, so the text it points to must outlive
// the row; a literal does.
const TextProperty kTexts[] = {
    SHELL_PROFILE_PROPERTY(CurrentBirdSkin),
    SHELL_PROFILE_PROPERTY(OwnedBirdSkin),
    SHELL_PROFILE_PROPERTY(OwnedBranchSkin),
    SHELL_PROFILE_PROPERTY(OwnedThemeSkin),
    SHELL_PROFILE_PROPERTY(RandomBirdSkinInShop),
    SHELL_PROFILE_PROPERTY(RandomBranchInShop),
    SHELL_PROFILE_PROPERTY(RandomThemeInShop),
    SHELL_PROFILE_PROPERTY(RandomBirdSkinSaleWeekend1),
    SHELL_PROFILE_PROPERTY(RandomBranchSaleWeekend2),
    SHELL_PROFILE_PROPERTY(RandomThemeSaleWeekend2),
    SHELL_PROFILE_PROPERTY(CurrentRandomBird),
    SHELL_PROFILE_PROPERTY(CurrentRandomSetSkin),
    SHELL_PROFILE_PROPERTY(CurrentPackInWeek),
    SHELL_PROFILE_PROPERTY(CurrentPackWeekend),
    SHELL_PROFILE_PROPERTY(NamePlayer),
    SHELL_PROFILE_PROPERTY(AvatarLink),
    SHELL_PROFILE_PROPERTY(FlagLink),
    SHELL_PROFILE_PROPERTY(PlayFabId),
    SHELL_PROFILE_PROPERTY(LinkedId),
    SHELL_PROFILE_PROPERTY(JsonDataPlay),
    SHELL_PROFILE_PROPERTY(OwnedDecorItem),
    SHELL_PROFILE_PROPERTY(UsedDecorItem),
    SHELL_PROFILE_PROPERTY(DecorUserData),
    SHELL_PROFILE_PROPERTY(BirdOfPlayer),
    SHELL_PROFILE_PROPERTY(PieceData),
    SHELL_PROFILE_PROPERTY(NotificationData),
    SHELL_PROFILE_PROPERTY(DailyQuest),
    SHELL_PROFILE_PROPERTY(AchievementTracker),
    SHELL_PROFILE_PROPERTY(AchievementProgress),
};

// Reading one of these can write: a missing key, or one whose text is no tick date, is filled from
// the clock and flushed. A walk that reads every entry therefore leaves dates in the store.
const TickProperty kTicks[] = {
    SHELL_PROFILE_PROPERTY(LastTimeResetSalePackShop),
    SHELL_PROFILE_PROPERTY(FirstTimeOpenGame),
    SHELL_PROFILE_PROPERTY(LastTimeOpenGame),
    SHELL_PROFILE_PROPERTY(LastTimeOnline),
    SHELL_PROFILE_PROPERTY(LastTimeOnlineHomedecor),
};

// Dates kept as MM/dd/yyyy HH:mm:ss text, so they come back in whole seconds and without a time
// zone. Unlike the tick dates, reading a missing one stores nothing.
const InvariantProperty kInvariants[] = {
    SHELL_PROFILE_PROPERTY(LastTimePlayFab),
    SHELL_PROFILE_PROPERTY(LastTimeResetBirdCare),
    SHELL_PROFILE_PROPERTY(LastTimePopupNotification),
    SHELL_PROFILE_PROPERTY(LastTimeBonusRewardLevel),
    SHELL_PROFILE_PROPERTY(LastTimeBonusRewardNoMoney),
};

}  // namespace

// The arrays have static storage, so a caller may keep the span for as long as the program runs.
// Entries come in the order listed above.
std::span<const IntProperty> ProfileProperties::Ints() { return kInts; }
std::span<const StockProperty> ProfileProperties::Stocks() { return kStocks; }
std::span<const BoolProperty> ProfileProperties::Bools() { return kBools; }
std::span<const FloatProperty> ProfileProperties::Floats() { return kFloats; }
std::span<const TextProperty> ProfileProperties::Texts() { return kTexts; }
std::span<const TickProperty> ProfileProperties::Ticks() { return kTicks; }
// A further kind of property would need its own table and accessor here: code that walks the
// existing spans would not meet it.
std::span<const InvariantProperty> ProfileProperties::Invariants() { return kInvariants; }

}  // namespace shell
