#pragma once

#include <string>
#include <vector>

#include "platform/engine/handle.h"
#include "platform/engine/math.h"
#include "platform/engine/routine.h"
#include "puzzle/obstacles/extral_play_controller.h"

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
  static constexpr engine::Vec3 kKeyOffset{0, -1.5f, 0};
  static constexpr float kKeySpeed = 4.5f;

  // ---- designer values ----
  std::string keyTemplate;   // a key, tinted by its bird's colour
  std::string lockTemplate;  // a padlock (skeleton "padlock", skins "skin-<n>")
  engine::ObjectRef behideObj;   // the back, drawn behind the branch
  engine::ObjectRef doorObj;
  engine::ObjectRef parentLock;  // where the padlocks hang
  std::string cageLockClip = "cageLock";
  std::string cageOpenClip = "cageOpen";
  std::string keyAppearClip = "keyAppear";
  std::string getKeyClip = "getKey";
  engine::Ref<engine::AudioSource> audioCageSource;  // lock and open
  engine::Ref<engine::AudioSource> keySource;        // the keys' sounds

  // ---- run time ----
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
  void PlayCage(const std::string& clip) const;
};

}  // namespace puzzle
