#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/core/component.h"

namespace engine {

class Engine;
class Time;
class Tween;

// Which mixer volume a sound follows.
enum class AudioKind { kSfx, kMusic };

// A sound by name, as resources/audio.json describes it. No audio files ship:
// a backend that makes sound builds it from this description.
struct AudioClip {
  std::string name;
  AudioKind kind = AudioKind::kSfx;
  float length = 0.25f;      // seconds at pitch 1
  std::string wave = "sine";  // "sine", "triangle", "square", "noise", "chime"; music: "pad"
  float hz = 0;              // base frequency; 0: derived from the name
  float gain = 1;            // loudness of the tone itself

  explicit operator bool() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

using VoiceId = uint64_t;

// One sound that plays, as a backend sees it. `volume` has the mixer applied.
struct Voice {
  VoiceId id = 0;
  AudioClip clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool oneShot = false;
  std::string source;  // path of the object that plays it
};

// Where sounds go. Every call comes from the main thread.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Start(const Voice& voice) = 0;
  // `finished`: it reached its end; otherwise it was stopped early.
  virtual void Stop(VoiceId id, bool finished) = 0;
  virtual void SetPaused(VoiceId id, bool paused) = 0;
  virtual void SetVolume(VoiceId id, float volume) = 0;
  virtual void SetPitch(VoiceId id, float pitch) = 0;
};

// What a backend was told, with the engine's unscaled time at that moment.
struct AudioEvent {
  enum Kind { kPlay, kOneShot, kStop, kEnd, kPause, kUnPause, kVolume, kPitch };
  Kind kind = kPlay;
  std::string clip;
  std::string source;
  float volume = 0;
  float pitch = 1;
  double time = 0;
  VoiceId voice = 0;
};

// Plays nothing and records everything: the backend of headless runs and tests.
class NullAudioBackend final : public AudioBackend {
 public:
  explicit NullAudioBackend(const Time* time = nullptr) : time_(time) {}

  void Start(const Voice& voice) override;
  void Stop(VoiceId id, bool finished) override;
  void SetPaused(VoiceId id, bool paused) override;
  void SetVolume(VoiceId id, float volume) override;
  void SetPitch(VoiceId id, float pitch) override;

  const std::vector<AudioEvent>& events() const { return events_; }
  // The events of one kind (and clip, when given), in order.
  std::vector<AudioEvent> EventsOf(AudioEvent::Kind kind, std::string_view clip = {}) const;
  void Clear() { events_.clear(); }

 private:
  void Record(AudioEvent::Kind kind, VoiceId id, float volume, float pitch);

  const Time* time_;
  std::unordered_map<VoiceId, Voice> voices_;
  std::vector<AudioEvent> events_;
};

// The engine's audio: the clip catalogue, the mixer's volumes and the backend.
// Sources start voices through it; mixer changes reach every live voice.
class Audio {
 public:
  explicit Audio(Engine& engine);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Replaces the backend (the window installs the SDL one). Live voices are
  // started again on the new one.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The null backend when it is the one in use (tests read what played).
  NullAudioBackend* recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

  // The clip of that name from the table "audio". A name the table lacks is
  // still a clip (a short effect with a tone from its name); it logs once.
  AudioClip Clip(std::string_view name);
  bool HasClip(std::string_view name);

  // Mixer volumes, 0..1; the effective volume is source × kind × master.
  float masterVolume() const { return master_; }
  float musicVolume() const { return music_; }
  float sfxVolume() const { return sfx_; }
  void SetMasterVolume(float volume);
  void SetMusicVolume(float volume);
  void SetSfxVolume(float volume);

  // For sources: `volume` is before the mixer.
  VoiceId Start(const AudioClip& clip, AudioKind group, float volume, float pitch, bool loop, bool oneShot,
                std::string source);
  void Stop(VoiceId id, bool finished = false);
  void SetPaused(VoiceId id, bool paused);
  void SetVolume(VoiceId id, float volume);
  void SetPitch(VoiceId id, float pitch);
  size_t liveVoices() const { return live_.size(); }

 private:
  struct Live {
    Voice voice;     // volume before the mixer
    AudioKind group;
    bool paused = false;
  };
  float Mixed(const Live& live) const;
  void RemixAll();
  void LoadTable();

  Engine& engine_;
  std::unique_ptr<AudioBackend> backend_;
  float master_ = 1;
  float music_ = 1;
  float sfx_ = 1;
  VoiceId nextId_ = 1;
  std::unordered_map<VoiceId, Live> live_;
  bool tableLoaded_ = false;
  std::unordered_map<std::string, AudioClip> clips_;
  std::vector<std::string> missing_;
};

// A sound player on an object (a bird's wing source, the music source).
// Playback time runs in the frame step on unscaled time, so sounds go on when
// the game's time scale is 0. A clip played once stops after its length
// divided by the pitch. Hiding or removing the object stops its sounds; the
// app going to the background pauses them.
class AudioSource : public Component {
 public:
  // Designer values (set before the hooks run, or at any time).
  AudioClip clip;
  bool loop = false;
  bool playOnAwake = false;
  // The mixer volume it follows; unset: the clip's kind.
  std::optional<AudioKind> group;

  float volume() const { return volume_; }
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  // Plays `clip` from the start (replacing what this source's clip was playing).
  void Play();
  // Plays `clip` after `seconds` of unscaled time; a later Play or Stop cancels it.
  void PlayDelayed(float seconds);
  // Plays another clip over whatever plays, at volume × volumeScale.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  // Stops the clip, every one-shot and a pending delayed play.
  void Stop();
  void Pause();
  void UnPause();

  // The clip plays (or waits for its delayed start) and is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the clip.
  float playbackTime() const { return static_cast<float>(main_ ? main_->time : 0); }
  size_t oneShotsPlaying() const { return oneShots_.size(); }

  // Moves playback on by `seconds` (the frame step calls it with unscaled time).
  void Advance(float seconds);

 protected:
  void OnShown() override;
  void OnFrame() override;
  void OnHidden() override;
  void OnRemoved() override;
  void OnAppPause(bool paused) override;

 private:
  struct Playing {
    VoiceId id;
    double time;
    double length;
    bool loop;
    float scale;
  };
  AudioKind GroupOf(const AudioClip& c) const { return group ? *group : c.kind; }
  float VoiceVolume(float scale) const { return mute_ ? 0 : volume_ * scale; }
  void StartMain();
  void ForEachVoice(const auto& fn);

  float volume_ = 1;
  float pitch_ = 1;
  bool mute_ = false;
  bool paused_ = false;
  bool appPaused_ = false;
  std::optional<Playing> main_;
  std::vector<Playing> oneShots_;
  std::optional<double> delayLeft_;
};

// Fades a source's volume to `to` over `duration` seconds of game time; the
// tween dies with the source.
Tween TweenVolume(AudioSource& source, float to, float duration);

}  // namespace engine
