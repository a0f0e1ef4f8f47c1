#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/obstacles/prison_lock_stand.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
}

namespace puzzle {

// One prison key: the bird it hangs under, that bird's colour at set-up, the
// key and its padlock.
struct KeyElement {
  int id = 0;
  engine::ObjectRef key;
  engine::Ref<BirdBase> birdHasKey;
  engine::ObjectRef lockObj;
  // This key has flown to its padlock (or is on its way).
  bool used = false;
};

// The prison around a branch: every bird on it at the start is locked until
// each key has reached its padlock. A key flies when a branch of its bird's
// colour is completed; each key flies once.
class LockStandExtral : public ExtralPlayBase {
 public:
  // Where a key rests: on the branch under its bird's feet.
  static constexpr engine::Vec3 kKeyOffset{0, -0.42f, 0};
  static constexpr float kKeySpeed = 4.5f;
  // Seconds of the front's fade in at the show and of the fade out at the end.
  static constexpr float kFadeInSeconds = 0.2f;
  static constexpr float kFadeOutSeconds = 0.15f;
  // Seconds the door takes to drop shut and to lift.
  static constexpr float kDoorSeconds = 0.1f;

  // The view for a level whose branches are of this kind (longer branches
  // than the views know take the longest view).
  PrisonLockStand* PrisonFor(TypeStand kind) const;

  // ---- designer values ----
  // One key per key of a record, in pair order: the j-th key is made from
  // the j-th template and dressed as its key bird.
  std::vector<std::string> keyTemplates;
  // A padlock (skeleton "padlock", skins "skin-<n>"); each takes its key's colour.
  std::string lockTemplate;
  // The views for branches of 4, 5 and 6 slots; the level's branch kind picks one.
  engine::Ref<PrisonLockStand> prison_4, prison_5, prison_6;
  std::string cageLockClip = "cageLock";
  std::string cageOpenClip = "cageOpen";
  std::string keyAppearClip = "keyAppear";
  std::string getKeyClip = "getKey";
  engine::Ref<engine::AudioSource> audioCageSource;  // lock and open
  engine::Ref<engine::AudioSource> keySource;        // the keys' sounds

  // ---- run time ----
  engine::Ref<PrisonLockStand> currentPrison;
  std::vector<KeyElement> keyElements;
  int totalLocked = 0;
  int numLocked = 0;
  engine::Ref<BirdBase> finalBirdHasKey;
  // The door has lifted and the branch's birds are free.
  bool isOpened = false;

  void Init(const ExtralPlayData& record, int index) override;
  void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) override;
  void ReturnExtralHandle() override {}
  void PlayAnimAppear() override;
  void PlayAnimEnd() override;
  void ResetExtral() override;
  bool IsOpening() const override { return state == StateExtral::Success && !isOpened; }

  engine::Routine FlyKey(size_t element, bool last);

 private:
  engine::Routine Appear();
  engine::Routine ExtralHandle(engine::Ref<BirdBase> completing, size_t element, bool last);
  void Open();
  engine::Routine FadeOut();
  void PlayCage(const std::string& clip) const;
};

}  // namespace puzzle
