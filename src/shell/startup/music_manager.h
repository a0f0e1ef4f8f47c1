#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace shell {

// Named sounds that may not restart more often than their gap.
enum class NameMusic : int {
  None = 0, Fly = 1, FlyOut = 2, Idle = 3, Beep = 4, Do = 5, La = 6,
  Correct = 7, Wrong = 8, Friction = 9, PuchSound = 10, Scratch = 11,
};

// One named sound (designer data): its clip and its minimum gap.
struct MusicData {
  NameMusic name = NameMusic::None;
  // Seconds of game time between two plays.
  float spaceDelayTime = 0;
  // Seconds left before it may play again, and whether that gap is running.
  float timmer = 0;
  bool isActiving = false;
  engine::AudioClip audioClip;
};

// The game's one audio service, on the application root: background music,
// effects, interface sounds, the click and the win jingle, and named sounds
// spaced by their gaps. The player's switches (UseProfile::OnMusic,
// OnSound) gate everything.
//
// Loudness has one place: the engine mixer, which the switches drive (music
// 0.7 or 0, effects 1 or 0), both at Init and at each switch change (the
// profile setters). The sources themselves play at 1 while their switch is
// on, so music keeps one level whichever way it was started.
class MusicManager : public engine::Component {
 public:
  enum class SourceAudio : int { Music = 0, Effect = 1, UI = 2 };

  static constexpr std::string_view MASTER_KEY = "MASTER_KEY";
  static constexpr std::string_view MUSIC_KEY = "MUSIC_KEY";
  static constexpr std::string_view SOUND_KEY = "SOUND_KEY";
  static constexpr float MIN_VALUE = -80;
  static constexpr float MAX_VALUE = 0;
  // The mixer's music level while music is on.
  static constexpr float kMusicLevel = 0.7f;

  // ---- designer values ----
  std::map<NameMusic, MusicData> clips;
  engine::Ref<engine::AudioSource> effectSource;
  engine::Ref<engine::AudioSource> musicSource;
  engine::Ref<engine::AudioSource> soundUISource;
  float lowPitchRange = 0.95f;
  float highPitchRange = 1.05f;
  // Start delay of a new music clip, seconds.
  float delayTime = 0.5f;
  engine::AudioClip winMusic;
  engine::AudioClip BGMusic;
  engine::AudioClip clickSound;
  // The decoration scene's own named sounds, while that scene is loaded.
  std::map<NameMusic, MusicData>* homeDecorClips = nullptr;

  // The root's audio service, or nullptr.
  static MusicManager* Instance();

  // 1 when the switch is on, else 0.
  float MusicVolume() const;
  float SoundVolume() const;
  // The raw preference "MASTER_KEY" (0 when missing); nothing sets it.
  float MasterVolume() const;

  // Volumes from the switches; called once by the root's start-up.
  void Init();
  // The mixer's music and effect levels.
  void SetMusicVolume(float level);
  void SetSoundVolume(float level);

  // ---- music ----
  // From the start, without a switch test (music off has the level at 0).
  void PlayBGMusic();
  void PlayBGHomeDecor(const engine::AudioClip& clip);
  // Nothing for no clip or the current one; otherwise the sources follow the
  // switches and the clip starts after delayTime.
  void PlayMusic(const engine::AudioClip& clip);
  void RandomizeMusic(const std::vector<engine::AudioClip>& list);
  void PauseBGMusic();
  void ResumeBGMusic();
  void PauseMusic() { PauseBGMusic(); }
  void UnPauseMusic() { ResumeBGMusic(); }
  void StopMusic();
  bool IsMusicPlaying() const;
  const engine::AudioClip& currentMusic() const { return currentMusic_; }

  // ---- effects ----
  // UI or Effect: with sound on, that source's clip replaced and played from
  // the start. Music: with music on, the music source plays it.
  void PlaySingle(const engine::AudioClip& clip, SourceAudio source);
  // Effect: with sound on, over whatever plays there. Music: with music on.
  // UI: nothing.
  void PlayOneShot(const engine::AudioClip& clip, SourceAudio source);
  // With sound on, the source at `volume` plays the clip once.
  void PlayOneShot(const engine::AudioClip& clip, SourceAudio source, float volume);
  // The same on a source of the caller's own (an obstacle's, a bird's), so
  // its sounds do not pile onto the shared effect source.
  void PlayOneShot(const engine::AudioClip& clip, engine::AudioSource& source, float volume);
  void PlayClickSound();
  // Only when music and sound are both on.
  void PlayWinSound();
  void RandomizeSfx(const std::vector<engine::AudioClip>& list);

  // Named sounds: nothing unless sound is on, the name is known and its gap
  // is over; then the gap restarts and the sound plays.
  void PlayOneShot(NameMusic name);
  void PlayOneShot(NameMusic name, const engine::AudioClip& clip);
  void PlayOneShot(NameMusic name, const engine::AudioClip& clip, SourceAudio source);
  // On the caller's own source, at volume 1.
  void PlayOneShot(NameMusic name, const engine::AudioClip& clip, engine::AudioSource& source);
  void PlayOneShotHomeDecorSound(NameMusic name);

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  engine::AudioSource* Source(SourceAudio source) const;
  // Starts the gap of a named sound; false when it may not play now.
  static bool TakeGap(std::map<NameMusic, MusicData>& table, NameMusic name, bool soundOn);

  engine::AudioClip currentMusic_;
};

// Starts a music clip through the root's audio when it starts.
class PlayMusic : public engine::Component {
 public:
  engine::AudioClip musicClip;

 protected:
  void OnStarted() override;
};

// Plays an effect clip once each time it is shown.
class PlayOnAwake : public engine::Component {
 public:
  engine::AudioClip audioClip;

 protected:
  void OnShown() override;
};

}  // namespace shell
