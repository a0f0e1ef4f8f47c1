#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/engine/audio/tone_mixer.h"

namespace engine {
namespace {

// The game thread hands voices to a device thread that mixes without pause,
// as the SDL callback does. The voices' state must cross only through the
// mixer's command list (ThreadSanitizer checks that), and every command must
// arrive even when the device thread finds the lock busy.
TEST(AudioThreadsTest, VoicesCrossToTheMixingThreadWhileItMixes) {
  ToneMixer mixer(8000);
  std::atomic<bool> quit{false};
  std::atomic<bool> badSample{false};
  std::thread device([&] {
    std::vector<float> block(256);
    while (!quit.load(std::memory_order_acquire)) {
      mixer.Mix(block.data(), static_cast<int>(block.size()));
      for (float s : block) {
        if (!std::isfinite(s) || std::fabs(s) > 1.0f) badSample = true;
      }
    }
  });

  constexpr int kVoices = 200;
  for (int i = 1; i <= kVoices; ++i) {
    Voice v;
    v.id = static_cast<VoiceId>(i);
    v.clip.name = "voice" + std::to_string(i % 7);
    v.clip.wave = i % 2 ? "noise" : "chime";
    v.clip.length = 100;  // long enough that only Stop ends them
    v.volume = 0.3f;
    mixer.Start(v);
    mixer.SetVolume(v.id, 0.2f);
    mixer.SetPitch(v.id, 1.0f + static_cast<float>(i % 3) * 0.1f);
    if (i % 3 == 0) mixer.SetPaused(v.id, true);
  }
  // Once two more blocks are mixed the device thread holds every voice;
  // then stop them all.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  ASSERT_TRUE(mixer.AwaitBlocks(mixer.blocksMixed() + 2, deadline));
  EXPECT_EQ(mixer.voiceCount(), static_cast<size_t>(kVoices));
  for (int i = 1; i <= kVoices; ++i) mixer.Stop(static_cast<VoiceId>(i));
  ASSERT_TRUE(mixer.AwaitBlocks(mixer.blocksMixed() + 2, deadline));
  EXPECT_EQ(mixer.voiceCount(), 0u);

  quit = true;
  device.join();
  EXPECT_FALSE(badSample);
  EXPECT_GT(mixer.blocksMixed(), 0u);
}

}  // namespace
}  // namespace engine
