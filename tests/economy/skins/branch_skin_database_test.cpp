// The branch-skin catalogue: reading the table with its looks, lookups, and
// the owned and used tests over the profile.
#include "economy/skins/branch_skin_database.h"

#include <gtest/gtest.h>

#include <vector>

#include "economy/support/skin_fixture.h"

namespace economy {
namespace {

// Rows 1 and 2 share id 36 and the kind BranchWitch but differ in pack, so the lookups by id and
// kind have two candidates and the lookup by pack has one. In row 0, branch4 leaves out scale,
// offset and viewTemplate and branch5 leaves out the last two, which brings the parser's defaults
// into play.
constexpr const char* kTable = R"({"listBranchSkinData": [
  {"id": 0, "typeBuy": "Free", "branchType": "DefaultBranch", "typePack": "DefaultBranchPack",
   "branch4": {"typeBranch": "Branch_4", "icon": "branch"},
   "branch5": {"typeBranch": "Branch_5", "icon": "branch", "scale": [1.25, 1.0]},
   "branch6": {"typeBranch": "Branch_6", "icon": "branch_long", "viewTemplate": "Views/Long", "scale": [1.5, 0.5],
               "offset": [3, -4]}},
  {"id": 36, "typeBuy": "Inapp", "branchType": "BranchWitch", "typePack": "BranchWitchPack",
   "branch4": {"typeBranch": "Branch_4"}, "branch5": {"typeBranch": "Branch_5"}, "branch6": {"typeBranch": "Branch_6"}},
  {"id": 36, "typeBuy": "SpecialVideo", "timeWatch": 3, "branchType": "BranchWitch", "typePack": "BranchDraculaPack",
   "branch4": {"typeBranch": "Branch_4"}, "branch5": {"typeBranch": "Branch_5"}, "branch6": {"typeBranch": "Branch_6"}}
]})";

class BranchSkinDatabaseTest : public testing::SkinFixture {
 protected:
  // A failed parse is reported with EXPECT because the ASSERT macros return from the function and
  // cannot be used in a constructor. The if then keeps the empty optional from being dereferenced.
  // The parsed table is moved into the engine, and db() reads it back from there.
  BranchSkinDatabaseTest() {
    std::optional<BranchSkinDatabase> parsed = BranchSkinDatabase::Parse(kTable);
    EXPECT_TRUE(parsed.has_value());
    if (parsed) BranchSkinDatabase::Install(app.engine(), std::move(*parsed));
  }
  const BranchSkinDatabase& db() { return BranchSkinDatabase::Of(app.engine()); }
};

TEST_F(BranchSkinDatabaseTest, ReadsTheLookOfEachCapacity) {
  ASSERT_EQ(db().listBranchSkinData.size(), 3u);
  const BranchSkinData& first = db().listBranchSkinData[0];
  EXPECT_EQ(first.branchType, GiftType::DefaultBranch);
  EXPECT_EQ(first.typeBuy, TypeBuy::Free);
  EXPECT_EQ(first.typePack, TypePackIAP::DefaultBranchPack);
  struct Case {
    TypeBranch kind;
    const char* icon;
    const char* view;
    engine::Vec2 scale;
    engine::Vec2 offset;
  };
  // A field missing from the JSON must read as an empty view, scale {1, 1} and offset {0, 0}.
  // Branch_5 gives only a scale, so its offset still has to be {0, 0}.
  const std::vector<Case> cases = {
      {TypeBranch::Branch_4, "branch", "", {1, 1}, {0, 0}},
      {TypeBranch::Branch_5, "branch", "", {1.25f, 1}, {0, 0}},
      {TypeBranch::Branch_6, "branch_long", "Views/Long", {1.5f, 0.5f}, {3, -4}},
  };
  for (const Case& c : cases) {
    const Branch& look = first.BranchOf(c.kind);
    EXPECT_EQ(look.typeBranch, c.kind);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.viewTemplate, c.view);
    EXPECT_EQ(look.scale, c.scale);
    EXPECT_EQ(look.offset, c.offset);
  }
}

TEST_F(BranchSkinDatabaseTest, LookupsAnswerTheLastMatchingRow) {
  // The lookups return pointers into the installed vector, so comparing addresses tells rows 1 and
  // 2 apart even though their id and kind are equal. Binding by reference matters here, since a
  // copied vector would have other addresses.
  const std::vector<BranchSkinData>& rows = db().listBranchSkinData;
  EXPECT_EQ(db().GetBranchSkinData(36), &rows[2]);
  EXPECT_EQ(db().GetBranchSkinData(ThemeType::Witch), &rows[2]);
  EXPECT_EQ(db().GetBranchSkinData(ThemeType::Default), &rows[0]);
  // The pack is the one key that separates the two rows of id 36, so this finds row 1 where the id
  // and the kind find row 2.
  EXPECT_EQ(db().GetBranchSkinData(TypePackIAP::BranchWitchPack), &rows[1]);
  EXPECT_EQ(db().GetBranchSkinData(GiftType::BranchWitch), &rows[2]);
  EXPECT_EQ(db().GetBranchSkinData(99), nullptr);
  EXPECT_EQ(db().GetBranchSkinData(TypePackIAP::BranchPiratePack), nullptr);
  EXPECT_EQ(db().GetBranchSkinData(GiftType::DefaultTheme), nullptr);
  EXPECT_TRUE(db().HasInList(TypePackIAP::BranchDraculaPack));
}

TEST_F(BranchSkinDatabaseTest, AnIdIsOwnedWhenListedAndInTheCatalogue) {
  struct Case {
    const char* owned;
    int id;
    bool expected;
  };
  // An id has to pass two tests, being in the profile's list and having a row here. Empty or
  // malformed list text counts as owning nothing, not even the free id 0.
  const std::vector<Case> cases = {
      {"", 0, false},
      {"[]", 0, false},
      {"not a list", 0, false},
      {"[0,36]", 36, true},
      {"[0,99]", 99, false},  // listed, but the catalogue has no row 99
      {"[0,99]", 0, true},
      {"[36]", 0, false},
  };
  for (const Case& c : cases) {
    profile().SetOwnedBranchSkin(c.owned);
    EXPECT_EQ(db().OwnedBranchSkin(c.id), c.expected) << c.owned << " id " << c.id;
  }

  // Ownership is stored by id, so a pack is first resolved to its row and then judged by that
  // row's id. Both packs of id 36 are therefore owned together, while DefaultBranchPack resolves
  // to id 0, which is not listed.
  profile().SetOwnedBranchSkin("[36]");
  EXPECT_TRUE(db().OwnedBranchSkin(TypePackIAP::BranchWitchPack));
  EXPECT_TRUE(db().OwnedBranchSkin(TypePackIAP::BranchDraculaPack)) << "either row of id 36";
  EXPECT_FALSE(db().OwnedBranchSkin(TypePackIAP::DefaultBranchPack));

  // A branch claimed a moment ago is owned for the very next query.
  profile().SetOwnedBranchSkin("[36,0]");
  EXPECT_TRUE(db().OwnedBranchSkin(0));
  // The parsed list keeps the stored order, 36 before 0, and is not sorted.
  EXPECT_EQ(BranchSkinDatabase::OwnedList(profile()), (std::vector<int>{36, 0}));
}

TEST_F(BranchSkinDatabaseTest, TheUsedBranchIsTheProfilesCurrentOne) {
  profile().SetCurrentBranchSkin(36);
  EXPECT_TRUE(db().HasUsedBranch(36));
  EXPECT_FALSE(db().HasUsedBranch(0));
  // Without the catalogue linked to the profile an id without a row stays.
  profile().SetCurrentBranchSkin(77);
  // HasUsedBranch compares with the profile's current id and does not ask for a row, unlike
  // OwnedBranchSkin, so 77 counts as used.
  EXPECT_TRUE(db().HasUsedBranch(77));
}

TEST_F(BranchSkinDatabaseTest, SpecialVideoCountersAreNamedAfterTheKind) {
  // Row 2 asks for 3 ads, so 2 watched leave 1. The row is const because the count lives in the
  // engine's prefs, under a key ending in the kind's name. Rows of one kind would therefore share
  // a counter.
  const BranchSkinData& witch = db().listBranchSkinData[2];
  witch.SetTimeWatched(2);
  EXPECT_EQ(app.engine().prefs().GetInt("time_watched_special_video_BranchWitch"), 2);
  EXPECT_EQ(witch.TimeRemain(), 1);
}

}  // namespace
}  // namespace economy
