/*
 * Moves an object's transform by small formula-driven clips such as shakes, pops and spins.
 * ClipTable reads the shared clips from the "clips" JSON resource and caches them by text.
 * ClipPlayer looks a name up, remembers the transform as the rest pose, and on each frame Advance
 * poses the object relative to that rest. At the end of a clip it puts the rest pose back unless
 * the clip loops, then tells the listeners and runs a trigger that was waiting.
 */
#include "platform/anim/clip_player.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/time.h"

namespace anim {
namespace {

ClipData::Kind KindNamed(const std::string& kind) {
  static const std::map<std::string, ClipData::Kind> kinds = {
      {"shake", ClipData::kShake}, {"pop", ClipData::kPop},   {"pulse", ClipData::kPulse},
      {"bob", ClipData::kBob},     {"spin", ClipData::kSpin}, {"hold", ClipData::kHold}};
  auto it = kinds.find(kind);
  if (it == kinds.end()) throw std::runtime_error("unknown clip kind \"" + kind + "\"");
  return it->second;
}

}  // namespace

// One bad clip rejects the whole table: a throw, here or in KindNamed, ends as nullptr with the
// reason in `error`. Durations must be above 0 because ApplyPose divides by them.
std::shared_ptr<const ClipTable> ClipTable::Parse(std::string_view text, std::string* error) {
  try {
    const auto root = engine::Json::parse(text);
    auto table = std::make_shared<ClipTable>();
    for (const auto& [name, j] : root.at("clips").items()) {
      ClipData c;
      c.name = name;
      c.kind = KindNamed(j.value("kind", std::string("hold")));
      c.duration = j.at("duration").get<float>();
      if (c.duration <= 0) throw std::runtime_error("clip " + name + ": duration must be above 0");
      c.loop = j.value("loop", false);
      c.angle = j.value("angle", 0.0f);
      c.offset = j.value("offset", 0.0f);
      c.scale = j.value("scale", 1.0f);
      c.cycles = j.value("cycles", 1.0f);
      table->clips_.push_back(std::move(c));
    }
    return table;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::shared_ptr<const ClipTable> ClipTable::Load(engine::Resources& resources) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const ClipTable>, std::less<>> cache;
  const std::string* text = resources.LoadText("clips");
  if (!text) {
    engine::Log::Error("clips: the table \"clips\" is missing");
    return std::make_shared<ClipTable>();
  }
  // Keyed by the full text, so changed text is parsed anew. A text that fails is cached as an
  // empty table, which keeps the error from being logged on each lookup.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(*text); it != cache.end()) return it->second;
  std::string error;
  auto table = Parse(*text, &error);
  if (!table) {
    engine::Log::Error(engine::Log::Line("clips: ", error));
    table = std::make_shared<ClipTable>();
  }
  if (cache.size() >= 8) cache.clear();
  cache.emplace(*text, table);
  return table;
}

const ClipData* ClipTable::Find(std::string_view name) const {
  for (const auto& c : clips_) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

const ClipData* ClipPlayer::Find(std::string_view name) const {
  for (const auto& c : clips) {
    if (c.name == name) return &c;
  }
  return ClipTable::Load(engine().resources())->Find(name);
}

const std::string& ClipPlayer::currentClip() const {
  static const std::string none;
  return playing_ ? playing_->name : none;
}

float ClipPlayer::Duration(std::string_view name) const {
  const ClipData* c = Find(name);
  return c ? c->duration : 0;
}

bool ClipPlayer::Play(std::string_view name) {
  const ClipData* clip = Find(name);
  if (!clip) {
    if (std::find(missed_.begin(), missed_.end(), name) == missed_.end()) {
      missed_.emplace_back(name);
      engine::MissingNames::Of(engine()).Report(engine::NameKind::kClip, name);
      engine::Log::Warning(engine::Log::Line("clips: no clip \"", name, "\" for ", object().Path()));
    }
    return false;
  }
  // Without this, a restart halfway through a pop would take the enlarged scale, say 1.2, as the
  // new rest, and the object would grow with each restart.
  if (playing_) {
    Rewind();
  }
  const engine::Transform& t = object().transform();
  restPosition_ = t.localPosition;
  restRotation_ = t.localEuler.z;
  restScale_ = t.localScale;
  playing_ = *clip;
  time_ = 0;
  ApplyPose();
  return true;
}

// A trigger for the clip now playing waits for its end, and several merge into one; a trigger for
// another clip cuts in at once.
void ClipPlayer::SetTrigger(std::string_view name) {
  if (IsPlaying(name)) {
    pendingTrigger_ = name;
  } else {
    Play(name);
  }
}

void ClipPlayer::ResetTrigger(std::string_view name) {
  if (pendingTrigger_ == name) pendingTrigger_.clear();
}

void ClipPlayer::Stop() {
  pendingTrigger_.clear();
  if (!playing_) return;
  Rewind();
  playing_.reset();
}

void ClipPlayer::Rewind() {
  engine::Transform& t = object().transform();
  t.localPosition = restPosition_;
  t.localEuler.z = restRotation_;
  t.localScale = restScale_;
}

void ClipPlayer::OnShown() {
  if (!playOnShow.empty()) Play(playOnShow);
}

void ClipPlayer::OnFrame() {
  const engine::Time& t = engine().time();
  Advance(unscaledTime ? t.unscaledDeltaTime() : t.deltaTime());
}

void ClipPlayer::OnHidden() { Stop(); }

void ClipPlayer::Advance(float delta) {
  if (!playing_) return;
  time_ += std::max(delta, 0.0f);
  // Frame deltas are floats; a clip of 0.5 s ends on frame 30 at 60 fps.
  constexpr float kEpsilon = 1e-5f;
  if (time_ + kEpsilon < playing_->duration) {
    ApplyPose();
    return;
  }
  const std::string name = playing_->name;
  if (playing_->loop) {
    // On a 0.5 s clip, 0.55 s wraps to 0.05 s. A frame spanning several loops still reports one
    // completion.
    time_ = std::fmod(time_ + kEpsilon, playing_->duration);
    ApplyPose();
  } else {
    // The rest pose goes back before the callbacks, so that a Play made there records the true
    // rest.
    Rewind();
    playing_.reset();
  }
  if (onComplete_) {
    auto fn = onComplete_;  // may replace itself
    fn(name);
  }
  completed.OnNext(name);
  // Checked after the callbacks, since one of them may have started a clip; the trigger then keeps
  // waiting.
  if (!playing_ && pendingTrigger_ == name) {
    pendingTrigger_.clear();
    Play(name);
  }
}

// Each pose is worked out from the rest pose, not from the last frame, so errors do not add up.
// Needs playing_ set.
void ClipPlayer::ApplyPose() {
  const ClipData& c = *playing_;
  const float p = std::clamp(time_ / c.duration, 0.0f, 1.0f);
  constexpr float kTau = 2 * engine::kPi;
  engine::Vec3 offset;
  float turn = 0;
  float grow = 1;
  switch (c.kind) {
    case ClipData::kShake: {
      // Fading to 0 brings a single shake to rest at its end; a loop keeps full strength, or its
      // strength would jump back at each wrap.
      const float fade = c.loop ? 1 : 1 - p;
      turn = c.angle * std::sin(kTau * c.cycles * p) * fade;
      // cos(x + pi/2) is -sin(x), so the shift starts at 0 and runs against the turn.
      offset.x = c.offset * offsetScale * std::cos(kTau * c.cycles * p + engine::kPi * 0.5f) * fade;
      break;
    }
    case ClipData::kPop:
      grow = 1 + (c.scale - 1) * std::sin(engine::kPi * p);
      break;
    case ClipData::kPulse:
      // One swell per cycle: with 2 cycles the peaks are at p 0.25 and 0.75.
      grow = 1 + (c.scale - 1) * std::fabs(std::sin(engine::kPi * c.cycles * p));
      break;
    case ClipData::kBob:
      offset.y = c.offset * offsetScale * std::sin(kTau * c.cycles * p);
      break;
    case ClipData::kSpin:
      turn = -360 * c.cycles * p;
      break;
    case ClipData::kHold:
      break;
  }
  engine::Transform& t = object().transform();
  t.localPosition = restPosition_ + offset;
  t.localEuler.z = restRotation_ + turn;
  t.localScale = restScale_ * grow;
}

}  // namespace anim
