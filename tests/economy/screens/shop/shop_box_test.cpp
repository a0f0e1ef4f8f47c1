// The skins shop as a player meets it in the game: the gameplay screen's shop
// button opens it on the first tab with something left to obtain; its lists
// show the skins for one ad (locked until their checkpoint) and the owned
// ones; a buy refreshes the shop in place and a skin worn shows on the board.
#include "economy/screens/shop/shop_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/packs/iap_pack.h"
#include "economy/offers/pack_controller.h"
#include "economy/packs/reward_iap_box.h"
#include "economy/rewards/gift_database.h"
#include "economy/store/iap_controller.h"
#include "economy/support/shop_run.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/ui/rect_transform.h"
#include "puzzle/play/bird_base.h"
#include "puzzle/play/branch_base.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/play/level.h"
#include "puzzle/play/level_loader.h"
#include "puzzle/support/gameplay_harness.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/play/standing_base.h"

namespace economy {
namespace {

using testing::ShopRun;

// Level 34: the checkpoints 15 and 30 are won, 50 is not.
constexpr int kLevel = 34;

// What a player who owns some or every skin has in the profile.
void OwnAllBirds(shell::UseProfile profile) {
  // Birds are stored as the pair of bird and look, so the list holds BirdSkin keys and not row
  // numbers. The setter replaces the stored list with the JSON text, so after this call the
  // profile owns exactly the rows of the catalogue.
  std::vector<BirdSkin> owned;
  for (const BirdSkinData& row : BirdSkinDatabase::Current().listBirdSkinData) owned.push_back(row.birdSkin);
  profile.SetOwnedBirdSkin(shell::WriteJsonList(owned));
}
// Branch skins are owned by the plain id of their row, so the profile gets a JSON list of integers
// here, unlike the key pairs that birds need.
void OwnAllBranches(shell::UseProfile profile) {
  std::vector<int> owned;
  for (const BranchSkinData& row : BranchSkinDatabase::Current().listBranchSkinData) owned.push_back(row.id);
  profile.SetOwnedBranchSkin(shell::WriteJsonList(owned));
}
// Themes follow the branch form, a JSON list of row ids. Keep the three helpers apart: a list in
// the bird form would not match what the theme setter is given here.
void OwnAllThemes(shell::UseProfile profile) {
  std::vector<int> owned;
  for (const ThemeSkinData& row : ThemeSkinDatabase::Current().listThemeSkinData) owned.push_back(row.id);
  profile.SetOwnedThemeSkin(shell::WriteJsonList(owned));
}

// One profile and the shop it should open. The three flags are input, while tab and ownedList are
// the expected result. The text in who also becomes the name of the test, so it has to differ
// between cases.
struct OpeningCase {
  const char* who;
  bool birds, branches, themes;  // owns every one of them
  ShopType tab;
  // Compared with currentTab: true stands for the owned list, false for the list of skins still to
  // obtain.
  bool ownedList;
};

// No state is shared here. Each case builds its own ShopRun inside the test body, so what one
// profile owns cannot leak into the next.
class ShopOpeningTest : public ::testing::TestWithParam<OpeningCase> {};

// The order matters: the run starts first, then its profile is filled, and only then is the shop
// opened, because the opening tab is worked out from what the profile owns at that moment.
TEST_P(ShopOpeningTest, OpensOnTheFirstTabWithSomethingLeftToObtain) {
  const OpeningCase c = GetParam();
  ShopRun run;
  // A fatal assertion inside a helper only leaves that helper. This wrapper makes the test stop as
  // well, so nothing below runs on a game that failed to start.
  ASSERT_NO_FATAL_FAILURE(run.Start(kLevel));
  shell::UseProfile profile = run.profile();
  // Set in every case, so that the cases differ only in the skins they own.
  profile.SetStarterPackIsCompleted(true);
  if (c.birds) OwnAllBirds(profile);
  if (c.branches) OwnAllBranches(profile);
  if (c.themes) OwnAllThemes(profile);
  ShopBox* shop = run.OpenShop();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(run.Top(), shop);
  EXPECT_EQ(shop->shopType, c.tab);
  EXPECT_EQ(shop->currentTab, c.ownedList);
  // The two containers exclude each other. Checking both catches a shop that switches one on
  // without switching the other off.
  EXPECT_EQ(run.Shown(shop->ownedContainer), c.ownedList);
  EXPECT_EQ(run.Shown(shop->shopContainer), !c.ownedList);
  // The owned list hides both more-coming texts and the daily sale.
  if (c.ownedList) {
    EXPECT_FALSE(run.Shown(shop->comingTxt));
    EXPECT_FALSE(run.Shown(shop->fullComingTxt));
    EXPECT_FALSE(run.Shown(shop->shopSaleItemController->salePacksParent));
  }
  // The selected tab's look and the owned list's label follow the tab.
  const engine::Ref<ui::Image>& icon = c.tab == ShopType::Bird     ? shop->birdIcon
                                       : c.tab == ShopType::Branch ? shop->branchIcon
                                                                   : shop->themeIcon;
  EXPECT_EQ(icon->sprite, "tab_on");
  // The label is looked up by tab even when the shop list is showing. For the player who owns
  // every bird the tab is Theme, so the expected key is s_mythemes although ownedList is false.
  const char* label = c.tab == ShopType::Bird ? "s_mybirds" : c.tab == ShopType::Branch ? "s_mybranches" : "s_mythemes";
  EXPECT_EQ(shop->ownedTxt->text, shell::Localize(label));
}

// The rows walk the search order one step at a time: birds first, then themes, then branches. With
// all three complete nothing is left to offer, so the shop falls back to the bird tab and shows
// the owned list instead.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ShopOpeningTest,
    ::testing::Values(OpeningCase{"owns nothing", false, false, false, ShopType::Bird, false},
                      OpeningCase{"owns every bird", true, false, false, ShopType::Theme, false},
                      OpeningCase{"owns every bird and theme", true, false, true, ShopType::Branch, false},
                      OpeningCase{"owns everything", true, true, true, ShopType::Bird, true}),
    [](const ::testing::TestParamInfo<OpeningCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name, so blanks are
      // replaced: "owns every bird" becomes "owns_every_bird". Other punctuation in who is not
      // converted.
      std::string name = info.param.who;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

// Holds one run of the game and a plain pointer to its shop. Opening is left to each test and not
// done in SetUp, because one test has to install its own level text before the game starts.
class ShopBoxTest : public ::testing::Test {
 protected:
  // Returns void because the fatal assertions inside require it. Callers wrap it in
  // ASSERT_NO_FATAL_FAILURE, otherwise they would go on with a null shop.
  void Open() {
    ASSERT_NO_FATAL_FAILURE(run.Start(kLevel));
    shop = run.OpenShop();
    ASSERT_NE(shop, nullptr);
  }
  // Dereferences the lookup directly, so the kind passed in must have a row in the catalogue.
  const BirdSkinData& Bird(GiftType kind) { return *BirdSkinDatabase::Of(run.engine()).GetBirdSkinData(kind); }
  // The skins colour 0 wears on the board.
  std::vector<std::string> SkinsOfFirstColour() {
    // Birds of other colours, and birds without a body or a skin, are skipped and not reported.
    // The result can therefore be empty, and a caller that loops over it must check for that
    // separately.
    std::vector<std::string> out;
    for (const puzzle::BirdBase* bird : run.engine().FindObjectsOfType<puzzle::BirdBase>()) {
      // The condition groups as (id is 0 and a body exists), so the skeleton is reached only
      // through a body that is there.
      const anim::Skin* skin = bird->id == 0 && bird->body ? bird->body->skeleton().skin() : nullptr;
      // A skin may be put together from several sources. The last one is taken as the look being
      // worn.
      if (skin && !skin->sources().empty()) out.push_back(skin->sources().back());
    }
    return out;
  }

  ShopRun run;
  ShopBox* shop = nullptr;
};

TEST_F(ShopBoxTest, TheShopListHoldsOnlySkinsForOneAdLockedUntilTheirCheckpointIsWon) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(shop->shopType, ShopType::Bird);
  std::vector<TypePackIAP> listed;
  // The loop checks each cell for itself and gathers the packs only to count them afterwards, so
  // an extra skin of another kind fails at its own cell and not just in the total.
  for (ShopItem* cell : run.Cells(*shop)) {
    listed.push_back(cell->typePack);
    ASSERT_NE(cell->birdData, nullptr);
    EXPECT_EQ(cell->birdData->typeBuy, TypeBuy::Video) << "no store or several-ad skin in the list";
    EXPECT_TRUE(run.Shown(cell->birdIcon));
    EXPECT_EQ(cell->birdIcon->sprite, cell->birdData->icon);
  }
  EXPECT_EQ(listed.size(), 8u);
  // The two cells lie on either side of the player's progress. At level 34 the first skin can be
  // had for an ad, while the second waits for checkpoint 50 and must show that number.
  ShopItem* won = run.CellOf(*shop, Bird(GiftType::BirdSkin_2_1).typePack);
  ShopItem* locked = run.CellOf(*shop, Bird(GiftType::BirdSkin_3_1).typePack);
  ASSERT_NE(won, nullptr);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(won->state, ShopItemState::Video);
  EXPECT_TRUE(run.Shown(won->videoBtn));
  EXPECT_FALSE(run.Shown(won->lockIcon));
  EXPECT_EQ(locked->state, ShopItemState::Lock);
  EXPECT_TRUE(run.Shown(locked->lockIcon));
  EXPECT_TRUE(run.Shown(locked->darkBG));
  EXPECT_EQ(locked->unlockTxt->text, shell::LocalizeFormat("s_unlock_at_level", 50));
  // A locked cell must offer no way to buy, so the ad button has to be gone and not merely covered
  // by the dark background.
  EXPECT_FALSE(run.Shown(locked->videoBtn));
  // Skins for one ad are left: no more-coming text.
  EXPECT_FALSE(run.Shown(shop->comingTxt));
  EXPECT_FALSE(run.Shown(shop->fullComingTxt));
  // Every cell of the list lies inside its scroll view, the first row too.
  ui::RectTransform& view = ui::RectOf(*shop->shopContent->parent());
  const auto viewCorners = view.GetWorldCorners();
  const auto firstCorners = ui::RectOf(run.Cells(*shop).front()->object()).GetWorldCorners();
  // Only the top edges are compared: the first cell may not reach above the view. The 0.01 leaves
  // room for rounding in the layout sums.
  EXPECT_LE(firstCorners[1].y, viewCorners[1].y + 0.01f) << "the first row starts inside the view";
}

TEST_F(ShopBoxTest, ABuyForOneAdOwnsTheSkinAndRebuildsTheListWhileItsCellIsListening) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const BirdSkinData& skin = Bird(GiftType::BirdSkin_2_1);
  ShopItem* cell = run.CellOf(*shop, skin.typePack);
  ASSERT_NE(cell, nullptr);
  // A tracked reference is kept beside the plain pointer. It turns false once the cell is
  // destroyed, which is how the test sees the rebuild. After the video the plain cell pointer must
  // not be used.
  const engine::Ref<ShopItem> bought = cell->RefAs<ShopItem>();
  // Counted while eight cells are on show, to be compared with the count after the rebuild.
  const size_t listeners = shell::EventDispatcher::Instance().ListenerCount(shell::EventID::BUY_PRODUCT_SUCCESS);
  // The tap only starts the ad. Ownership must not change until WatchVideo has played it to its
  // reward.
  ASSERT_TRUE(run.Tap(cell->videoBtn));
  EXPECT_FALSE(run.OwnsBird(GiftType::BirdSkin_2_1)) << "only once the video has rewarded";
  run.WatchVideo();
  EXPECT_TRUE(run.OwnsBird(GiftType::BirdSkin_2_1));
  // Its own purchase listener rebuilt the shop: the old cells are gone and
  // the new list leaves the skin out; nothing listens twice.
  EXPECT_FALSE(bought);
  EXPECT_EQ(run.CellOf(*shop, skin.typePack), nullptr);
  EXPECT_EQ(run.Cells(*shop).size(), 7u);
  // Eight cells became seven, so the count must fall by exactly one. Had the old cells stayed
  // subscribed beside the new ones, it would have gone up instead.
  EXPECT_EQ(shell::EventDispatcher::Instance().ListenerCount(shell::EventID::BUY_PRODUCT_SUCCESS), listeners - 1);
  EXPECT_EQ(shop->shopType, ShopType::Bird) << "the tab stays";
  // The pack reward popup shows what the video gave, over the shop.
  RewardIAPBox* reward = RewardIAPBox::instance();
  ASSERT_NE(reward, nullptr);
  EXPECT_EQ(run.Top(), reward);
  ASSERT_TRUE(run.Tap(reward->claimBtn));
  // Gives the claimed popup time to close, so that the shop is on top again before its tabs are
  // tapped.
  run.Wait(0.6);
  EXPECT_EQ(run.Top(), shop);
  // It is in the owned list now, and worn: a new look goes on at once.
  ASSERT_TRUE(run.Tap(shop->ownedTab));
  run.Wait(0.2);
  ShopItem* owned = run.CellOf(*shop, skin.typePack);
  ASSERT_NE(owned, nullptr);
  // No select button was tapped: buying alone moved the mark to the new skin.
  EXPECT_EQ(owned->state, ShopItemState::Used);
}

TEST_F(ShopBoxTest, WearingAnOwnedSkinSwapsTheMarksAndDressesTheBoard) {
  // A board with birds of the first colour.
  run.engine().resources().SetText(puzzle::LevelResourceName(true, kLevel),
                                   puzzle::WriteLevelConfig(puzzle::testing::MakeLevel({{{0, 0, 1}}, {{1, 1, 0}}, {{}}})));
  // The level text has to be in the resources before this call, because the run loads its level
  // while starting.
  ASSERT_NO_FATAL_FAILURE(run.Start(kLevel));
  // Claiming a skin also puts it on, so the default look is restored next. Without that step the
  // new skin would already be marked as used and there would be nothing to select.
  GiftDatabase::Of(run.engine()).Claim(GiftType::BirdSkin_1_1, 1);
  // Back in the default look, owning the new one.
  puzzle::GamePlayController::Instance()->skinController->ChangeBirdSkin({1, 0});
  shop = run.OpenShop();
  ASSERT_NE(shop, nullptr);
  ASSERT_TRUE(run.Tap(shop->ownedTab));
  run.Wait(0.2);
  ASSERT_TRUE(shop->currentTab);
  ShopItem* plain = run.CellOf(*shop, Bird(GiftType::BirdSkin_1_0).typePack);
  ShopItem* striped = run.CellOf(*shop, Bird(GiftType::BirdSkin_1_1).typePack);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(striped, nullptr);
  EXPECT_EQ(plain->state, ShopItemState::Used);
  EXPECT_EQ(striped->state, ShopItemState::Select);
  EXPECT_EQ(run.Cells(*shop).size(), 11u) << "every owned skin, whatever its way of buying";
  // The cell pointers are kept in their order. Comparing them after the tap proves two things at
  // once: no cell was built anew and none changed place.
  const std::vector<ShopItem*> before = run.Cells(*shop);
  EXPECT_EQ(before.front()->state, ShopItemState::Used) << "the worn ones first";

  ASSERT_TRUE(run.Tap(striped->selectBtn));
  run.Wait(0.1);
  // Both pointers from before the tap are still read here. That works because wearing a skin only
  // updates the marks, whereas a buy rebuilds the list and destroys its cells.
  EXPECT_EQ(plain->state, ShopItemState::Select);
  EXPECT_EQ(striped->state, ShopItemState::Used);
  EXPECT_TRUE(run.Shown(striped->usedObject));
  EXPECT_EQ(run.Cells(*shop), before) << "not sorted again";
  // The skin names count from one while the looks count from zero, so look 1 of bird 1 is
  // "skin-2".
  for (const std::string& worn : SkinsOfFirstColour()) EXPECT_EQ(worn, "skin-2");
  // The loop above would pass with no birds at all, so this makes sure that at least one was
  // checked.
  EXPECT_FALSE(SkinsOfFirstColour().empty());
}

TEST_F(ShopBoxTest, SelectingATabTwiceOnlyClicksOnTheBranchTab) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(run.Tap(shop->branchTab));
  run.Wait(0.1);
  ASSERT_EQ(shop->shopType, ShopType::Branch);
  const std::vector<ShopItem*> cells = run.Cells(*shop);
  ASSERT_FALSE(cells.empty());
  // Branch data on the cell proves that the list was filled for the new tab and does not still
  // show birds.
  ASSERT_NE(cells.front()->branchData, nullptr);
  ASSERT_TRUE(run.Tap(shop->branchTab));
  run.Wait(0.1);
  // Equal pointers mean the same cells survived the second tap. A rebuild would have replaced them
  // even if the page looked the same.
  EXPECT_EQ(run.Cells(*shop), cells) << "the page is not rebuilt";
  ASSERT_TRUE(run.Tap(shop->themeTab));
  run.Wait(0.1);
  EXPECT_EQ(shop->shopType, ShopType::Theme);
  EXPECT_EQ(shop->themeIcon->sprite, "tab_on");
  EXPECT_EQ(shop->branchIcon->sprite, "tab_off");
  EXPECT_EQ(shop->ownedTxt->text, shell::Localize("s_mythemes"));
  // The tabs move aside and bob; the selected one grows.
  run.Wait(ShopBox::kTabMoveSeconds + 0.1);
  // Checked only after the full move time plus a margin, since the values are still changing
  // before that. The scale is compared between two tabs and the position with the tab's stored
  // base, so no exact pixel numbers are fixed here.
  EXPECT_GT(shop->themeTab->object().localScale().x, shop->branchTab->object().localScale().x);
  EXPECT_NE(ui::RectOf(shop->birdTab->object()).anchoredPosition().x, shop->baseAnchoredPosBirdTab.x);
}

TEST_F(ShopBoxTest, ThePackTabListsTheOffersOrSaysThereAreNone) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(run.Tap(shop->packTab));
  run.Wait(0.1);
  EXPECT_EQ(shop->shopType, ShopType::Pack);
  EXPECT_TRUE(run.Shown(shop->packContainer));
  EXPECT_FALSE(run.Shown(shop->shopOwnedContainer));
  EXPECT_TRUE(run.Shown(shop->iapComingTxt));
  EXPECT_TRUE(shop->packContent->children().empty());
  // An offer on: its cell, with its store price, and the lists make room
  // for the sale banner.
  PackController* offers = PackController::Instance();
  ASSERT_NE(offers, nullptr);
  // The same pack is entered twice on purpose, to show that the list drops the repeat.
  offers->activeSalePacks = {TypePackIAP::ThreeSkinBirdPack, TypePackIAP::ThreeSkinBirdPack};
  bool opened = false;
  // Replaces the action that opens this pack's own box with one that only sets a flag. It holds a
  // reference to a local variable, so it may not be called after this test ends.
  PackController::PackBoxes(run.engine())[TypePackIAP::ThreeSkinBirdPack] = [&] { opened = true; };
  // The shop is already open, so this call refreshes it in place, and the shop pointer is still
  // used afterwards.
  ShopBox::Setup(false);
  run.Wait(0.1);
  EXPECT_FALSE(run.Shown(shop->iapComingTxt));
  std::vector<ShopPackItem*> cells;
  for (engine::Object* child : shop->packContent->children()) {
    // Cells marked for destruction can still be among the children, so they are left out before
    // counting.
    if (!child->destroying()) cells.push_back(child->GetComponent<ShopPackItem>());
  }
  ASSERT_EQ(cells.size(), 1u) << "a pack is listed once";
  EXPECT_EQ(cells[0]->typePack, TypePackIAP::ThreeSkinBirdPack);
  const IAPPack* pack = IAPDatabase::Of(run.engine()).GetPack(TypePackIAP::ThreeSkinBirdPack);
  ASSERT_NE(pack, nullptr);
  EXPECT_EQ(cells[0]->priceText->text, IapController::Instance()->GetPrice(pack->ProductID()));
  // Two empty texts would also be equal, so the price must be shown to exist as well.
  EXPECT_FALSE(cells[0]->priceText->text.empty());
  EXPECT_FLOAT_EQ(shop->packScroll->offsetMin().y, ShopBox::kPackTabHasBanner);
  // The owned list makes room too, although the test never leaves the pack tab.
  EXPECT_FLOAT_EQ(shop->ownedScroll->offsetMin().y, ShopBox::kOwnedTabHasBanner);
  ASSERT_TRUE(run.Tap(cells[0]->showBoxBtn));
  EXPECT_TRUE(opened);
}

TEST_F(ShopBoxTest, TheCloseButtonAndTheBackKeyCloseTheShop) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(run.Tap(shop->closeBtn));
  run.Wait(0.6);
  EXPECT_EQ(run.Top(), nullptr);
  // The shop is asked for again and not reused, so the second half does not depend on what became
  // of the closed one.
  shop = run.OpenShop();
  ASSERT_NE(shop, nullptr);
  run.run().app().PressBack();
  run.Wait(0.6);
  EXPECT_EQ(run.Top(), nullptr);
}

TEST_F(ShopBoxTest, ABranchBoughtInTheShopShowsOnTheBoardAndLandsItsBirds) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(run.Tap(shop->branchTab));
  run.Wait(0.1);
  // As with birds, the row is dereferenced at once and must exist in the catalogue.
  const BranchSkinData& park = *BranchSkinDatabase::Of(run.engine()).GetBranchSkinData(GiftType::ParkBranch);
  ShopItem* cell = run.CellOf(*shop, park.typePack);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(cell->state, ShopItemState::Video);
  ASSERT_TRUE(run.Tap(cell->videoBtn));
  run.WatchVideo();
  EXPECT_EQ(run.profile().CurrentBranchSkin(), park.id) << "a new branch skin is worn";
  // Every branch of four, five or six birds now carries the set's view.
  int views = 0;
  // Counts the branches really checked. The loop skips some stands, so without the final check on
  // this number an empty level would pass.
  for (const engine::Ref<puzzle::StandingBase>& ref : puzzle::GamePlayController::Instance()->level->standsInLevel) {
    puzzle::StandingBase* stand = ref.get();
    // Compares by the order of the enum: stand types that come after Slot_6 are skipped. A new
    // type placed before it would be checked here as well.
    if (!stand || stand->data.type > puzzle::TypeStand::Slot_6) continue;
    puzzle::BranchBase* view = stand->branchBase.get();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->branchAnim && view->branchAnim->valid());
    EXPECT_EQ(view->branchAnim->skeletonDataName, "branch_park");
    ++views;
    // Birds landing on it play its landing animation, then its loop.
    const int kind = static_cast<int>(stand->data.type);
    // The animation names count from one, the enum values from zero. Value 0 gives
    // "animGrounded_1" for the landing and "animGrounded_1_1" for the loop that follows.
    const std::string landing = "animGrounded_" + std::to_string(kind + 1);
    stand->Shake();
    // One frame passes so that the landing is on the track before it is read.
    run.run().Frame();
    anim::TrackEntryPtr playing = view->branchAnim->state().GetCurrent(0);
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->animationName(), landing);
    run.Wait(0.6);
    // The current entry is fetched again, because the earlier one belongs to the landing that has
    // now finished.
    playing = view->branchAnim->state().GetCurrent(0);
    ASSERT_TRUE(playing);
    EXPECT_EQ(playing->animationName(), landing + "_1");
  }
  EXPECT_GT(views, 0);
}

}  // namespace
}  // namespace economy
