// Every branch skin and theme of the shipped catalogues has its own view on
// the board: an animated branch for branches of four, five and six birds,
// and a backdrop behind the board.
#include "puzzle/play/skin_views.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/anim/skeleton_data.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui_system.h"
#include "puzzle/play/branch_base.h"
#include "puzzle/play/skin_controller.h"
#include "puzzle/play/standing_base.h"
#include "puzzle/support/gameplay_harness.h"

namespace puzzle {
namespace {

using testing::GameplayHarness;
using testing::MakeLevel;

// Walks both catalogues row by row. Each stored template name is compared with what the naming
// helpers build from the row's id, and branch views are also instantiated to check the skeleton
// they carry. Theme rows are checked by name and by sprite lookup only; no theme view is built
// here.
TEST(SkinViews, EveryShippedLookNamesAViewOfItsOwnSet) {
  GameplayHarness game;
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 1}}, {{1, 1, 0}}, {{}}})));
  engine::Engine& e = game.engine();
  const auto skeletons = anim::SkeletonDataSet::Load(e.resources());
  ui::SpriteCatalogue& sprites = ui::UiSystem::Of(e).sprites();
  engine::Object* holder = e.CreateObject("Holder");
  for (const economy::BranchSkinData& row : economy::BranchSkinDatabase::Of(e).listBranchSkinData) {
    SCOPED_TRACE(row.id);
    for (economy::TypeBranch kind : {economy::TypeBranch::Branch_4, economy::TypeBranch::Branch_5,
                                     economy::TypeBranch::Branch_6}) {
      const economy::Branch& look = row.BranchOf(kind);
      // Checked before the default row is skipped, so skin 0 needs a known icon for each branch
      // size too.
      EXPECT_NE(sprites.Find(look.icon), nullptr) << look.icon;
      // The default look is the board's own wood and leaves.
      if (row.id == 0) {
        EXPECT_EQ(look.viewTemplate, "");
        continue;
      }
      // Counts on the enum values running 0, 1, 2 in size order: Branch_4 gives 4 + 0 = 4 and
      // Branch_6 gives 4 + 2 = 6. Reordering the enum would ask for the wrong template name.
      const int capacity = 4 + static_cast<int>(kind);
      EXPECT_EQ(look.viewTemplate, BranchViewTemplate(row.id, capacity));
      engine::Object* view = e.resources().Instantiate(look.viewTemplate, holder);
      ASSERT_NE(view, nullptr) << look.viewTemplate;
      BranchBase* branch = view->GetComponent<BranchBase>();
      ASSERT_NE(branch, nullptr);
      EXPECT_FALSE(branch->isShakeGrounding) << "its birds land with its own animation";
      ASSERT_TRUE(branch->branchAnim);
      // The skeleton name depends on the id alone, so the three sizes of a skin have separate view
      // templates but share one skeleton.
      EXPECT_EQ(branch->branchAnim->skeletonDataName, BranchSkeletonName(row.id));
      ASSERT_NE(skeletons->Find(BranchSkeletonName(row.id)), nullptr);
      EXPECT_TRUE(branch->branchAnim->valid());
    }
  }
  for (const economy::ThemeSkinData& row : economy::ThemeSkinDatabase::Of(e).listThemeSkinData) {
    SCOPED_TRACE(row.id);
    EXPECT_NE(sprites.Find(row.icon), nullptr) << row.icon;
    if (row.id == 0) {
      EXPECT_EQ(row.viewTemplate, "");
      continue;
    }
    EXPECT_EQ(row.viewTemplate, ThemeViewTemplate(row.id));
    EXPECT_NE(sprites.Find(ThemeBackdropSprite(row.id)), nullptr);
  }
  // Skins of different sets never share a drawing.
  EXPECT_NE(BranchSkeletonName(36), BranchSkeletonName(37));
  EXPECT_NE(ThemeBackdropSprite(2), ThemeBackdropSprite(9));
  // The loops above take their expected names from the same helpers, so these literals pin what
  // the helpers return.
  EXPECT_EQ(BranchSkeletonName(2), "branch_moon_light");
  EXPECT_EQ(ThemeBackdropSprite(33), "theme_china_2");
}

// Wears skin 36 from boot, then returns to skin 0 on the running board. The profile is written
// before BootPlaying, so the choice is already stored when the level starts.
TEST(SkinViews, TheWornThemeAndBranchSkinDressTheBoard) {
  GameplayHarness game;
  shell::UseProfile profile = game.profile();
  profile.SetOwnedBranchSkin("[0,36]");
  profile.SetOwnedThemeSkin("[0,36]");
  profile.SetCurrentBranchSkin(36);
  profile.SetCurrentTheme(36);
  // One stand of each size, so the loop below checks that every stand got the view of its own
  // type.
  ASSERT_TRUE(game.BootPlaying(1, MakeLevel({{{0, 0, 1}, TypeStand::Slot_4}, {{1, 1, 0}, TypeStand::Slot_5}, {{}, TypeStand::Slot_6}})));
  SkinController& skins = *game.root().skinController.get();
  engine::Object* theme = skins.themeParent.get();
  ASSERT_NE(theme, nullptr);
  ASSERT_EQ(theme->children().size(), 1u);
  EXPECT_NE(theme->children().front()->GetComponent<ThemeBase>(), nullptr);
  EXPECT_EQ(theme->children().front()->GetComponent<ui::Image>()->sprite, ThemeBackdropSprite(36));
  for (size_t i = 0; i < 3; ++i) {
    BranchBase* view = game.stand(i).branchBase.get();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->standType, game.stand(i).data.type);
    EXPECT_EQ(view->branchAnim->skeletonDataName, "branch_witch");
  }
  // Back to the default: the board's own pictures come back.
  skins.ChangeBranch(0);
  skins.ChangeTheme(0);
  skins.ReloadSkins();
  game.app().Step();
  // Skin 0 has an empty view template, so the stand ends up with no branch view at all.
  EXPECT_EQ(game.stand(0).branchBase.get(), nullptr);
  size_t themeViews = 0;
  // A destroyed view can still be listed among the children, so only those not being destroyed
  // count.
  for (engine::Object* child : theme->children()) themeViews += child->destroying() ? 0 : 1;
  EXPECT_EQ(themeViews, 0u);
}

}  // namespace
}  // namespace puzzle
