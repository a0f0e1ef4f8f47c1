/*
 * Gives the profile two row-exists tests that look up the current engine's catalogue at each call,
 * so a table installed later is used without linking again.
 */
#include "economy/skins/skin_catalogues.h"

#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "shell/profile/use_profile.h"

namespace economy {

void LinkSkinCataloguesToProfile() {
  shell::ProfileLinks& links = shell::UseProfile::Links();
  links.hasBranchSkin = [](int id) { return BranchSkinDatabase::Current().GetBranchSkinData(id) != nullptr; };
  links.hasTheme = [](int id) { return ThemeSkinDatabase::Current().GetThemeData(id) != nullptr; };
}

}  // namespace economy
