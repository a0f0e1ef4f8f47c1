/*
 * Each call takes one of two routes. When a music manager exists, the clip goes to it at once,
 * before the sound setting or the gaps kept here are looked at. Without one, the functions check
 * the player's setting themselves and play on the given source or through the engine's audio, and
 * named sounds also pass through the gap table.
 */
#include "puzzle/play/board_sounds.h"

#include <map>

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "shell/profile/use_profile.h"

namespace puzzle {
namespace {

// When each named sound may play again, per engine (no root only).
struct SoundGaps {
  explicit SoundGaps(engine::Engine&) {}
  // Game time per name from which it may play again. A name not yet in the map reads as 0, so its
  // first play is let through.
  std::map<NameMusic, double> openAt;
};

bool SoundOn() { return shell::UseProfile::Current().OnSound(); }

void PlayEffect(std::string_view clip) {
  engine::Audio& audio = engine::Engine::Current().audio();
  audio.Start(audio.Clip(clip), engine::AudioKind::kSfx, 1, 1, false, true, "board");
}

}  // namespace

// A name without a case gets 0, so it may repeat even within the same frame.
float GapOf(NameMusic name) {
  switch (name) {
    case NameMusic::Fly:
      return 0.08f;
    case NameMusic::FlyOut:
      return 0.1f;
    case NameMusic::Idle:
      return 1.5f;
    default:
      return 0;
  }
}

void PlayOneShot(NameMusic name, std::string_view clip, engine::AudioSource* source) {
  if (clip.empty() || !engine::Engine::HasCurrent()) return;
  engine::Engine& e = engine::Engine::Current();
  if (shell::MusicManager* music = shell::MusicManager::Instance()) {
    if (source) {
      music->PlayOneShot(name, e.audio().Clip(clip), *source);
    } else {
      music->PlayOneShot(name, e.audio().Clip(clip), shell::MusicManager::SourceAudio::Effect);
    }
    return;
  }
  // With no manager a named sound needs a source: a null one means silence here, while the
  // overload without a name falls back to an effect sound.
  if (!source || !SoundOn()) return;
  // The reference writes straight into the table, which is keyed by name and not by source, so all
  // birds share one gap. A Fly at 10.00 sets 10.08: another bird's Fly at 10.05 is dropped, one at
  // 10.08 plays.
  double& openAt = e.Extension<SoundGaps>().openAt[name];
  const double now = e.time().time();
  if (now < openAt) return;
  openAt = now + GapOf(name);
  // The other overload leaves its own volume on the source, so full volume is set again before
  // each named play.
  source->SetVolume(1);
  source->PlayOneShot(e.audio().Clip(clip));
}

void PlayOneShot(std::string_view clip, engine::AudioSource* source, float volume) {
  if (clip.empty() || !engine::Engine::HasCurrent()) return;
  if (!source) {
    PlaySingle(clip);
    return;
  }
  engine::Audio& audio = engine::Engine::Current().audio();
  if (shell::MusicManager* music = shell::MusicManager::Instance()) {
    music->PlayOneShot(audio.Clip(clip), *source, volume);
    return;
  }
  if (!SoundOn()) return;
  source->SetVolume(volume);
  source->PlayOneShot(audio.Clip(clip));
}

void PlaySingle(std::string_view clip) {
  if (clip.empty() || !engine::Engine::HasCurrent()) return;
  if (shell::MusicManager* music = shell::MusicManager::Instance()) {
    music->PlaySingle(engine::Engine::Current().audio().Clip(clip), shell::MusicManager::SourceAudio::Effect);
    return;
  }
  if (SoundOn()) PlayEffect(clip);
}

void PlayWinSound() {
  if (!engine::Engine::HasCurrent()) return;
  if (shell::MusicManager* music = shell::MusicManager::Instance()) {
    music->PlayWinSound();
    return;
  }
  const shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.OnMusic() && profile.OnSound()) PlayEffect("win");
}

}  // namespace puzzle
