#include "platform/engine/audio/tone_mixer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr double kAttack = 0.006;  // seconds: long enough to avoid a click

// A major pentatonic scale: any two clip tones sound well together.
constexpr int kPentatonic[] = {0, 2, 4, 7, 9};

uint32_t Fnv1a(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

float Semitones(float hz, int steps) { return hz * std::pow(2.0f, static_cast<float>(steps) / 12.0f); }

}  // namespace

ToneMixer::ToneMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

float ToneMixer::FrequencyFor(std::string_view name, bool music) {
  const uint32_t h = Fnv1a(name);
  const int degree = kPentatonic[h % 5];
  const int octave = static_cast<int>((h / 5) % 2);
  const float root = music ? 130.81f : 523.25f;  // C3 for music, C5 for effects
  return Semitones(root, degree + 12 * octave);
}

void ToneMixer::Push(Command command) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(command));
}

void ToneMixer::Start(const Voice& voice) { Push({Command::kStart, voice.id, voice, 0}); }
void ToneMixer::Stop(VoiceId id) { Push({Command::kStop, id, {}, 0}); }
void ToneMixer::SetPaused(VoiceId id, bool paused) {
  Push({paused ? Command::kPause : Command::kResume, id, {}, 0});
}
void ToneMixer::SetVolume(VoiceId id, float volume) { Push({Command::kVolume, id, {}, volume}); }
void ToneMixer::SetPitch(VoiceId id, float pitch) { Push({Command::kPitch, id, {}, pitch}); }

void ToneMixer::TakeCommands() {
  {
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    taken_.swap(pending_);
  }
  for (Command& c : taken_) {
    auto it = std::find_if(tones_.begin(), tones_.end(), [&](const Tone& t) { return t.id == c.id; });
    switch (c.kind) {
      case Command::kStart: {
        const AudioClip& clip = c.voice.clip;
        const bool music = clip.kind == AudioKind::kMusic;
        Wave wave = music ? Wave::kPad : Wave::kSine;
        if (clip.wave == "triangle") wave = Wave::kTriangle;
        else if (clip.wave == "square") wave = Wave::kSquare;
        else if (clip.wave == "noise") wave = Wave::kNoise;
        else if (clip.wave == "chime") wave = Wave::kChime;
        else if (clip.wave == "pad") wave = Wave::kPad;
        Tone t{c.id,
               wave,
               clip.hz > 0 ? clip.hz : FrequencyFor(clip.name, music),
               std::clamp(clip.gain, 0.0f, 2.0f),
               c.voice.volume,
               c.voice.pitch,
               std::max(0.01, static_cast<double>(clip.length)),
               c.voice.loop};
        t.noise ^= Fnv1a(clip.name) | 1u;
        if (it != tones_.end()) *it = t;
        else tones_.push_back(t);
        break;
      }
      case Command::kStop:
        if (it != tones_.end()) tones_.erase(it);
        break;
      case Command::kPause:
      case Command::kResume:
        if (it != tones_.end()) it->paused = c.kind == Command::kPause;
        break;
      case Command::kVolume:
        if (it != tones_.end()) it->volume = c.value;
        break;
      case Command::kPitch:
        if (it != tones_.end()) it->pitch = c.value;
        break;
    }
  }
  taken_.clear();
}

float ToneMixer::Sample(Tone& t) {
  const double dt = 1.0 / sampleRate_;
  const double pos = t.position;
  const double len = t.length;
  const float hz = t.hz * std::max(t.pitch, 0.01f);
  t.phase += hz * dt;
  if (t.phase > 1e6) t.phase -= std::floor(t.phase);
  t.position += dt * t.pitch;
  const double ph = t.phase - std::floor(t.phase);
  const float attack = static_cast<float>(std::min(1.0, pos / kAttack));
  const float left = static_cast<float>(std::clamp(1.0 - pos / len, 0.0, 1.0));
  float s = 0;
  switch (t.wave) {
    case Wave::kSine:
      s = static_cast<float>(std::sin(kTau * ph)) * left * left;
      break;
    case Wave::kTriangle:
      s = static_cast<float>(4 * std::fabs(ph - 0.5) - 1) * left * left;
      break;
    case Wave::kSquare:  // rounded, so it buzzes rather than rasps
      s = std::tanh(3.0f * static_cast<float>(std::sin(kTau * ph))) * 0.5f * left * left;
      break;
    case Wave::kNoise: {
      t.noise ^= t.noise << 13;
      t.noise ^= t.noise >> 17;
      t.noise ^= t.noise << 5;
      const float white = static_cast<float>(t.noise) / 4294967295.0f * 2 - 1;
      const float k = std::clamp(hz / 4000.0f, 0.02f, 0.9f) * (0.3f + 0.7f * left);
      t.lowpass += k * (white - t.lowpass);
      s = t.lowpass * left;
      break;
    }
    case Wave::kChime: {
      // Two strikes, the second a fifth higher halfway through.
      const double second = std::max(0.0, pos - len * 0.35);
      const float d1 = static_cast<float>(std::exp(-pos * 6 / len));
      const float d2 = second > 0 ? static_cast<float>(std::exp(-second * 6 / len)) : 0;
      s = 0.6f * d1 * static_cast<float>(std::sin(kTau * ph) + 0.3 * std::sin(kTau * ph * 2.01)) +
          0.5f * d2 * static_cast<float>(std::sin(kTau * ph * 1.5));
      s *= std::min(1.0f, left * 8);
      break;
    }
    case Wave::kPad: {
      // Four chords over the loop, each faded in and out so the wrap is seamless.
      static constexpr int kChords[4][3] = {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}};
      const double bar = len / 4;
      const double loopPos = std::fmod(pos, len);
      const int chord = std::clamp(static_cast<int>(loopPos / bar), 0, 3);
      const double inBar = (loopPos - chord * bar) / bar;
      const float swell = static_cast<float>(std::sin(kTau * 0.5 * inBar));
      for (int note : kChords[chord]) {
        s += static_cast<float>(std::sin(kTau * ph * std::pow(2.0, note / 12.0)));
      }
      s *= 0.22f * swell * swell;
      return s * t.gain * t.volume * attack;
    }
  }
  return s * t.gain * t.volume * attack;
}

void ToneMixer::Mix(float* out, int frames) {
  TakeCommands();
  for (int i = 0; i < frames; ++i) out[i] = 0;
  for (Tone& t : tones_) {
    if (t.paused) continue;
    for (int i = 0; i < frames; ++i) {
      if (!t.loop && t.position >= t.length) break;
      if (t.loop && t.position >= t.length) t.position -= t.length;
      out[i] += Sample(t) * 0.5f;
    }
  }
  std::erase_if(tones_, [](const Tone& t) { return !t.loop && t.position >= t.length; });
  for (int i = 0; i < frames; ++i) out[i] = std::tanh(out[i]);
  voiceCount_.store(tones_.size(), std::memory_order_release);
  blocks_.fetch_add(1, std::memory_order_acq_rel);
  blockMixed_.notify_all();
}

bool ToneMixer::AwaitBlocks(uint64_t count, std::chrono::steady_clock::time_point deadline) const {
  std::unique_lock lock(blocksMutex_);
  return blockMixed_.wait_until(lock, deadline, [&] { return blocksMixed() >= count; });
}

}  // namespace engine
