// The player's skins on the board: birds, branches and their views, through
// the "GamePlay" scene.
#include "puzzle/play/skin_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/rewards/gift_database.h"
#include "economy/skins/theme_skin_database.h"
#include "shell/profile/prefs_codec.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/input/input.h"
#include "platform/engine/data/json.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/play/branch_base.h"
#include "shell/popups/reward_cell_view.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using ::testing::ElementsAre;
using testing::GameplayHarness;
using testing::MakeLevel;

// The data skin a bird shows ("" before any).
std::string SkinOf(const BirdBase& bird) {
  const anim::SkeletonAnimation* body = bird.body.get();
  const anim::Skin* skin = body ? body->skeleton().skin() : nullptr;
  // The last source is taken as the visible one. A bird without a body, a skin or a source gives
  // the empty string.
  return skin && !skin->sources().empty() ? skin->sources().back() : "";
}

// Three birds of each of two colours, mixed so that no branch holds a single colour, plus an empty
// branch. This is why the tests below expect exactly three skin names per colour.
LevelConfig TwoColours() { return MakeLevel({{{0, 0, 1}}, {{1, 1, 0}}, {{}}}); }

// Leaves booting to the tests, because many of them have to write the profile or the skin tables
// before the level starts.
class SkinControllerTest : public ::testing::Test {
 protected:
  SkinController& skins() { return *game.root().skinController.get(); }
  // The skins worn by the birds of one colour on the board.
  std::vector<std::string> SkinsOfColour(int colour) {
    std::vector<std::string> out;
    // Reads the live birds branch by branch, so the names show what is worn on the board now and
    // not what the profile has stored.
    for (const auto& ref : game.level().standsInLevel) {
      for (const auto& bird : ref->birdsOn) {
        if (bird->id == colour) out.push_back(SkinOf(*bird));
      }
    }
    return out;
  }
  GameplayHarness game;
};

// The ten default looks, which the free packs grant at every level start.
std::vector<economy::BirdSkin> Defaults() {
  std::vector<economy::BirdSkin> skins;
  // Three numberings meet in these tests: board colours start at 0, idBird starts at 1 and idSkin
  // starts at 0. Colour 0 is therefore idBird 1, and its idSkin 0 shows as "skin-1".
  for (int bird = 1; bird <= 10; ++bird) skins.emplace_back(bird, 0);
  return skins;
}

struct BirdSkinCase {
  // A JSON list, or an empty string for a player who has chosen nothing.
  const char* equipped;  // the profile's list
  // The board's number, one less than the idBird in the list above.
  int colour;
  const char* worn;
};

// The base already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BirdSkinTest : public SkinControllerTest, public ::testing::WithParamInterface<BirdSkinCase> {};

TEST_P(BirdSkinTest, EachBirdWearsTheLastEntryOfItsColour) {
  const BirdSkinCase c = GetParam();
  // A player who owns the default looks and what they wear.
  std::vector<economy::BirdSkin> owned = Defaults();
  // The equipped skins are added to the owned ones, so that no case has a player wearing something
  // they do not own.
  for (const economy::BirdSkin& skin : shell::ReadJsonList<economy::BirdSkin>("test", c.equipped)) owned.push_back(skin);
  // Both lists go into the profile before the boot, since the birds are dressed as the level
  // starts.
  game.profile().SetOwnedBirdSkin(shell::WriteJsonList(owned));
  game.profile().SetCurrentBirdSkin(c.equipped);
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  EXPECT_THAT(SkinsOfColour(c.colour), ElementsAre(c.worn, c.worn, c.worn));
}

// Traced: an empty list leaves the default "skin-1"; idSkin 2 for idBird 1 shows as "skin-3" on
// colour 0 and leaves colour 1 at "skin-1"; of the two entries for idBird 2 the later one, idSkin
// 4, wins and shows as "skin-5".
INSTANTIATE_TEST_SUITE_P(Cases, BirdSkinTest,
                         ::testing::Values(BirdSkinCase{"", 0, "skin-1"},
                                           BirdSkinCase{R"([{"idBird":1,"idSkin":2}])", 0, "skin-3"},
                                           BirdSkinCase{R"([{"idBird":1,"idSkin":2}])", 1, "skin-1"},
                                           BirdSkinCase{R"([{"idBird":2,"idSkin":1},{"idBird":2,"idSkin":4}])", 1,
                                                        "skin-5"}));

TEST_F(SkinControllerTest, AChosenSkinReplacesTheColoursEntryAndShowsOnReload) {
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  // Bird 1 is changed twice with bird 2 in between, to show that a new choice removes the old
  // entry and goes to the end of the list.
  skins().ChangeBirdSkin({1, 2});
  skins().ChangeBirdSkin({2, 5});
  skins().ChangeBirdSkin({1, 3});
  // The free packs dressed every colour in its default look first.
  const std::vector<economy::BirdSkin> defaults = Defaults();
  // Starting from the ten defaults, the entries of birds 1 and 2 are gone and {2, 5} and {1, 3}
  // follow bird 10. The interim {1, 2} leaves no trace, so the list still has ten entries.
  std::vector<economy::BirdSkin> expected(defaults.begin() + 2, defaults.end());
  expected.insert(expected.end(), {{2, 5}, {1, 3}});
  EXPECT_EQ(skins().listSkin, expected);
  EXPECT_EQ(game.profile().CurrentBirdSkin(), shell::WriteJsonList(expected));
  // Stored, not yet worn.
  EXPECT_THAT(SkinsOfColour(0), ElementsAre("skin-1", "skin-1", "skin-1"));

  // Choosing writes the list and the profile; only this call dresses the birds already on the
  // board.
  skins().ReloadSkins();
  EXPECT_THAT(SkinsOfColour(0), ElementsAre("skin-4", "skin-4", "skin-4"));
  EXPECT_THAT(SkinsOfColour(1), ElementsAre("skin-6", "skin-6", "skin-6"));

  // The argument is the number in the skin's name, not an idSkin: 7 gives "skin-7", whereas idSkin
  // 7 would show as "skin-8".
  skins().ChangeSkinRunTime(7);
  EXPECT_THAT(SkinsOfColour(1), ElementsAre("skin-7", "skin-7", "skin-7"));
}

TEST_F(SkinControllerTest, ADigitKeyPreviewsThatSkinOnEveryBird) {
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  // The digit follows the same numbering as the name, so key 3 gives "skin-3" to both colours.
  game.app().PressKey(engine::Key::k3);
  game.app().Step(2);
  EXPECT_THAT(SkinsOfColour(0), ElementsAre("skin-3", "skin-3", "skin-3"));
  EXPECT_THAT(SkinsOfColour(1), ElementsAre("skin-3", "skin-3", "skin-3"));
}

// A branch view with a skeleton whose landing leads into a loop.
class BranchViewTest : public ::testing::Test {
 protected:
  // Builds a lone view without a level. The test skeleton is added by parsing the skeleton table,
  // inserting an entry and writing the text back, which has to happen before a component asks for
  // that skeleton by name.
  void SetUp() override {
    engine::Resources& resources = app.engine().resources();
    const std::string* text = resources.LoadText("skeletons");
    ASSERT_NE(text, nullptr);
    engine::Json table = engine::Json::parse(*text);
    // The landings last 0.3 seconds and the loops 1 second; the wait in the landing test is chosen
    // to fall between the two.
    table["skeletons"]["test_branch"] = {{"figure", "bird"},
                                         {"animations",
                                          {{"land4", {{"duration", 0.3}}},
                                           {"loop4", {{"duration", 1.0}}},
                                           {"land6", {{"duration", 0.3}}},
                                           {"loop6", {{"duration", 1.0}}}}}};
    resources.SetText("skeletons", table.dump());
    engine::Object* o = app.engine().CreateObject("View");
    auto* skeleton = o->AddComponentWith<anim::SkeletonAnimation>(
        [](anim::SkeletonAnimation& s) { s.skeletonDataName = "test_branch"; });
    // Just two pairs of names are filled in: the first is expected for Slot_4 and the third for
    // Slot_6. The names differ, so playing the wrong pair shows.
    view = o->AddComponentWith<BranchBase>([&](BranchBase& b) {
      b.branchAnim = skeleton->RefAs<anim::SkeletonAnimation>();
      b.animGrounded_1 = "land4";
      b.animGrounded_1_1 = "loop4";
      b.animGrounded_3 = "land6";
      b.animGrounded_3_1 = "loop6";
    });
    app.Step();
  }
  // Track 0 carries both the landing and the loop, so this one name tells how far the sequence has
  // come. No entry gives the empty string.
  std::string Playing() {
    anim::TrackEntryPtr current = view->branchAnim->state().GetCurrent(0);
    return current ? current->animationName() : "";
  }
  // Static because it runs in the initializer of the app member, while the fixture is still being
  // constructed.
  static engine::HeadlessOptions WithResources() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  engine::HeadlessApp app{WithResources()};
  // Not owned here: the component belongs to an object of the app's engine and is valid only as
  // long as the app is.
  BranchBase* view = nullptr;
};

struct LandingCase {
  TypeStand kind;
  const char* landing;  // "" plays nothing
  const char* loop;
};

class BranchLandingTest : public BranchViewTest, public ::testing::WithParamInterface<LandingCase> {};

TEST_P(BranchLandingTest, TheLandingOfTheKindPlaysOnceThenItsLoop) {
  const LandingCase c = GetParam();
  ASSERT_TRUE(view->branchAnim->valid());
  // The kind picks the pair of animations, so it must be set before the play call.
  view->standType = c.kind;
  view->PlayAnimationGrounded();
  EXPECT_EQ(Playing(), c.landing);
  // After 0.4 seconds the 0.3 second landing is over and the loop is 0.1 seconds in, so the loop
  // must be the current entry.
  app.Advance(0.4);
  EXPECT_EQ(Playing(), c.loop);
  // Kinds that play nothing have no loop to check or stop, and their empty name skips this block.
  if (*c.loop) {
    ASSERT_NE(view->entryAnim, nullptr);
    EXPECT_TRUE(view->entryAnim->loop);
    view->StopAnim();
    // Stopping freezes the entry by its time scale; the entry itself remains and can still be
    // read.
    EXPECT_EQ(view->entryAnim->timeScale, 0);
  }
}

// Slot_7 and Slot_8 are the kinds for which both names must stay empty, before and after the wait.
INSTANTIATE_TEST_SUITE_P(Kinds, BranchLandingTest,
                         ::testing::Values(LandingCase{TypeStand::Slot_4, "land4", "loop4"},
                                           LandingCase{TypeStand::Slot_6, "land6", "loop6"},
                                           LandingCase{TypeStand::Slot_7, "", ""},
                                           LandingCase{TypeStand::Slot_8, "", ""}));

// A branch skin with an animated view for the three shorter kinds.
class BranchSkinTest : public SkinControllerTest {
 protected:
  static constexpr int kAnimatedSkin = 7;
  // The template and the table must both be in place before a test boots, because the branches
  // look them up when the level starts. The base fixture has only built the game at this point.
  void SetUp() override {
    game.engine().resources().RegisterTemplate("Test/BranchView", [](engine::Engine& e, engine::Object* parent) {
      engine::Object* view = e.CreateObject("BranchView", parent);
      engine::Object* body = e.CreateObject("Body", view);
      // The view gets its own child as body, so it is complete without a skeleton and these tests
      // are about placing the view, not animating it.
      view->AddComponentWith<BranchBase>([&](BranchBase& b) { b.body = body->ref(); });
      return view;
    });
    economy::BranchSkinDatabase table;
    economy::BranchSkinData plain;
    plain.id = 0;
    economy::BranchSkinData animated;
    animated.id = kAnimatedSkin;
    // The looks for four, five and six slots share one template and one offset. No look is given
    // for longer branches, which the first test below relies on.
    for (economy::Branch* look : {&animated.branch4, &animated.branch5, &animated.branch6}) {
      look->viewTemplate = "Test/BranchView";
      look->offset = {0.1f, 0.2f};
    }
    // Skin 0 carries no looks, so wearing it means the plain picture.
    table.listBranchSkinData = {plain, animated};
    economy::BranchSkinDatabase::Install(game.engine(), table);
  }
  // Null while the branch shows its plain picture instead of a view.
  BranchBase* ViewOf(size_t id) { return game.stand(id).branchBase.get(); }
  bool PictureShown(size_t id) { return game.stand(id).icon->Find("Wood")->activeSelf(); }
};

TEST_F(BranchSkinTest, TheCurrentBranchSkinDressesEveryShortBranchAtLevelStart) {
  game.profile().SetCurrentBranchSkin(kAnimatedSkin);
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0, 0}}, {{}, TypeStand::Slot_6}, {{}, TypeStand::Slot_7}})));
  for (size_t id : {0u, 1u}) {
    BranchBase* view = ViewOf(id);
    ASSERT_NE(view, nullptr) << id;
    // The view has to take over the kind of its own branch, as the kind decides which landing it
    // plays.
    EXPECT_EQ(view->standType, game.stand(id).data.type);
    EXPECT_TRUE(view->object().IsChildOf(game.stand(id).icon.get()));
    EXPECT_FALSE(PictureShown(id));
    const engine::Vec3 at = game.stand(id).icon->localPosition();
    // The look's offset is added to the branch's base position: the icon stands 0.1 to the right
    // of it and 0.2 above. The small tolerance allows for float rounding.
    EXPECT_NEAR(at.x, game.stand(id).baseAnchored.x + 0.1f, 1e-5);
    EXPECT_NEAR(at.y, game.stand(id).baseAnchored.y + 0.2f, 1e-5);
  }
  // The longest kinds keep the template's picture.
  EXPECT_EQ(ViewOf(2), nullptr);
  EXPECT_TRUE(PictureShown(2));
}

TEST_F(BranchSkinTest, ABranchSkinInARewardCellTakesTheCellsBranchScale) {
  game.profile().SetCurrentBranchSkin(kAnimatedSkin);
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 0, 0}}, {{}}})));
  BranchBase* view = ViewOf(0);
  ASSERT_NE(view, nullptr);
  // A view taken from the board is handed to the reward cell's placing code, which must recognise
  // it as a branch and return a scale for the large size.
  const shell::RewardViewPlacement place = shell::PlaceRewardView(view->object(), shell::RewardSize::Large);
  ASSERT_TRUE(place.scale.has_value());
  EXPECT_FLOAT_EQ(*place.scale, 0.7f);
  EXPECT_FLOAT_EQ(place.position.y, 0);
}

TEST_F(BranchSkinTest, ChangingTheBranchSkinShowsOnReloadAndKeepsTheBirds) {
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  EXPECT_EQ(ViewOf(0), nullptr);
  // As with bird skins, the choice is stored at once but the board changes only on reload, hence
  // the view is checked before and after.
  skins().ChangeBranch(kAnimatedSkin);
  EXPECT_EQ(game.profile().CurrentBranchSkin(), kAnimatedSkin);
  EXPECT_EQ(ViewOf(0), nullptr);

  skins().ReloadSkins();
  ASSERT_NE(ViewOf(0), nullptr);
  EXPECT_FALSE(PictureShown(0));

  // Back to the plain skin: the view goes and the picture is back, birds stay.
  skins().ChangeBranch(0);
  skins().ReloadSkins();
  game.app().Step();
  EXPECT_EQ(ViewOf(0), nullptr);
  EXPECT_TRUE(PictureShown(0));
  // The birds sit on the branches being redressed, so their colours and order are compared in full
  // to show that none was lost or moved.
  EXPECT_EQ(game.Colours(), (std::vector<std::vector<int>>{{0, 0, 1}, {1, 1, 0}, {}}));
}

// ---- unlock all ----

TEST_F(SkinControllerTest, UnlockAllOwnsEveryCatalogueRowAndTheBirdsCanWearThem) {
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  const auto& birds = economy::BirdSkinDatabase::Of(game.engine());
  const auto& branches = economy::BranchSkinDatabase::Of(game.engine());
  const auto& themes = economy::ThemeSkinDatabase::Of(game.engine());
  // An empty catalogue would let the loops below pass without checking a single row, so the three
  // tables are required to have rows.
  ASSERT_FALSE(birds.listBirdSkinData.empty());
  ASSERT_FALSE(branches.listBranchSkinData.empty());
  ASSERT_FALSE(themes.listThemeSkinData.empty());

  skins().UnlockAll();
  for (const economy::BirdSkinData& row : birds.listBirdSkinData) {
    SCOPED_TRACE(economy::GiftTypeName(row.birdType));
    // Ownership is asked for in both ways, by the skin pair and by the gift type, and the two must
    // agree.
    EXPECT_TRUE(birds.OwnedBirdSkin(row.birdSkin));
    EXPECT_TRUE(birds.OwnedBirdSkin(row.birdType));
    // The scene's own copy follows the claim at once.
    EXPECT_NE(std::find(skins().listOwnedSkin.begin(), skins().listOwnedSkin.end(), row.birdSkin),
              skins().listOwnedSkin.end());
  }
  for (const economy::BranchSkinData& row : branches.listBranchSkinData) {
    EXPECT_TRUE(branches.OwnedBranchSkin(row.id)) << row.id;
  }
  for (const economy::ThemeSkinData& row : themes.listThemeSkinData) {
    EXPECT_TRUE(themes.OwnedThemeSkin(row.id)) << row.id;
  }
  // Each row was found to be owned above, so with distinct row ids equal counts mean that the
  // owned lists hold no duplicates and nothing from outside the catalogue.
  EXPECT_EQ(economy::BranchSkinDatabase::OwnedList(game.profile()).size(), branches.listBranchSkinData.size());
  EXPECT_EQ(economy::ThemeSkinDatabase::OwnedList(game.profile()).size(), themes.listThemeSkinData.size());

  // Every colour wears one owned skin, and on reload the birds show it.
  EXPECT_EQ(skins().listSkin, economy::BirdSkinDatabase::CurrentList(game.profile()));
  for (int idBird = 1; idBird <= 10; ++idBird) {
    const auto worn = std::count_if(skins().listSkin.begin(), skins().listSkin.end(),
                                    [&](const economy::BirdSkin& s) { return s.idBird == idBird; });
    // Zero would leave a bird undressed and two would leave a stale entry behind, so exactly one
    // is required.
    EXPECT_EQ(worn, 1) << idBird;
  }
  for (const economy::BirdSkin& skin : skins().listSkin) EXPECT_TRUE(birds.OwnedBirdSkin(skin));
  EXPECT_TRUE(branches.OwnedBranchSkin(game.profile().CurrentBranchSkin()));
  EXPECT_TRUE(themes.OwnedThemeSkin(game.profile().CurrentTheme()));
  skins().ReloadSkins();
  for (int colour : {0, 1}) {
    // Searched from the back, in keeping with the rule that the last entry of a colour wins. The +
    // 1 turns the board's colour into an idBird.
    const auto worn = std::find_if(skins().listSkin.rbegin(), skins().listSkin.rend(),
                                   [&](const economy::BirdSkin& s) { return s.idBird == colour + 1; });
    ASSERT_NE(worn, skins().listSkin.rend());
    EXPECT_THAT(SkinsOfColour(colour), ::testing::Each(worn->SkinName())) << colour;
  }

  // Again: nothing more to own, nothing changes.
  const std::string owned = game.profile().OwnedBirdSkin(), branchIds = game.profile().OwnedBranchSkin();
  skins().UnlockAll();
  EXPECT_EQ(game.profile().OwnedBirdSkin(), owned);
  EXPECT_EQ(game.profile().OwnedBranchSkin(), branchIds);
}

// A claim from elsewhere in the scene (a pack, a reward) reaches the scene's
// copies without a reload.
TEST_F(SkinControllerTest, AClaimDuringTheLevelUpdatesTheLiveLists) {
  // The player starts with nothing but bird 3's default look, owned and worn, so the order in
  // which the other defaults are added can be told apart.
  game.profile().SetOwnedBirdSkin(R"([{"idBird":3,"idSkin":0}])");
  game.profile().SetCurrentBirdSkin(R"([{"idBird":3,"idSkin":0}])");
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  // This gift stands for skin 3 of bird 3, the pair expected at the end of both lists below.
  economy::GiftDatabase::Of(game.engine()).Claim(economy::GiftType::BirdSkinMario, 1);
  // The free packs added the other default looks behind bird 3's.
  std::vector<economy::BirdSkin> owned = {{3, 0}};
  for (const economy::BirdSkin& skin : Defaults()) {
    if (skin.idBird != 3) owned.push_back(skin);
  }
  // Copied before the new skin is appended and without the first entry. Owned ends up as eleven
  // entries, {3, 0} first and {3, 3} last; worn has ten, since the new look replaces {3, 0}.
  std::vector<economy::BirdSkin> worn(owned.begin() + 1, owned.end());
  owned.emplace_back(3, 3);
  worn.emplace_back(3, 3);
  EXPECT_EQ(skins().listOwnedSkin, owned);
  EXPECT_EQ(skins().listSkin, worn);
  EXPECT_TRUE(economy::BirdSkinDatabase::Of(game.engine()).OwnedBirdSkin(economy::BirdSkin(3, 3)))
      << "the owned test sees the new skin at once, in the scene";
}

// A first run: the free packs own and put on the default bird looks, the
// default branch and the default theme before the first bird is dressed,
// and a later level start grants nothing twice.
TEST_F(SkinControllerTest, AFreshProfileStartsTheFirstLevelWearingTheDefaultSkins) {
  // Makes sure that the defaults found below come from the level start and were not in the profile
  // already.
  ASSERT_EQ(game.profile().OwnedBirdSkin(), "");
  ASSERT_TRUE(game.BootPlaying(1, TwoColours()));
  EXPECT_EQ(economy::BirdSkinDatabase::OwnedList(game.profile()), Defaults());
  EXPECT_EQ(economy::BirdSkinDatabase::CurrentList(game.profile()), Defaults());
  EXPECT_EQ(skins().listSkin, Defaults());
  // The stored text is compared, so the list must hold the default id 0 exactly once.
  EXPECT_EQ(game.profile().OwnedBranchSkin(), "[0]");
  EXPECT_EQ(game.profile().OwnedThemeSkin(), "[0]");
  EXPECT_EQ(game.profile().CurrentBranchSkin(), 0);
  EXPECT_EQ(game.profile().CurrentTheme(), 0);
  for (int colour : {0, 1}) EXPECT_THAT(SkinsOfColour(colour), ::testing::Each(std::string("skin-1"))) << colour;

  const std::string owned = game.profile().OwnedBirdSkin(), worn = game.profile().CurrentBirdSkin();
  // Boots a second level on the same profile. Comparing the stored texts would reveal a default
  // that was granted again or put on a second time.
  ASSERT_TRUE(game.BootPlaying(2, TwoColours()));
  EXPECT_EQ(game.profile().OwnedBirdSkin(), owned);
  EXPECT_EQ(game.profile().CurrentBirdSkin(), worn);
}

}  // namespace
}  // namespace puzzle
