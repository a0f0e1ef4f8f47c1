// The reward table as the shell's popups meet it: one claim per reward popup,
// whatever closes it, and currency claims that clamp at 0.

#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "economy/rewards/gift_database.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "shell/core/event_dispatcher.h"
#include "shell/popups/gift_catalog.h"
#include "shell/popups/popup_reward_base.h"
#include "shell/popups/shell_templates.h"
#include "shell/profile/use_profile.h"

namespace economy {
namespace {

// Boots a headless app for each test on a scene with only a camera and a canvas, then drives
// GiftDatabase::Claim directly or through a reward popup and reads the outcome back from the
// player profile. Popup templates and the scene have to be registered before Boot, which looks the
// scene up by name. The skin tests further down build on this fixture and reset the skin part of
// the profile before they claim.
class GiftDatabaseTest : public ::testing::Test {
 protected:
  // Static because it runs in the constructor's initializer list, before the fixture is fully
  // built.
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
  // The echo switch is static on Log rather than part of this app, so it has to be turned back on
  // for whatever test runs next in the same process.
  ~GiftDatabaseTest() override { engine::Log::SetEcho(true); }

  GiftDatabase& db() { return GiftDatabase::Of(app.engine()); }
  // Hands out a fresh handle on each call; a value set through one handle is read back through the
  // next, so tests need not keep one.
  shell::UseProfile profile() { return shell::UseProfile::Current(); }

  engine::HeadlessApp app;
};

TEST_F(GiftDatabaseTest, TheTableIsTheShellsCatalogueOfRewardLooks) {
  GiftDatabase& table = db();
  EXPECT_EQ(&GiftDatabase::Of(app.engine()), &table) << "one table per engine";
  // The shell knows the table only as a GiftCatalog. Comparing the two pointers shows that the
  // lookup through the interface reaches this very object and not a second table.
  shell::GiftCatalog* catalog = shell::GiftCatalog::Of(app.engine());
  ASSERT_EQ(catalog, &table);
  EXPECT_EQ(catalog->IconOf(GiftType::Coin), "icon_coin");
  EXPECT_EQ(table.GetIconItem(GiftType::Gem), "icon_gem");
  // Kind 4 has no row. The icon lookup answers with an empty optional and the row lookup with
  // null, so callers must check before they use either.
  EXPECT_FALSE(catalog->IconOf(static_cast<GiftType>(4)).has_value());
  EXPECT_EQ(table.GetGift(static_cast<GiftType>(4)), nullptr);
  EXPECT_TRUE(catalog->IsCharacterKind(GiftType::RandomSkin));
  EXPECT_FALSE(GiftDatabase::IsCharacter(GiftType::Coin));
}

TEST_F(GiftDatabaseTest, CurrencyClaimsAddAndClampAtZero) {
  std::vector<int> before;
  // The payload is expected to hold an int; any_cast throws on another type, which would fail the
  // test.
  engine::Subscription heard = shell::EventDispatcher::Instance().RegisterListener(
      shell::EventID::CHANGE_COIN, [&](const shell::EventPayload& p) { before.push_back(std::any_cast<int>(p)); });
  profile().SetCoin(30);
  // Setting the starting balance may raise the event as well, so what was heard up to here is
  // dropped and only the claim's own event is counted.
  before.clear();
  db().Claim(GiftType::Coin, -50);
  EXPECT_EQ(profile().Coin(), 0);
  // One event, carrying the balance before the change: 30 - 50 would be -20, the profile stops at
  // 0, and listeners hear 30.
  EXPECT_EQ(before, (std::vector<int>{30}));

  // Gems are measured against whatever the profile starts with, so the test does not depend on the
  // opening balance.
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
    // Both cases run on the same profile, so the second starts with the first one's 100 coins and
    // the baseline must be read again.
    const int coins = profile().Coin();
    shell::GiftRewardShow line;
    line.type = GiftType::Coin;
    line.amountSingle = 100;
    shell::PopupRewardBase* popup = shell::PopupRewardBase::Setup();
    ASSERT_NE(popup, nullptr);
    // The shown line and the grant are separate: the popup displays 100 from the line, while the
    // coins come from this callback. If the popup also paid out the line itself, the total below
    // would be 200.
    popup->Show({line}, [this] { db().Claim(GiftType::Coin, 100); });
    app.Step(31);
    if (c.byButton) {
      ASSERT_TRUE(app.Tap("PopupRewardBase/Panel/Buttons/ClaimButton"));
      // Clicks the button object directly after the tap has already claimed, so a repeated press
      // is tried even if a tap could no longer reach the button.
      popup->claimBtn->Click();
    } else {
      app.PressBack();
    }
    app.PressBack();  // nothing left to close
    // Exactly one grant: 0 more would mean that closing lost the reward, 200 more that two ways of
    // closing both paid.
    EXPECT_EQ(profile().Coin(), coins + 100);
  }
}

// ---- skins ----

// Kinds that are no skins, though their names say branch or theme: the
// add-branch booster and the random picks that packs resolve.
constexpr GiftType kAddBranch = static_cast<GiftType>(47);
constexpr GiftType kRandomBranch = static_cast<GiftType>(54);
constexpr GiftType kRandomTheme = static_cast<GiftType>(55);

// Adds a reset of the skin fields, a snapshot of them and short access to the three skin
// catalogues.
class SkinClaimTest : public GiftDatabaseTest {
 protected:
  // A player who has never been granted a skin.
  void ForgetSkins() {
    shell::UseProfile p = profile();
    p.SetOwnedBirdSkin("");
    p.SetCurrentBirdSkin("");
    p.SetOwnedBranchSkin("");
    p.SetOwnedThemeSkin("");
    p.SetCurrentBranchSkin(0);
    p.SetCurrentTheme(0);
  }
  // Every skin list and current id as the profile stores them.
  std::vector<std::string> Stored() {
    // The two numeric ids are turned into text so that one vector comparison covers all six fields
    // and a failure prints them together.
    const shell::UseProfile p = profile();
    return {p.OwnedBirdSkin(),   p.CurrentBirdSkin(), p.OwnedBranchSkin(), std::to_string(p.CurrentBranchSkin()),
            p.OwnedThemeSkin(), std::to_string(p.CurrentTheme())};
  }
  const BirdSkinDatabase& birds() { return BirdSkinDatabase::Of(app.engine()); }
  const BranchSkinDatabase& branches() { return BranchSkinDatabase::Of(app.engine()); }
  const ThemeSkinDatabase& themes() { return ThemeSkinDatabase::Of(app.engine()); }
};

// Each catalogue row's reward kind owns that row's skin and nothing else:
// the claim's own table of kinds agrees with the designers' rows.
TEST_F(SkinClaimTest, EachCatalogueRowsKindOwnsExactlyThatSkin) {
  // An empty catalogue would make the loops below pass without checking a row.
  ASSERT_FALSE(birds().listBirdSkinData.empty());
  ASSERT_FALSE(branches().listBranchSkinData.empty());
  ASSERT_FALSE(themes().listThemeSkinData.empty());
  for (const BirdSkinData& row : birds().listBirdSkinData) {
    SCOPED_TRACE(GiftTypeName(row.birdType));
    // Reset for each row; otherwise the owned list would hold the earlier rows' skins too and
    // could not equal a single entry.
    ForgetSkins();
    db().Claim(row.birdType, 1);
    EXPECT_EQ(BirdSkinDatabase::OwnedList(profile()), std::vector<BirdSkin>{row.birdSkin});
    EXPECT_TRUE(birds().OwnedBirdSkin(row.birdSkin));
  }
  for (const BranchSkinData& row : branches().listBranchSkinData) {
    SCOPED_TRACE(GiftTypeName(row.branchType));
    ForgetSkins();
    // Starts from an id other than the row's, so the check that the skin is worn cannot pass by
    // itself: row 0 starts at 1, any other row at 0.
    profile().SetCurrentBranchSkin(row.id == 0 ? 1 : 0);
    db().Claim(row.branchType, 1);
    EXPECT_EQ(BranchSkinDatabase::OwnedList(profile()), std::vector<int>{row.id});
    EXPECT_EQ(profile().CurrentBranchSkin(), row.id) << "a new branch skin is put on";
    // Branches and themes share id numbers, 2 for both Moonlight skins for example, so a claim
    // filed in the wrong list would look plausible without this check.
    EXPECT_TRUE(ThemeSkinDatabase::OwnedList(profile()).empty());
  }
  for (const ThemeSkinData& row : themes().listThemeSkinData) {
    SCOPED_TRACE(GiftTypeName(row.themeType));
    ForgetSkins();
    profile().SetCurrentTheme(row.id == 0 ? 1 : 0);
    db().Claim(row.themeType, 1);
    EXPECT_EQ(ThemeSkinDatabase::OwnedList(profile()), std::vector<int>{row.id});
    EXPECT_EQ(profile().CurrentTheme(), row.id);
    EXPECT_TRUE(BranchSkinDatabase::OwnedList(profile()).empty());
  }
}

// What each of the three lookups should answer for one kind; an empty optional means the kind has
// no skin in that catalogue.
struct SkinKindCase {
  GiftType kind;
  std::optional<BirdSkin> bird;
  std::optional<int> branch, theme;
};

TEST_F(SkinClaimTest, KindsNameTheirSkin) {
  const SkinKindCase cases[] = {
      {GiftType::BirdSkin_3_0, BirdSkin(3, 0), {}, {}},
      {GiftType::BirdSkin_10_1, BirdSkin(10, 1), {}, {}},
      {GiftType::BirdSkinMario, BirdSkin(3, 3), {}, {}},
      {GiftType::BirdSkinChristmasReindeer, BirdSkin(1, 7), {}, {}},
      {GiftType::MoonlightBranch, {}, 2, {}},
      {GiftType::EventConnectBirdBranch, {}, 17, {}},
      {GiftType::EventTripleBirdBranch, {}, 22, {}},
      {GiftType::BranchhRome, {}, 35, {}},
      {GiftType::BranchChristmasSanta, {}, 44, {}},
      {GiftType::MoonlightTheme, {}, {}, 2},
      {GiftType::EventTripleBirdTheme, {}, {}, 22},
      {GiftType::ThemeChristmasReindeer, {}, {}, 46},
      {GiftType::Coin, {}, {}, {}},
      {kRandomBranch, {}, {}, {}},
      {static_cast<GiftType>(4), {}, {}, {}},
  };
  for (const SkinKindCase& c : cases) {
    SCOPED_TRACE(GiftTypeName(c.kind));
    // Every kind is put to all three lookups, so one that answered in two catalogues would fail.
    // MoonlightBranch must give branch 2 and nothing for bird and theme.
    EXPECT_EQ(GiftDatabase::BirdSkinOf(c.kind), c.bird);
    EXPECT_EQ(GiftDatabase::BranchIdOf(c.kind), c.branch);
    EXPECT_EQ(GiftDatabase::ThemeIdOf(c.kind), c.theme);
  }
}

TEST_F(SkinClaimTest, ADefaultSkinOnAFreshProfileIsOwnedAndWorn) {
  ForgetSkins();
  // Left over from an earlier install; it is not this player's yet.
  profile().SetCurrentBirdSkin(R"([{"idBird":5,"idSkin":1}])");
  db().Claim(GiftType::BirdSkin_3_0, 1);
  // The stored text is compared character by character, so field order and spacing count. The
  // left-over entry for bird 5 must not survive in the worn list.
  EXPECT_EQ(profile().OwnedBirdSkin(), R"([{"idBird":3,"idSkin":0}])");
  EXPECT_EQ(profile().CurrentBirdSkin(), R"([{"idBird":3,"idSkin":0}])");
}

TEST_F(SkinClaimTest, ANewLookIsWornInPlaceOfThatBirdsSkin) {
  ForgetSkins();
  for (GiftType kind : {GiftType::BirdSkin_3_0, GiftType::BirdSkin_4_0}) db().Claim(kind, 1);
  db().Claim(GiftType::BirdSkinMario, 1);
  // Mario is skin 3 of bird 3, so it takes {3,0} off and goes to the end of the worn list, leaving
  // {4,0} in front. The owned list only grows.
  EXPECT_EQ(BirdSkinDatabase::CurrentList(profile()), (std::vector<BirdSkin>{{4, 0}, {3, 3}}));
  EXPECT_EQ(BirdSkinDatabase::OwnedList(profile()), (std::vector<BirdSkin>{{3, 0}, {4, 0}, {3, 3}}));
  // A bird that wears nothing yet gets the look owned, not worn.
  db().Claim(GiftType::BirdSkinIronMan, 1);
  // Iron Man is skin 2 of bird 1, which has no entry here. A bird's default skin is worn at once
  // even then, as {3,0} was above, but a special look is not.
  EXPECT_EQ(BirdSkinDatabase::CurrentList(profile()), (std::vector<BirdSkin>{{4, 0}, {3, 3}}));
  EXPECT_TRUE(birds().OwnedBirdSkin(BirdSkin(1, 2)));
}

// Claiming what is owned already (a free pack at every level start, a
// second reward of the same skin) neither duplicates nor changes the choice.
TEST_F(SkinClaimTest, ClaimingAnOwnedSkinChangesNothing) {
  ForgetSkins();
  // The defaults come before Mario because a look is put on only in place of a skin the bird
  // already wears.
  for (GiftType kind : {GiftType::BirdSkin_3_0, GiftType::BirdSkin_4_0, GiftType::BirdSkinMario,
                        GiftType::DefaultBranch, GiftType::MoonlightBranch, GiftType::DefaultTheme,
                        GiftType::EventTripleBirdTheme}) {
    db().Claim(kind, 1);
  }
  // The player has put the default branch and theme back on.
  profile().SetCurrentBranchSkin(0);
  profile().SetCurrentTheme(0);
  // Taken after the defaults are back on, so a repeated claim that put the Moonlight branch or the
  // event theme on again would show as a difference.
  const std::vector<std::string> before = Stored();
  for (GiftType kind : {GiftType::BirdSkin_3_0, GiftType::BirdSkinMario, GiftType::MoonlightBranch,
                        GiftType::EventTripleBirdTheme}) {
    SCOPED_TRACE(GiftTypeName(kind));
    db().Claim(kind, 1, Reason::none, true);
    // An amount of 3 must not store three copies either.
    db().Claim(kind, 3);
    EXPECT_EQ(Stored(), before);
  }
}

TEST_F(SkinClaimTest, OnlySkinClaimsTellTheLiveListsToFollow) {
  ForgetSkins();
  std::vector<GiftType> told;
  engine::Subscription watch = db().skinsChanged.Subscribe([&](const GiftType& kind) { told.push_back(kind); });
  for (GiftType kind : {GiftType::Coin, GiftType::BirdSkin_2_0, kAddBranch, GiftType::ParkBranch, kRandomTheme,
                        GiftType::ThemeDracula}) {
    db().Claim(kind, 1);
  }
  // The whole list is compared, so each skin claim must notify once and in claim order, while
  // coins, the booster and the random theme pick stay silent.
  EXPECT_EQ(told, (std::vector<GiftType>{GiftType::BirdSkin_2_0, GiftType::ParkBranch, GiftType::ThemeDracula}));
}

}  // namespace
}  // namespace economy
