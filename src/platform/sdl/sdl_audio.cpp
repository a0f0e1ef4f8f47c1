/*
 * Connects the engine's voices to an SDL output device. InstallAudio opens a backend and hands its
 * ownership to the engine's audio; from then on SDL's audio thread pulls samples from the mixer
 * through Callback. A failed open leaves the engine's current backend in place.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace sdl {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(int sampleRate) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::Log::Warning(engine::Log::Line("audio: no audio (", SDL_GetError(), "); the game runs silent"));
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SdlAudioBackend::Callback;
  // The callback needs the backend, which needs the device id: open paused
  // with a placeholder, then point the callback at the backend before unpausing.
  auto backend = std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(0, sampleRate));
  want.userdata = backend.get();
  SDL_AudioSpec have{};
  // With no allowed changes SDL converts to the device's own format, so Callback can rely on mono
  // floats.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    engine::Log::Warning(engine::Log::Line("audio: no output device (", SDL_GetError(), "); the game runs silent"));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  backend->device_ = device;
  SDL_PauseAudioDevice(device, 0);
  return backend;
}

SdlAudioBackend::SdlAudioBackend(uint32_t device, int sampleRate) : mixer_(sampleRate), device_(device) {}

SdlAudioBackend::~SdlAudioBackend() {
  // Id 0 marks a backend whose device failed to open; Open has already quit the audio subsystem,
  // so a second quit here would unbalance SDL's count.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for the callback to return
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  // One channel, so floats equal frames: 4096 bytes are 1024 samples.
  backend->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

bool InstallAudio(engine::Engine& engine) {
  auto backend = SdlAudioBackend::Open();
  if (!backend) return false;
  engine.audio().SetBackend(std::move(backend));
  return true;
}

}  // namespace sdl
