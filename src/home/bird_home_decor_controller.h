#pragma once

#include <vector>

#include "platform/engine/core/component.h"

namespace home {

// The pet-bird registry on the application root: which pet birds the player
// owns ("bird_of_player", a JSON list of catalogue ids in the order of
// unlocking). The live birds and their life cycle come with the pet-bird
// catalogue; until then the registry keeps the owned list and no bird needs
// care.
class BirdHomeDecorController : public engine::Component {
 public:
  // The owned catalogue ids, in the order of unlocking.
  std::vector<int> lsCurrentBirdHomeDecor;

  // Start-up (and again after a downloaded record was applied): Load.
  void Init();
  // Reads the owned list; an empty or unreadable text is written back as
  // the empty list.
  void Load();
  // Appends the id (unless already owned) and saves the list.
  void UnlockBirdHomeDecor(int idBird);
  void Save();
  bool HasOwnedBird(int idBird) const;
  void ResetBird();

  // Some owned bird is not in its normal state.
  bool isNotificationUI() const { return false; }
};

}  // namespace home
