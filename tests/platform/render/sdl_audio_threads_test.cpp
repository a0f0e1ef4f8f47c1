#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"

namespace sdl {
namespace {

// Waits until the device thread has taken every call made so far (two more
// mixed blocks); bounded so a dead device fails instead of hanging.
bool DeviceCaughtUp(const engine::ToneMixer& mixer) {
  return mixer.AwaitBlocks(mixer.blocksMixed() + 2, std::chrono::steady_clock::now() + std::chrono::seconds(30));
}

// SDL's dummy driver runs a real callback thread without a sound card, so the
// hand-over from the game thread to SDL's mixing thread is exercised for real.
class SdlAudioThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioThreadsTest, VoicesReachTheCallbackThreadAndLeaveIt) {
  auto backend = SdlAudioBackend::Open(8000);
  ASSERT_NE(backend, nullptr);
  engine::Voice v;
  v.id = 7;
  v.clip.name = "click";
  v.clip.length = 60;
  backend->Start(v);
  ASSERT_TRUE(DeviceCaughtUp(backend->mixer()));
  EXPECT_EQ(backend->mixer().voiceCount(), 1u);
  backend->SetVolume(7, 0.5f);
  backend->SetPaused(7, true);
  backend->Stop(7, false);
  ASSERT_TRUE(DeviceCaughtUp(backend->mixer()));
  EXPECT_EQ(backend->mixer().voiceCount(), 0u);
  EXPECT_TRUE(DeviceCaughtUp(backend->mixer())) << "the device keeps pulling";
  backend.reset();  // closes the device and joins its thread
}

TEST_F(SdlAudioThreadsTest, InstalledBackendPlaysWhatSourcesPlay) {
  engine::HeadlessApp app;
  ASSERT_TRUE(InstallAudio(app.engine()));
  auto* backend = dynamic_cast<SdlAudioBackend*>(&app.engine().audio().backend());
  ASSERT_NE(backend, nullptr);
  auto* source = app.engine().CreateObject("Music")->AddComponent<engine::AudioSource>();
  source->clip.name = "bgMusic";
  source->clip.kind = engine::AudioKind::kMusic;
  source->clip.length = 8;
  source->loop = true;
  source->Play();
  ASSERT_TRUE(DeviceCaughtUp(backend->mixer()));
  EXPECT_EQ(backend->mixer().voiceCount(), 1u);
  source->Stop();
  ASSERT_TRUE(DeviceCaughtUp(backend->mixer()));
  EXPECT_EQ(backend->mixer().voiceCount(), 0u);
}

}  // namespace
}  // namespace sdl
