/*
 * Draws the stored offer picks into image references supplied by the caller; the picks are read
 * from the profile, not chosen here. The three public functions follow the same path: read the
 * stored value, return without touching a picture if it is absent, look the ids up in the skin
 * catalogues, then show or hide the images. A reference may no longer resolve to an image, so the
 * helpers check each one before use.
 */
#include "economy/screens/offers/sale_pictures.h"

#include <string>

#include "economy/screens/screen_parts.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/set_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/graphic.h"
#include "puzzle/play/branch_base.h"
#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"

namespace economy::sale_pictures {
namespace {

// Activates the object as well, because an earlier pass may have hidden it.
void Show(const engine::Ref<ui::Image>& ref, const std::string& sprite) {
  ui::Image* image = ref.get();
  if (!image) return;
  image->sprite = sprite;
  image->SetNativeSize();
  image->object().SetActive(true);
}

void Hide(const engine::Ref<ui::Image>& ref) {
  if (ui::Image* image = ref.get()) image->object().SetActive(false);
}

// Gives null when the index is past the end; a negative signed index becomes a huge size_t in the
// cast and is out of range too. The pointer leads into the caller's vector and must not outlive
// it.
template <typename T>
const engine::Ref<ui::Image>* At(const std::vector<engine::Ref<ui::Image>>& images, T index) {
  return static_cast<size_t>(index) < images.size() ? &images[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

void ShowRandomBirds(engine::Engine& engine, const std::vector<engine::Ref<ui::Image>>& skins) {
  const shell::UseProfile profile(engine.prefs());
  const std::string stored = profile.RandomBirdSkinSaleWeekend1();
  if (stored.empty()) return;
  const std::vector<BirdSkin> birds =
      shell::ReadJsonList<BirdSkin>(shell::StringHelper::RANDOM_BIRD_SKIN_SALE_WEEKEND_1, stored);
  const BirdSkinDatabase& catalogue = BirdSkinDatabase::Of(engine);
  for (size_t i = 0; i < skins.size(); ++i) {
    // The bounds check comes before the lookup: with two stored birds and three images, index 2
    // gets no row and the third image is hidden.
    const BirdSkinData* row = i < birds.size() ? catalogue.GetBirdSkinData(birds[i]) : nullptr;
    if (row) {
      Show(skins[i], row->icon);
    } else {
      Hide(skins[i]);
    }
  }
}

void ShowRandomBranchTheme(engine::Engine& engine, const BranchThemeImages& images) {
  const shell::UseProfile profile(engine.prefs());
  const std::string storedBranches = profile.RandomBranchSaleWeekend2();
  const std::string storedThemes = profile.RandomThemeSaleWeekend2();
  if (storedBranches.empty() || storedThemes.empty()) return;
  const std::vector<int> branches =
      shell::ReadJsonList<int>(shell::StringHelper::RANDOM_BRANCH_SALE_WEEKEND_2, storedBranches);
  const std::vector<int> themes = shell::ReadJsonList<int>(shell::StringHelper::RANDOM_THEME_SALE_WEEKEND_2, storedThemes);
  const ThemeSkinDatabase& themeCatalogue = ThemeSkinDatabase::Of(engine);
  const BranchSkinDatabase& branchCatalogue = BranchSkinDatabase::Of(engine);
  for (size_t i = 0; i < images.themeIcons.size(); ++i) {
    const ThemeSkinData* row = i < themes.size() ? themeCatalogue.GetThemeData(themes[i]) : nullptr;
    if (row) {
      Show(images.themeIcons[i], row->icon);
    } else {
      Hide(images.themeIcons[i]);
    }
  }
  for (size_t j = 0; j < images.branchIcons.size(); ++j) {
    const BranchSkinData* row = j < branches.size() ? branchCatalogue.GetBranchSkinData(branches[j]) : nullptr;
    // The background list may be shorter than the branch list, so a branch can be without one.
    const engine::Ref<ui::Image>* background = At(images.backgroundBranchIcons, j);
    if (!row) {
      Hide(images.branchIcons[j]);
      if (background) Hide(*background);
      continue;
    }
    ui::Image* image = images.branchIcons[j].get();
    if (!image) continue;
    image->object().SetActive(true);
    // Each call instantiates a new six-bird view under the image, so without this repeated
    // showings would pile views up.
    screen_parts::ClearChildren(image->object());
    engine::Object* view = row->branch6.viewTemplate.empty()
                               ? nullptr
                               : engine.resources().Instantiate(row->branch6.viewTemplate, &image->object());
    if (view) {
      view->SetLocalScale(1.0f);
      view->SetLocalPosition({0, 0, 0});
      if (auto* branch = view->GetComponent<puzzle::BranchBase>()) branch->SetScaleInShop(&image->object());
      // Only the image component is switched off; its object has to stay active because the view
      // hangs below it.
      image->SetEnabled(false);
    } else {
      // An earlier pass may have disabled the component in favour of a view.
      image->SetEnabled(true);
      image->sprite = row->branch4.icon;
      image->SetNativeSize();
    }
    if (background) {
      const ThemeSkinData* backdrop = themeCatalogue.GetThemeData(row->id);
      if (backdrop) {
        Show(*background, backdrop->icon);
      } else {
        Hide(*background);
      }
    }
  }
}

void ChangeIcon(engine::Engine& engine, const SetSkinImages& images) {
  const shell::UseProfile profile(engine.prefs());
  const std::optional<SetSkin> set = SetSkinDatabase::ReadStored(profile);
  if (!set) return;
  const SetSkinData parts = SetSkinDatabase::Of(engine).GetSetSkinData(*set);
  // The rows of all three parts are dereferenced below, so an incomplete set stops here.
  if (!parts.bird || !parts.branch || !parts.theme) return;
  const bool birdOwned = BirdSkinDatabase::Of(engine).OwnedBirdSkin(parts.bird->birdSkin);
  const bool branchOwned = BranchSkinDatabase::Of(engine).OwnedBranchSkin(parts.branch->id);
  const bool themeOwned = ThemeSkinDatabase::Of(engine).OwnedThemeSkin(parts.theme->id);
  // Each parent is switched both ways, so a part bought while the picture is up disappears on the
  // next call, and its icon is not redrawn.
  screen_parts::SetShown(images.birdParent, !birdOwned);
  if (!birdOwned) Show(images.birdIcon, parts.bird->icon);
  screen_parts::SetShown(images.branchParent, !branchOwned);
  if (!branchOwned) {
    Show(images.branchIcon, parts.branch->branch4.icon);
    // The set's theme serves twice, as the branch's backdrop here and as a part of its own below,
    // so it can still appear behind the branch when the theme itself is owned.
    Show(images.branchBgIcon, parts.theme->icon);
  }
  screen_parts::SetShown(images.themeParent, !themeOwned);
  if (!themeOwned) Show(images.themeIcon, parts.theme->icon);
  if (branchOwned && themeOwned) screen_parts::SetShown(images.botParent, false);
}

}  // namespace economy::sale_pictures
