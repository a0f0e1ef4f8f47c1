#pragma once

#include <string>

#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/routine.h"
#include "puzzle/obstacles/extral_play_controller.h"

namespace anim {
class SkeletonAnimation;
}
namespace engine {
class AudioSource;
}
namespace puzzle {

// The cage on a bird: the bird cannot move until a branch of the key colour
// is completed and the key bird has flown off; then the key flies to the
// cage and it opens.
class LockBirdExtral : public ExtralPlayBase {
 public:
  // Where the key rests: on the branch under its bird's feet.
  static constexpr engine::Vec3 kKeyOffset{0, -0.42f, 0};
  // World units per second of the key's flight to the cage.
  static constexpr float kKeySpeed = 4.5f;

  // ---- designer values ----
  engine::ObjectRef key;  // an ExtralToken: dressed as its key bird
  engine::Ref<anim::SkeletonAnimation> skeGrade;
  engine::ObjectRef posLock;
  std::string cageLockClip = "cageLock";
  std::string cageOpenClip = "cageOpen";
  std::string keyAppearClip = "keyAppear";
  std::string getKeyClip = "getKey";
  engine::Ref<engine::AudioSource> audioCageSource;  // lock and open
  engine::Ref<engine::AudioSource> keySource;        // the key's sounds

  // ---- run time ----
  int idBirdHasKey = 0;
  engine::Ref<BirdBase> birdHasKey;
  // The caged bird's lock has been released.
  bool isOpened = false;

  void Init(const ExtralPlayData& record, int index) override;
  void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) override;
  void ReturnExtralHandle() override {}
  void PlayAnimAppear() override;
  void PlayAnimEnd() override;
  void ResetExtral() override;
  bool IsOpening() const override { return ending_ && !isOpened; }

 private:
  engine::Routine Appear();
  engine::Routine Open();
  void PlayCage(const std::string& clip) const;
  bool ending_ = false;
};

// The bird a cage's key hangs under: the given place with three values, else
// the first bird of the key colour in branch order, each branch from its top.
BirdBase* FindKeyBird(const ExtralPlayData& record, int keyColour);

}  // namespace puzzle
