// The shipped skin catalogues, checked against the rules their readers rely
// on, and the link that lets the profile check a current skin id.
#include "economy/skins/skin_catalogues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/support/skin_fixture.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/sprites.h"

namespace economy {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The visual id a branch or theme kind grants: its name without the word
// of its family (and without "Christmas"), letter case ignored.
std::string VisualIdOfKind(GiftType kind, const std::string& family) {
  std::string name = GiftTypeName(kind);
  // The general rule would fail on this spelling: erasing "Branch" from "BranchhRome" leaves
  // "hRome", which lowers to "hrome" and not "rome".
  if (name == "BranchhRome") return "rome";
  // Only the first occurrence of each word is erased, wherever it stands, so the family may come
  // before or after the rest. "DefaultBranch" and "BranchWitch" become "default" and "witch".
  for (const std::string& word : {family, std::string("Christmas")}) {
    if (const size_t at = name.find(word); at != std::string::npos) name.erase(at, word.size());
  }
  return Lower(name);
}

// Installs no table of its own, unlike the fixtures built on small literal tables, so the
// accessors give the catalogues already present on the fixture's engine.
class ShippedSkinCatalogues : public testing::SkinFixture {
 protected:
  const BirdSkinDatabase& birds() { return BirdSkinDatabase::Of(app.engine()); }
  const BranchSkinDatabase& branches() { return BranchSkinDatabase::Of(app.engine()); }
  const ThemeSkinDatabase& themes() { return ThemeSkinDatabase::Of(app.engine()); }
};

TEST_F(ShippedSkinCatalogues, LoadWholeWithoutAnError) {
  EXPECT_EQ(birds().listBirdSkinData.size(), 58u);
  EXPECT_EQ(branches().listBranchSkinData.size(), static_cast<size_t>(kThemeTypeCount));
  EXPECT_EQ(themes().listThemeSkinData.size(), static_cast<size_t>(kThemeTypeCount));
  // The message is evaluated only when the check fails, so front() is not called on an empty log.
  EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(ShippedSkinCatalogues, EveryBirdSkinIsALookOfItsBirdsSkeleton) {
  const auto skeletons = anim::SkeletonDataSet::Load(app.engine().resources());
  ASSERT_NE(skeletons, nullptr);
  // The keys go into a vector and are counted with ==, which needs no ordering of BirdSkin. Kinds
  // and packs go into sets, where insert reports a duplicate through its second member.
  std::vector<BirdSkin> keys;
  std::set<GiftType> kinds;
  std::set<TypePackIAP> packs;
  for (const BirdSkinData& row : birds().listBirdSkinData) {
    const std::string name = GiftTypeName(row.birdType);
    SCOPED_TRACE(name);
    EXPECT_GE(row.birdSkin.idBird, 1);
    EXPECT_LE(row.birdSkin.idBird, 10);
    EXPECT_GE(row.birdSkin.idSkin, 0);
    EXPECT_LE(row.birdSkin.idSkin, 7);
    const auto skeleton = skeletons->Find(row.birdSkin.SkeletonName());
    // This has to be an ASSERT because the next line dereferences the skeleton. It ends the whole
    // test, so the rows after a missing skeleton go unchecked in that run.
    ASSERT_NE(skeleton, nullptr);
    EXPECT_NE(skeleton->FindSkin(row.birdSkin.SkinName()), nullptr);
    // The shop and the reward popups show the skin on its colour's preview.
    EXPECT_EQ(row.animation, "UI/SkinPreviews/Bird_" + std::to_string(row.birdSkin.idBird));
    EXPECT_EQ(row.icon, "bird_skin_" + std::to_string(row.birdSkin.idBird) + "_" + std::to_string(row.birdSkin.idSkin));
    EXPECT_EQ(name.rfind("BirdSkin", 0), 0u) << "a bird-skin kind";
    EXPECT_EQ(std::count(keys.begin(), keys.end(), row.birdSkin), 0) << "one row per key";
    keys.push_back(row.birdSkin);
    EXPECT_TRUE(kinds.insert(row.birdType).second) << "one row per kind";
    EXPECT_TRUE(packs.insert(row.typePack).second) << "one row per pack";
    // The numbered kinds grant the look their name says.
    if (row.birdSkin.idSkin <= 1 && name.find('_') != std::string::npos) {
      EXPECT_EQ(name, "BirdSkin_" + std::to_string(row.birdSkin.idBird) + "_" + std::to_string(row.birdSkin.idSkin));
    }
  }
  // Walks the colours and not the rows, because the loop above cannot notice a colour whose row is
  // absent.
  for (int bird = 1; bird <= 10; ++bird) {
    const BirdSkinData* plain = birds().GetBirdSkinData(bird, 0);
    ASSERT_NE(plain, nullptr) << "every colour has its default look";
    EXPECT_EQ(plain->typeBuy, TypeBuy::Free);
  }
}

TEST_F(ShippedSkinCatalogues, BranchesAndThemesCoverEveryVisualIdOnceWithTheirOwnKinds) {
  // The visual id is the ThemeType's number, and it keys the branch table as well as the theme
  // table. Together with the row counts checked in LoadWholeWithoutAnError, one row per id leaves
  // no room for a row with an id outside the range.
  for (int id = 0; id < kThemeTypeCount; ++id) {
    const std::string visual = Lower(std::string(ThemeTypeName(static_cast<ThemeType>(id))));
    SCOPED_TRACE(visual);
    const auto& branchRows = branches().listBranchSkinData;
    const auto& themeRows = themes().listThemeSkinData;
    // These two counts must stay ASSERTs, since the rows are dereferenced just below. Requiring
    // exactly 1 also means the last-match rule of the lookups has nothing to decide.
    ASSERT_EQ(std::count_if(branchRows.begin(), branchRows.end(), [&](const auto& r) { return r.id == id; }), 1);
    ASSERT_EQ(std::count_if(themeRows.begin(), themeRows.end(), [&](const auto& r) { return r.id == id; }), 1);
    const BranchSkinData& branch = *branches().GetBranchSkinData(id);
    const ThemeSkinData& theme = *themes().GetThemeData(id);
    EXPECT_EQ(VisualIdOfKind(branch.branchType, "Branch"), visual) << GiftTypeName(branch.branchType);
    EXPECT_EQ(VisualIdOfKind(theme.themeType, "Theme"), visual) << GiftTypeName(theme.themeType);
    // Compares addresses. If two rows shared a pack, the lookup could answer only one of them, and
    // the check would fail when the loop reached the other.
    EXPECT_EQ(branches().GetBranchSkinData(branch.typePack), &branch) << "one branch row per pack";
    EXPECT_EQ(themes().GetThemeData(theme.typePack), &theme) << "one theme row per pack";
    // A set's branch and theme are obtained the same way.
    EXPECT_EQ(branch.typeBuy, theme.typeBuy);
    EXPECT_EQ(branch.timeWatch, theme.timeWatch);
    for (TypeBranch kind : {TypeBranch::Branch_4, TypeBranch::Branch_5, TypeBranch::Branch_6}) {
      EXPECT_EQ(branch.BranchOf(kind).typeBranch, kind);
    }
  }
  EXPECT_EQ(branches().GetBranchSkinData(0)->typeBuy, TypeBuy::Free);
  EXPECT_EQ(themes().GetThemeData(0)->typeBuy, TypeBuy::Free);
}

TEST_F(ShippedSkinCatalogues, EveryWayOfBuyingIsOfferedAndAdCountsAreSane) {
  struct Counts {
    int inapp = 0, video = 0, special = 0;
  };
  // Each comparison adds 0 or 1 to its counter. The ad count is checked in the same pass: a
  // special-video row needs at least 2, and a row bought any other way must hold 0, so a leftover
  // timeWatch is caught too.
  auto tally = [](Counts& counts, TypeBuy typeBuy, int timeWatch) {
    counts.inapp += typeBuy == TypeBuy::Inapp;
    counts.video += typeBuy == TypeBuy::Video;
    counts.special += typeBuy == TypeBuy::SpecialVideo;
    if (typeBuy == TypeBuy::SpecialVideo) {
      EXPECT_GE(timeWatch, 2) << "more than one ad, or it would be a video skin";
    } else {
      EXPECT_EQ(timeWatch, 0);
    }
  };
  Counts bird, branch, theme;
  for (const auto& row : birds().listBirdSkinData) tally(bird, row.typeBuy, row.timeWatch);
  for (const auto& row : branches().listBranchSkinData) tally(branch, row.typeBuy, row.timeWatch);
  for (const auto& row : themes().listThemeSkinData) tally(theme, row.typeBuy, row.timeWatch);
  // The offers draw up to four store bird skins and three store branches and
  // themes at once, with the starter's own skins held back.
  for (const Counts& counts : {bird, branch, theme}) {
    // For birds the bound is the four drawn at once plus the one held back for the starter offer,
    // 4 + 1 = 5. Branches and themes need 3 + 1 = 4, so the same bound covers them.
    EXPECT_GE(counts.inapp, 5);
    EXPECT_GE(counts.video, 1);
    EXPECT_GE(counts.special, 1);
  }
  // The starter offer's skins are store skins.
  EXPECT_EQ(birds().GetBirdSkinData(GiftType::BirdSkinIronMan)->typeBuy, TypeBuy::Inapp);
  EXPECT_EQ(branches().GetBranchSkinData(GiftType::CyberpunkBranch)->typeBuy, TypeBuy::Inapp);
  EXPECT_EQ(themes().GetThemeData(GiftType::CyberpunkTheme)->typeBuy, TypeBuy::Inapp);
}

TEST_F(ShippedSkinCatalogues, EveryPictureNamedIsASprite) {
  // The sprite list is loaded into a catalogue local to this test, and both steps are ASSERTs
  // because without the list each name below would fail for the wrong reason.
  ui::SpriteCatalogue sprites;
  const std::string* text = app.engine().resources().LoadText("sprites");
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(sprites.LoadJson(*text));
  std::vector<std::string> names;
  for (const auto& row : birds().listBirdSkinData) names.push_back(row.icon);
  for (const auto& row : branches().listBranchSkinData) {
    for (TypeBranch kind : {TypeBranch::Branch_4, TypeBranch::Branch_5, TypeBranch::Branch_6}) {
      names.push_back(row.BranchOf(kind).icon);
    }
  }
  for (const auto& row : themes().listThemeSkinData) names.push_back(row.icon);
  for (const std::string& name : names) {
    // A row may leave its icon out, which reads as an empty name, so empty names are skipped and
    // only named pictures must exist.
    if (!name.empty()) {
      EXPECT_TRUE(sprites.Has(name)) << name;
    }
  }
}

TEST_F(ShippedSkinCatalogues, TheProfilePutsBackACurrentIdWithoutARow) {
  // The links are reached through the class and outlive this test's fixture, so a copy is taken
  // before they are replaced and put back at the end. The checks in between are EXPECTs, which do
  // not return early, so a failed one still reaches the restoring line.
  const shell::ProfileLinks saved = shell::UseProfile::Links();
  LinkSkinCataloguesToProfile();
  profile().SetCurrentBranchSkin(36);
  profile().SetCurrentTheme(36);
  EXPECT_EQ(profile().CurrentBranchSkin(), 36);
  EXPECT_EQ(profile().CurrentTheme(), 36);
  // Both directions are tried, an id with no row above the range and a negative one. Each is
  // replaced by the default id 0, while 36, which has a row, was kept.
  profile().SetCurrentBranchSkin(77);
  profile().SetCurrentTheme(-3);
  EXPECT_EQ(profile().CurrentBranchSkin(), 0);
  EXPECT_EQ(profile().CurrentTheme(), 0);
  // The fallback of -1 tells a stored 0 from a missing key, so this proves the correction was
  // written and not merely returned by the getter.
  EXPECT_EQ(app.engine().prefs().GetInt("CURRENT_BRANCH_SKIN", -1), 0) << "and stored back";
  shell::UseProfile::Links() = saved;
}

}  // namespace
}  // namespace economy
