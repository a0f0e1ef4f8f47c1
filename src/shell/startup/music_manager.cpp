/*
 * Plays music, effects, interface clicks and named sounds through three designer-assigned sources,
 * reading the player's switches from UseProfile at the moment of a call. Init sets the mixer
 * levels and source volumes; later calls swap clips on a source or overlay them. Named sounds pass
 * through TakeGap, which starts a countdown that OnFrame runs down, so their spacing depends on
 * the component receiving frames. PlayMusic and PlayOnAwake are small components that reach the
 * live manager through Instance().
 */
#include "shell/startup/music_manager.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/instance_slot.h"
#include "platform/engine/core/object.h"
#include "platform/engine/core/random.h"
#include "shell/profile/use_profile.h"

namespace shell {
namespace {

using Slot = engine::InstanceSlot<MusicManager>;

}  // namespace

MusicManager* MusicManager::Instance() {
  MusicManager* live = Slot::Current();
  return live && !live->removed() ? live : nullptr;
}

void MusicManager::OnCreated() { Slot::Of(engine()) = RefAs<MusicManager>(); }

void MusicManager::OnRemoved() {
  Slot::Release(engine(), this);
}

float MusicManager::MusicVolume() const { return UseProfile::Current().OnMusic() ? 1.0f : 0.0f; }
float MusicManager::SoundVolume() const { return UseProfile::Current().OnSound() ? 1.0f : 0.0f; }
float MusicManager::MasterVolume() const { return engine().prefs().GetFloat(MASTER_KEY, 0.0f); }

// Gives nullptr for an unassigned source as well as for a value outside the enum, so callers test
// the result before using it.
engine::AudioSource* MusicManager::Source(SourceAudio source) const {
  switch (source) {
    case SourceAudio::Music: return musicSource.get();
    case SourceAudio::Effect: return effectSource.get();
    case SourceAudio::UI: return soundUISource.get();
  }
  return nullptr;
}

// With music on, the mixer's music level becomes 0.7 and the music source's volume 1; with it off,
// both become 0. Effects use 1 or 0 in both places. The interface source's own volume is left
// alone.
void MusicManager::Init() {
  UseProfile profile = UseProfile::Current();
  SetMusicVolume(profile.OnMusic() ? kMusicLevel : 0.0f);
  SetSoundVolume(profile.OnSound() ? 1.0f : 0.0f);
  if (auto* music = musicSource.get()) music->SetVolume(MusicVolume());
  if (auto* effect = effectSource.get()) effect->SetVolume(SoundVolume());
}

void MusicManager::SetMusicVolume(float level) { engine().audio().SetMusicVolume(level); }
void MusicManager::SetSoundVolume(float level) { engine().audio().SetSfxVolume(level); }

void MusicManager::PlayBGMusic() {
  auto* music = musicSource.get();
  if (!music || !BGMusic) return;
  music->clip = BGMusic;
  music->Play();
}

void MusicManager::PlayBGHomeDecor(const engine::AudioClip& clip) {
  auto* music = musicSource.get();
  if (!music || !clip) return;
  music->clip = clip;
  music->Play();
}

void MusicManager::PlayMusic(const engine::AudioClip& clip) {
  if (!clip || clip == currentMusic_) return;
  auto* music = musicSource.get();
  if (!music) return;
  music->SetVolume(MusicVolume());
  if (auto* effect = effectSource.get()) effect->SetVolume(SoundVolume());
  // Recorded only once the source is known to exist; otherwise a later call with the same clip
  // would be turned away as current though it never played.
  currentMusic_ = clip;
  // The old clip stops at once and the new one follows after delayTime, so by default there is
  // half a second of silence between them.
  music->Stop();
  music->clip = clip;
  music->PlayDelayed(delayTime);
}

void MusicManager::RandomizeMusic(const std::vector<engine::AudioClip>& list) {
  if (list.empty()) return;
  // The index relies on the integer Range leaving out its upper bound: a list of 3 may draw 0, 1
  // or 2. An empty list has already returned.
  const engine::AudioClip& clip = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  auto* music = musicSource.get();
  if (!clip || clip == currentMusic_ || !music) return;
  currentMusic_ = clip;
  music->Stop();
  music->clip = clip;
  music->PlayDelayed(delayTime);
}

void MusicManager::PauseBGMusic() {
  if (auto* music = musicSource.get()) music->Pause();
}
void MusicManager::ResumeBGMusic() {
  if (auto* music = musicSource.get()) music->UnPause();
}
void MusicManager::StopMusic() {
  if (auto* music = musicSource.get()) music->Stop();
}
bool MusicManager::IsMusicPlaying() const {
  auto* music = musicSource.get();
  return music && music->isPlaying();
}

void MusicManager::PlaySingle(const engine::AudioClip& clip, SourceAudio source) {
  if (!clip) return;
  UseProfile profile = UseProfile::Current();
  engine::AudioSource* target = Source(source);
  if (!target) return;
  if (source == SourceAudio::Music) {
    if (!profile.OnMusic()) return;
  } else if (!profile.OnSound()) {
    return;
  }
  target->clip = clip;
  target->Play();
}

void MusicManager::PlayOneShot(const engine::AudioClip& clip, SourceAudio source) {
  if (!clip) return;
  UseProfile profile = UseProfile::Current();
  if (source == SourceAudio::Effect && profile.OnSound()) {
    if (auto* effect = effectSource.get()) effect->PlayOneShot(clip);
  } else if (source == SourceAudio::Music && profile.OnMusic()) {
    if (auto* music = musicSource.get()) music->PlayOneShot(clip);
  }
}

void MusicManager::PlayOneShot(const engine::AudioClip& clip, SourceAudio source, float volume) {
  if (engine::AudioSource* target = Source(source)) PlayOneShot(clip, *target, volume);
}

void MusicManager::PlayOneShot(const engine::AudioClip& clip, engine::AudioSource& source, float volume) {
  if (!clip || !UseProfile::Current().OnSound()) return;
  // The volume is set on the source itself, not just for this clip, so it remains for later sounds
  // there until something sets it again.
  source.SetVolume(volume);
  source.PlayOneShot(clip);
}

void MusicManager::PlayClickSound() { PlaySingle(clickSound, SourceAudio::UI); }

void MusicManager::PlayWinSound() {
  if (UseProfile::Current().OnMusic()) PlaySingle(winMusic, SourceAudio::Effect);
}

void MusicManager::RandomizeSfx(const std::vector<engine::AudioClip>& list) {
  auto* effect = effectSource.get();
  if (list.empty() || !effect) return;
  const engine::AudioClip& clip = list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  effect->SetPitch(engine::Random::Range(lowPitchRange, highPitchRange));
  effect->clip = clip;
  effect->Play();
}

bool MusicManager::TakeGap(std::map<NameMusic, MusicData>& table, NameMusic name, bool soundOn) {
  if (!soundOn) return false;
  auto it = table.find(name);
  if (it == table.end() || it->second.timmer > 0) return false;
  it->second.timmer = it->second.spaceDelayTime;
  it->second.isActiving = true;
  return true;
}

void MusicManager::PlayOneShot(NameMusic name) {
  if (!TakeGap(clips, name, UseProfile::Current().OnSound())) return;
  if (auto* effect = effectSource.get()) {
    // TakeGap has already found this name, so the subscript cannot insert an empty entry.
    // Assigning the clip and calling Play replaces the source's current clip instead of overlaying
    // it.
    effect->clip = clips[name].audioClip;
    effect->Play();
  }
}

void MusicManager::PlayOneShot(NameMusic name, const engine::AudioClip& clip) {
  if (!TakeGap(clips, name, UseProfile::Current().OnSound())) return;
  if (auto* effect = effectSource.get()) effect->PlayOneShot(clip);
}

void MusicManager::PlayOneShot(NameMusic name, const engine::AudioClip& clip, SourceAudio source) {
  if (!TakeGap(clips, name, UseProfile::Current().OnSound())) return;
  if (engine::AudioSource* target = Source(source)) {
    target->SetVolume(1);
    target->PlayOneShot(clip);
  }
}

void MusicManager::PlayOneShot(NameMusic name, const engine::AudioClip& clip, engine::AudioSource& source) {
  if (!TakeGap(clips, name, UseProfile::Current().OnSound())) return;
  PlayOneShot(clip, source, 1);
}

// The homeDecorClips pointer may be null, so it is tested before being dereferenced. Its gaps are
// separate from those in clips, even for the same name.
void MusicManager::PlayOneShotHomeDecorSound(NameMusic name) {
  if (!homeDecorClips || !TakeGap(*homeDecorClips, name, UseProfile::Current().OnSound())) return;
  if (auto* effect = effectSource.get()) effect->PlayOneShot((*homeDecorClips)[name].audioClip);
}

void MusicManager::OnFrame() {
  const float step = time().deltaTime();
  auto tick = [step](std::map<NameMusic, MusicData>& table) {
    for (auto& [name, data] : table) {
      if (!data.isActiving) continue;
      data.timmer -= step;
      // With a gap of 0.5 and frames of 0.2 seconds, timmer goes 0.3, 0.1, then below 0 and is
      // reset to 0, so the sound is free again after the third frame.
      if (data.timmer < 0) {
        data.timmer = 0;
        data.isActiving = false;
      }
    }
  };
  tick(clips);
  if (homeDecorClips) tick(*homeDecorClips);
}

// If this clip is already the current music the call does nothing, so a scene that asks for the
// same track does not restart it.
void PlayMusic::OnStarted() {
  if (MusicManager* music = MusicManager::Instance()) music->PlayMusic(musicClip);
}

void PlayOnAwake::OnShown() {
  if (MusicManager* music = MusicManager::Instance()) {
    music->PlayOneShot(audioClip, MusicManager::SourceAudio::Effect);
  }
}

}  // namespace shell
