#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/audio/audio.h"
#include "platform/engine/audio/tone_mixer.h"

namespace engine {
class Engine;
}

namespace sdl {

// Plays the engine's voices through an SDL2 audio device as generated tones.
// The device's callback thread mixes; every AudioBackend call comes from the
// main thread and is handed over through the ToneMixer's command list.
class SdlAudioBackend final : public engine::AudioBackend {
 public:
  // Opens the default output device (SDL_AUDIODRIVER picks the driver);
  // nullptr, with a warning line, when there is none.
  static std::unique_ptr<SdlAudioBackend> Open(int sampleRate = 48000);
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  void Start(const engine::Voice& voice) override { mixer_.Start(voice); }
  void Stop(engine::VoiceId id, bool /*finished*/) override { mixer_.Stop(id); }
  void SetPaused(engine::VoiceId id, bool paused) override { mixer_.SetPaused(id, paused); }
  void SetVolume(engine::VoiceId id, float volume) override { mixer_.SetVolume(id, volume); }
  void SetPitch(engine::VoiceId id, float pitch) override { mixer_.SetPitch(id, pitch); }

  const engine::ToneMixer& mixer() const { return mixer_; }

 private:
  SdlAudioBackend(uint32_t device, int sampleRate);
  static void Callback(void* self, uint8_t* stream, int bytes);

  engine::ToneMixer mixer_;
  uint32_t device_ = 0;
};

// Puts the SDL backend under the engine's audio when a device opens; the
// null backend stays otherwise (the game runs silent). True when it opened.
bool InstallAudio(engine::Engine& engine);

}  // namespace sdl
