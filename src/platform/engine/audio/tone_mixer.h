#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/engine/audio/audio.h"

namespace engine {

// Makes the stand-in sounds: a short tone per clip (its pitch from the clip's
// name unless the table gives one, with a soft envelope) and a gentle chord
// loop for music.
//
// Threads: the control calls come from the main thread; Mix runs on the audio
// device's thread. Commands cross in a mutex-guarded list that Mix takes with
// try_lock, so the device thread never waits on the game (a busy lock only
// delays the commands to the next block). The voices themselves belong to the
// device thread alone.
class ToneMixer {
 public:
  explicit ToneMixer(int sampleRate = 48000);

  // Main thread.
  void Start(const Voice& voice);
  void Stop(VoiceId id);
  void SetPaused(VoiceId id, bool paused);
  void SetVolume(VoiceId id, float volume);
  void SetPitch(VoiceId id, float pitch);

  // Device thread: writes `frames` mono samples in -1..1.
  void Mix(float* out, int frames);

  // Any thread: voices the device thread held after its last block, and blocks so far.
  size_t voiceCount() const { return voiceCount_.load(std::memory_order_acquire); }
  uint64_t blocksMixed() const { return blocks_.load(std::memory_order_acquire); }
  // Any thread but the device's: blocks until `count` blocks are mixed, or
  // `deadline` passes (false). The device thread's idle signal: once a block
  // begun after a control call is mixed, the call has reached it, so a test
  // waits for blocksMixed() + 2 after its last call.
  bool AwaitBlocks(uint64_t count, std::chrono::steady_clock::time_point deadline) const;
  int sampleRate() const { return sampleRate_; }

  // The base frequency a clip named `name` plays at when the table gives none.
  static float FrequencyFor(std::string_view name, bool music);

 private:
  enum class Wave { kSine, kTriangle, kSquare, kNoise, kChime, kPad };
  struct Command {
    enum Kind { kStart, kStop, kPause, kResume, kVolume, kPitch } kind;
    VoiceId id;
    Voice voice;  // kStart only
    float value = 0;
  };
  struct Tone {
    VoiceId id;
    Wave wave;
    float hz;
    float gain;
    float volume;
    float pitch;
    double length;  // seconds
    bool loop;
    bool paused = false;
    double position = 0;  // seconds into the sound
    double phase = 0;     // cycles of the base tone
    uint32_t noise = 0x9e3779b9u;
    float lowpass = 0;
  };

  void Push(Command command);
  void TakeCommands();
  float Sample(Tone& t);

  const int sampleRate_;
  std::mutex mutex_;
  std::vector<Command> pending_;  // guarded by mutex_
  std::vector<Command> taken_;    // device thread
  std::vector<Tone> tones_;       // device thread
  std::atomic<size_t> voiceCount_{0};
  std::atomic<uint64_t> blocks_{0};
  // Signalled after each block without the device thread taking a lock, so a
  // waiter may miss one block's signal and wake at the next.
  mutable std::mutex blocksMutex_;
  mutable std::condition_variable blockMixed_;
};

}  // namespace engine
