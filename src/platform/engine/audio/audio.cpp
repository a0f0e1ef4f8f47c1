/*
 * Plays clips as numbered voices: AudioSource decides when they start, pause and end, Audio keeps
 * the live ones and mixes their volumes, and a backend carries them out. A voice's own volume
 * stays unmixed in Audio, so changing a master or group volume only has to recompute the products.
 * Playing time is counted by the source frame by frame, not reported by the backend, so a clip
 * ends when Advance says so. The null backend makes no sound but records each change as an event.
 */
#include "platform/engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/time.h"
#include "platform/engine/timing/tween.h"

namespace engine {
namespace {

// std::clamp would let NaN through, so anything not finite becomes silence; that includes positive
// infinity, which gives 0 and not 1.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }

// Frame deltas are floats; a 0.5 s delay must end on frame 30 at 60 fps.
constexpr double kEpsilon = 1e-4;

}  // namespace

// ---- NullAudioBackend ----

void NullAudioBackend::Start(const Voice& voice) {
  // The voice must be stored before Record, which looks it up by id with at() and would throw
  // otherwise.
  voices_[voice.id] = voice;
  Record(voice.oneShot ? AudioEvent::kOneShot : AudioEvent::kPlay, voice.id, voice.volume, voice.pitch);
}

void NullAudioBackend::Stop(VoiceId id, bool finished) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  // Recorded before the erase because the event takes its clip and source names from the stored
  // voice.
  Record(finished ? AudioEvent::kEnd : AudioEvent::kStop, id, it->second.volume, it->second.pitch);
  voices_.erase(it);
}

void NullAudioBackend::SetPaused(VoiceId id, bool paused) {
  auto it = voices_.find(id);
  if (it == voices_.end()) return;
  Record(paused ? AudioEvent::kPause : AudioEvent::kUnPause, id, it->second.volume, it->second.pitch);
}

void NullAudioBackend::SetVolume(VoiceId id, float volume) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.volume == volume) return;
  it->second.volume = volume;
  Record(AudioEvent::kVolume, id, volume, it->second.pitch);
}

void NullAudioBackend::SetPitch(VoiceId id, float pitch) {
  auto it = voices_.find(id);
  if (it == voices_.end() || it->second.pitch == pitch) return;
  it->second.pitch = pitch;
  Record(AudioEvent::kPitch, id, it->second.volume, pitch);
}

void NullAudioBackend::Record(AudioEvent::Kind kind, VoiceId id, float volume, float pitch) {
  const Voice& v = voices_.at(id);
  // Events are stamped with unscaled time, or 0 when the backend was made without a clock.
  events_.push_back({kind, v.clip.name, v.source, volume, pitch, time_ ? time_->unscaledTime() : 0.0, id});
}

std::vector<AudioEvent> NullAudioBackend::EventsOf(AudioEvent::Kind kind, std::string_view clip) const {
  std::vector<AudioEvent> out;
  for (const auto& e : events_) {
    if (e.kind == kind && (clip.empty() || e.clip == clip)) out.push_back(e);
  }
  return out;
}

// ---- Audio ----

Audio::Audio(Engine& engine)
    : engine_(engine), backend_(std::make_unique<NullAudioBackend>(&engine.time())) {}

Audio::~Audio() = default;

void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>(&engine_.time());
  // Voices already live are started again on the new backend with their ids unchanged, so the ids
  // held by sources stay valid. Their playing position is not handed over.
  for (auto& [id, live] : live_) {
    Voice v = live.voice;
    v.volume = Mixed(live);
    backend_->Start(v);
    if (live.paused) backend_->SetPaused(id, true);
  }
}

void Audio::LoadTable() {
  // Set before loading, so a missing or broken table is tried once and not at every lookup.
  tableLoaded_ = true;
  const std::string* text = engine_.resources().LoadText("audio");
  if (!text) {
    Log::Warning("audio: the table \"audio\" is missing; every clip gets a plain tone");
    return;
  }
  try {
    const auto root = engine::Json::parse(*text);
    for (const auto& [name, j] : root.at("clips").items()) {
      AudioClip c;
      c.name = name;
      const std::string kind = j.value("kind", std::string("sfx"));
      if (kind != "sfx" && kind != "music") throw std::runtime_error("clip " + name + ": kind " + kind);
      c.kind = kind == "music" ? AudioKind::kMusic : AudioKind::kSfx;
      c.length = j.value("length", c.kind == AudioKind::kMusic ? 16.0f : 0.25f);
      if (!(c.length > 0)) throw std::runtime_error("clip " + name + ": length must be above 0");
      c.wave = j.value("wave", std::string(c.kind == AudioKind::kMusic ? "pad" : "sine"));
      c.hz = j.value("hz", 0.0f);
      c.gain = j.value("gain", 1.0f);
      clips_[name] = std::move(c);
    }
  } catch (const std::exception& e) {
    Log::Error(Log::Line("audio: ", e.what()));
    // One bad entry drops the whole table, including the clips read before it; each name then
    // takes the plain-tone path in Clip.
    clips_.clear();
  }
}

AudioClip Audio::Clip(std::string_view name) {
  if (!tableLoaded_) LoadTable();
  if (auto it = clips_.find(std::string(name)); it != clips_.end()) return it->second;
  AudioClip c;
  c.name = std::string(name);
  // Each unknown name is reported once, however often it is asked for, and an empty name is not
  // reported at all.
  if (!name.empty() && std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
    missing_.emplace_back(name);
    MissingNames::Of(engine_).Report(NameKind::kSound, name);
    Log::Info(Log::Line("audio: no clip \"", name, "\" in the table; it plays a plain tone"));
  }
  return c;
}

bool Audio::HasClip(std::string_view name) {
  if (!tableLoaded_) LoadTable();
  return clips_.contains(std::string(name));
}

float Audio::Mixed(const Live& live) const {
  const float kind = live.group == AudioKind::kMusic ? music_ : sfx_;
  // A voice at 0.5 in a group at 0.8 under a master of 0.5 plays at 0.2.
  return live.voice.volume * kind * master_;
}

void Audio::RemixAll() {
  for (auto& [id, live] : live_) backend_->SetVolume(id, Mixed(live));
}

void Audio::SetMasterVolume(float volume) {
  master_ = Clamp01(volume);
  RemixAll();
}
void Audio::SetMusicVolume(float volume) {
  music_ = Clamp01(volume);
  RemixAll();
}
void Audio::SetSfxVolume(float volume) {
  sfx_ = Clamp01(volume);
  RemixAll();
}

VoiceId Audio::Start(const AudioClip& clip, AudioKind group, float volume, float pitch, bool loop, bool oneShot,
                     std::string source) {
  const VoiceId id = nextId_++;
  Live live{{id, clip, Clamp01(volume), pitch, loop, oneShot, std::move(source)}, group};
  // The backend gets a copy with the mixed volume; storing that in live_ would apply the group and
  // master volumes again at the next remix.
  Voice v = live.voice;
  v.volume = Mixed(live);
  live_.emplace(id, std::move(live));
  backend_->Start(v);
  return id;
}

void Audio::Stop(VoiceId id, bool finished) {
  // Erasing first makes a second stop of the same id do nothing, so the backend hears of each end
  // once.
  if (live_.erase(id) == 0) return;
  backend_->Stop(id, finished);
}

void Audio::SetPaused(VoiceId id, bool paused) {
  auto it = live_.find(id);
  if (it == live_.end() || it->second.paused == paused) return;
  it->second.paused = paused;
  backend_->SetPaused(id, paused);
}

void Audio::SetVolume(VoiceId id, float volume) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  it->second.voice.volume = Clamp01(volume);
  backend_->SetVolume(id, Mixed(it->second));
}

void Audio::SetPitch(VoiceId id, float pitch) {
  auto it = live_.find(id);
  if (it == live_.end()) return;
  it->second.voice.pitch = pitch;
  backend_->SetPitch(id, pitch);
}

// ---- AudioSource ----

void AudioSource::ForEachVoice(const auto& fn) {
  if (main_) fn(*main_);
  for (auto& shot : oneShots_) fn(shot);
}

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp01(volume);
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.SetVolume(p.id, VoiceVolume(p.scale)); });
}

void AudioSource::SetPitch(float pitch) {
  // At pitch 0 a voice gains no playing time in Advance, so it stays live until it is stopped or
  // the pitch rises.
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f;
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.SetPitch(p.id, pitch_); });
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  Audio& audio = engine().audio();
  // Only volumes change: Advance does not look at mute_, so a muted clip still runs down and ends
  // on time.
  ForEachVoice([&](Playing& p) { audio.SetVolume(p.id, VoiceVolume(p.scale)); });
}

void AudioSource::StartMain() {
  Audio& audio = engine().audio();
  if (main_) audio.Stop(main_->id);
  main_.reset();
  if (!clip) return;
  const VoiceId id = audio.Start(clip, GroupOf(clip), VoiceVolume(1), pitch_, loop, false, object().Path());
  main_ = Playing{id, 0, clip.length, loop, 1};
  // Only the app's pause is checked, because Play and PlayDelayed lift the source's own pause
  // first and Advance returns early while it is set.
  if (appPaused_) audio.SetPaused(id, true);
}

void AudioSource::Play() {
  if (!enabled() || removed() || !object().activeInHierarchy()) {
    Log::Warning(Log::Line("audio: cannot play a hidden source on ", object().Path()));
    return;
  }
  // This also resumes one-shots that were paused with the source.
  UnPause();
  delayLeft_.reset();
  StartMain();
}

void AudioSource::PlayDelayed(float seconds) {
  if (!enabled() || removed() || !object().activeInHierarchy()) {
    Log::Warning(Log::Line("audio: cannot play a hidden source on ", object().Path()));
    return;
  }
  UnPause();
  if (main_) engine().audio().Stop(main_->id);
  main_.reset();
  // Written as a negation so that NaN, like zero and negative delays, starts the clip at once.
  if (!(seconds > kEpsilon)) {
    delayLeft_.reset();
    StartMain();
    return;
  }
  delayLeft_ = seconds;
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!oneShot) return;
  if (!enabled() || removed() || !object().activeInHierarchy()) {
    Log::Warning(Log::Line("audio: cannot play a hidden source on ", object().Path()));
    return;
  }
  Audio& audio = engine().audio();
  const float scale = std::max(0.0f, volumeScale);
  const VoiceId id =
      audio.Start(oneShot, GroupOf(oneShot), VoiceVolume(scale), pitch_, false, true, object().Path());
  oneShots_.push_back({id, 0, oneShot.length, false, scale});
  // Unlike Play, a one-shot does not lift the source's pause; it is started and held until the
  // source resumes.
  if (paused_ || appPaused_) audio.SetPaused(id, true);
}

void AudioSource::Stop() {
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.Stop(p.id); });
  main_.reset();
  oneShots_.clear();
  delayLeft_.reset();
  paused_ = false;
}

void AudioSource::Pause() {
  if (paused_) return;
  paused_ = true;
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.SetPaused(p.id, true); });
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // The source's own pause is lifted, but the voices stay held until OnAppPause(false) releases
  // them.
  if (appPaused_) return;
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.SetPaused(p.id, false); });
}

// One-shots do not count as playing, while a delayed start that is still waiting does.
bool AudioSource::isPlaying() const { return !paused_ && (main_.has_value() || delayLeft_.has_value()); }

void AudioSource::Advance(float seconds) {
  if (paused_ || appPaused_ || !(seconds > 0)) return;
  Audio& audio = engine().audio();
  const auto ran = [&](Playing& p) {
    // Time runs at the pitch's speed, so a 1 s clip at pitch 2 ends after 0.5 s.
    p.time += seconds * pitch_;
    if (p.loop) {
      // The remainder is kept, so a 16 s loop that reaches 16.1 goes on from 0.1 and does not
      // drift.
      if (p.length > 0) p.time = std::fmod(p.time, p.length);
      return false;
    }
    if (p.time + kEpsilon < p.length) return false;
    // Passing true marks a natural end, which the null backend records as kEnd instead of kStop.
    // Returning true tells the caller to drop the voice.
    audio.Stop(p.id, true);
    return true;
  };
  if (main_ && ran(*main_)) main_.reset();
  std::erase_if(oneShots_, ran);
  // Handled after the running voices, so a clip started here does not also lose this frame's time.
  if (delayLeft_) {
    *delayLeft_ -= seconds;
    if (*delayLeft_ <= kEpsilon) {
      delayLeft_.reset();
      StartMain();
    }
  }
}

void AudioSource::OnShown() {
  if (playOnAwake) Play();
}

// Unscaled time keeps sounds running at their own speed when the game's time scale changes.
void AudioSource::OnFrame() { Advance(engine().time().unscaledDeltaTime()); }

void AudioSource::OnHidden() { Stop(); }

void AudioSource::OnRemoved() { Stop(); }

void AudioSource::OnAppPause(bool paused) {
  if (appPaused_ == paused) return;
  appPaused_ = paused;
  // A source that was paused by itself already has its voices held, and they must stay so when the
  // app returns; appPaused_ is still updated above for a later UnPause.
  if (paused_) return;
  Audio& audio = engine().audio();
  ForEachVoice([&](Playing& p) { audio.SetPaused(p.id, paused); });
}

Tween TweenVolume(AudioSource& source, float to, float duration) {
  // Both lambdas keep this raw pointer, so they must not be called once the source is destroyed.
  AudioSource* s = &source;
  return Tween::To(TweenTarget(static_cast<Component*>(s)), [s] { return s->volume(); },
                   [s](float v) { s->SetVolume(v); }, to, duration);
}

}  // namespace engine
