/*
 * Holds the owned bird ids in memory and writes the whole list to the profile after each change.
 * Load has to come before the other calls: an unlock on a list not yet loaded would save only the
 * new bird over the stored ones.
 */
#include "home/bird_home_decor_controller.h"

#include <algorithm>

#include "shell/profile/prefs_codec.h"
#include "shell/profile/use_profile.h"

namespace home {

void BirdHomeDecorController::Init() { Load(); }

void BirdHomeDecorController::Load() {
  shell::UseProfile profile = shell::UseProfile::Current();
  const std::string text = profile.BirdOfPlayer();
  std::optional<shell::Json> parsed = shell::ParseStoredJson(shell::StringHelper::BIRD_OF_PLAYER, text);
  if (!parsed || !parsed->is_array()) {
    lsCurrentBirdHomeDecor.clear();
    Save();
    return;
  }
  // The parse above only tells a list from unusable text; the ids themselves are read from the
  // text here.
  lsCurrentBirdHomeDecor = shell::ReadJsonList<int>(shell::StringHelper::BIRD_OF_PLAYER, text);
}

void BirdHomeDecorController::UnlockBirdHomeDecor(int idBird) {
  // A repeated grant must not own the same bird twice.
  if (!HasOwnedBird(idBird)) lsCurrentBirdHomeDecor.push_back(idBird);
  Save();
}

void BirdHomeDecorController::Save() {
  shell::UseProfile::Current().SetBirdOfPlayer(shell::WriteJsonList(lsCurrentBirdHomeDecor));
}

bool BirdHomeDecorController::HasOwnedBird(int idBird) const {
  return std::find(lsCurrentBirdHomeDecor.begin(), lsCurrentBirdHomeDecor.end(), idBird) !=
         lsCurrentBirdHomeDecor.end();
}

void BirdHomeDecorController::ResetBird() {
  lsCurrentBirdHomeDecor.clear();
  Save();
}

}  // namespace home
