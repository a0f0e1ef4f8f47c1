#pragma once

#include <vector>

#include "economy/skins/skin_types.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"

namespace puzzle {

// The player's cosmetics in play: the skin each bird colour wears, the
// branch skin and the theme backdrop, read from the profile when the scene
// starts and applied again whenever the shop or an offer changes them. One
// per gameplay scene.
class SkinController : public engine::Component {
 public:
  // ---- designer value ----
  // The board's backdrop holder.
  engine::ObjectRef themeParent;

  // ---- run time (mirrors the profile after every GetBirdSkin) ----
  std::vector<economy::BirdSkin> listSkin;
  std::vector<economy::BirdSkin> listOwnedSkin;
  economy::BirdSkin currentRandomSkin;

  // At every gameplay-scene start, after the level.
  void Init();
  void GetBirdSkin();
  void UpdateOwnedSkins();
  void UpdateUsedSkins();
  void SpawnTheme();
  // Store a new choice; the board follows at the next ReloadSkins.
  void ChangeBirdSkin(const economy::BirdSkin& skin);
  void ChangeBranch(int id);
  void ChangeTheme(int id);
  // Every bird, branch and the backdrop take the stored choices again.
  void ReloadSkins();
  // Grants every bird, branch and theme skin of the catalogues.
  void UnlockAll();
  // A preview: every bird shows skeletal skin "skin-" + n.
  void ChangeSkinRunTime(int n);
  void SpawnBranch() {}

 protected:
  void OnCreated() override;
  void OnRemoved() override { skinsChanged_.Dispose(); }

 private:
  // A claim anywhere (a pack, a reward, UnlockAll) changes the profile's
  // lists; the copies here follow at once, so the owned and worn skins read
  // in this scene are never older than the profile.
  engine::Subscription skinsChanged_;
};

}  // namespace puzzle
