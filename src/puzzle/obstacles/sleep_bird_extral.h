#pragma once

#include <algorithm>
#include <string>
#include <vector>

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

// An alarm clock on a bird and a set of sleeping birds that cannot move. A
// completed branch of the clock bird's colour rings the alarm once the clock
// bird has flown off, and the sleepers wake.
class SleepBirdExtral : public ExtralPlayBase {
 public:
  // Where the clock stands on its bird: on top of its head, clear of its
  // face and its mark.
  static constexpr engine::Vec3 kClockOffset{0, 0.42f, 0};
  // The clock stays a little larger than the keys and hammers on its bird.
  static constexpr float kClockScale = 1.3f;
  // Seconds the alarm rings before the clock shrinks away.
  static constexpr float kRingSeconds = 2;

  // ---- designer values ----
  engine::ObjectRef clock;
  engine::Ref<anim::SkeletonAnimation> clockSke;
  std::string zSleepTemplate;  // the sleep effect over each sleeper
  std::string clockAppearClip = "clockAppear";
  std::string clockArlamClip = "clockAlarm";
  std::string sleepAudio = "sleep";
  std::string wakeupAudio = "wakeup";
  engine::Ref<engine::AudioSource> clockAudioSource;  // the clock's sounds
  engine::Ref<engine::AudioSource> birdSleepSource;   // falling asleep and waking

  // ---- run time ----
  int idBirdHasClock = 0;
  engine::Ref<BirdBase> birdHasClock;
  std::vector<engine::Ref<BirdBase>> birdsSleep;
  std::vector<engine::ObjectRef> ZsleepLst;
  // Per sleeper, in the same order: still holding its move lock.
  std::vector<bool> asleep;

  void Init(const ExtralPlayData& record, int index) override;
  void CheckExtralHandle(BirdBase* bird, StandingBase* stand, bool isFlyOut) override;
  void ReturnExtralHandle() override {}
  void PlayAnimAppear() override;
  void PlayAnimEnd() override;
  void ResetExtral() override;
  bool IsOpening() const override {
    return ending_ && std::find(asleep.begin(), asleep.end(), true) != asleep.end();
  }

 private:
  // Volume of the falling-asleep sound: a hush under the clock's.
  static constexpr float kSleepVolume = 0.4f;

  engine::Routine Appear();
  engine::Routine Ring();
  bool ending_ = false;
};

}  // namespace puzzle
