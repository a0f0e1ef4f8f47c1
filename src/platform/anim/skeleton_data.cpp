/*
 * Reads a skeletons table from JSON into shared data objects and answers lookups on them. Load
 * fetches the text and consults a cache, Parse turns the text into a set, and Builder resolves
 * each entry after the parent it extends. The readers report bad input by throwing, and Parse
 * turns this into a null result, so one bad entry rejects the whole table.
 */
#include "platform/anim/skeleton_data.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "platform/anim/json_color.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace anim {
namespace {

using json = engine::Json;

engine::Vec2 ReadVec2(const json& j) {
  if (!j.is_array() || j.size() != 2) throw std::runtime_error("expected [x, y]");
  return {j[0].get<float>(), j[1].get<float>()};
}

// Fields absent from the JSON stay unset, which lets the skeleton fall back to the data's colours.
Skin ReadSkin(const std::string& name, const json& j) {
  Skin skin(name);
  if (j.contains("primary")) skin.primary = ParseColor(j["primary"].get<std::string>());
  if (j.contains("secondary")) skin.secondary = ParseColor(j["secondary"].get<std::string>());
  if (j.contains("accent")) skin.accent = ParseColor(j["accent"].get<std::string>());
  if (j.contains("mark")) skin.mark = j["mark"].get<std::string>();
  return skin;
}

AnimationData ReadAnimation(const std::string& name, const json& j) {
  AnimationData a;
  a.name = name;
  a.duration = j.at("duration").get<float>();
  if (a.duration < 0) throw std::runtime_error("animation " + name + ": negative duration");
  for (const auto& e : j.value("events", json::array())) {
    EventKey key{e.at("name").get<std::string>(), e.at("time").get<float>()};
    // Both ends are allowed: in a 0.5 s animation an event at 0 or at 0.5 is accepted, one at 0.6
    // throws.
    if (key.time < 0 || key.time > a.duration) {
      throw std::runtime_error("animation " + name + ": event " + key.name + " outside the animation");
    }
    a.events.push_back(std::move(key));
  }
  // A stable sort keeps events with equal times in the order the file lists them.
  std::stable_sort(a.events.begin(), a.events.end(),
                   [](const EventKey& x, const EventKey& y) { return x.time < y.time; });
  return a;
}

// Replaces the whole item of the same name and does not merge fields. If a parent's skin sets
// primary and accent and the child redefines that skin with primary alone, the accent is gone.
// Replacing in place keeps the inherited order.
template <typename T>
void Upsert(std::vector<T>& items, T item) {
  for (auto& existing : items) {
    if (existing.name() == item.name()) {
      existing = std::move(item);
      return;
    }
  }
  items.push_back(std::move(item));
}

void UpsertAnimation(std::vector<AnimationData>& items, AnimationData item) {
  for (auto& existing : items) {
    if (existing.name == item.name) {
      existing = std::move(item);
      return;
    }
  }
  items.push_back(std::move(item));
}

// Applies the fields of `j` over `data` (which may hold a parent's values).
void ReadInto(SkeletonData& data, const json& j) {
  if (j.contains("figure")) data.figure = j["figure"].get<std::string>();
  if (j.contains("label")) data.label = j["label"].get<std::string>();
  if (j.contains("size")) data.size = ReadVec2(j["size"]);
  if (j.contains("colors")) {
    const json& c = j["colors"];
    if (c.contains("primary")) data.primary = ParseColor(c["primary"].get<std::string>());
    if (c.contains("secondary")) data.secondary = ParseColor(c["secondary"].get<std::string>());
    if (c.contains("accent")) data.accent = ParseColor(c["accent"].get<std::string>());
  }
  if (j.contains("defaultMix")) data.defaultMix = j["defaultMix"].get<float>();
  for (const auto& m : j.value("mixes", json::array())) {
    data.mixes[{m.at("from").get<std::string>(), m.at("to").get<std::string>()}] = m.at("duration").get<float>();
  }
  // items() refers to the object it is called on, so the result of value() needs a name to stay
  // alive through the loop.
  const json animations = j.value("animations", json::object());
  for (const auto& [name, a] : animations.items()) {
    UpsertAnimation(data.animations, ReadAnimation(name, a));
  }
  const json skins = j.value("skins", json::object());
  for (const auto& [name, s] : skins.items()) {
    Upsert(data.skins, ReadSkin(name, s));
  }
  const json points = j.value("points", json::object());
  for (const auto& [name, p] : points.items()) {
    data.points[name] = ReadVec2(p);
  }
}

// Builds entries recursively, parents first, so their order in the table does not matter. If "b"
// extends "a", Build("b") builds "a", copies it and lays b's fields over the copy; a later
// Build("a") returns the finished object. The table is held by reference and must outlive the
// builder.
class Builder {
 public:
  explicit Builder(const json& table) : table_(table) {}

  std::shared_ptr<SkeletonData> Build(const std::string& name) {
    if (auto it = done_.find(name); it != done_.end()) return it->second;
    if (!table_.contains(name)) throw std::runtime_error("unknown skeleton " + name);
    // stack_ holds the entries still being built, so finding the name there means the extends
    // chain has come back to it. Without this check a cycle would recurse without end. A throw
    // leaves names on the stack, so a builder must not be used again afterwards.
    if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
      throw std::runtime_error("skeleton " + name + " extends itself");
    }
    stack_.push_back(name);
    const json& j = table_.at(name);
    auto data = std::make_shared<SkeletonData>();
    // Copies the parent's value, not its pointer, so the child's changes leave the parent alone.
    // Everything comes along, including the label, and the name must therefore be set after this.
    if (j.contains("extends")) *data = *Build(j["extends"].get<std::string>());
    data->name = name;
    ReadInto(*data, j);
    stack_.pop_back();
    done_[name] = data;
    return data;
  }

 private:
  const json& table_;
  std::vector<std::string> stack_;
  std::map<std::string, std::shared_ptr<SkeletonData>> done_;
};

}  // namespace

const AnimationData* SkeletonData::FindAnimation(std::string_view animation) const {
  for (const auto& a : animations) {
    if (a.name == animation) return &a;
  }
  return nullptr;
}

const Skin* SkeletonData::FindSkin(std::string_view skin) const {
  for (const auto& s : skins) {
    if (s.name() == skin) return &s;
  }
  return nullptr;
}

std::optional<engine::Vec2> SkeletonData::FindPoint(std::string_view point) const {
  auto it = points.find(point);
  if (it == points.end()) return std::nullopt;
  return it->second;
}

// Pairs have a direction: a time set from "a" to "b" does not apply from "b" to "a", which gets
// defaultMix unless listed itself.
float SkeletonData::Mix(std::string_view from, std::string_view to) const {
  auto it = mixes.find({std::string(from), std::string(to)});
  return it == mixes.end() ? defaultMix : it->second;
}

// The record belongs to the data, so all skeletons sharing that data share one first miss per
// name.
bool SkeletonData::FirstMiss(std::string_view animation) const {
  return missed_.emplace(animation).second;
}

std::shared_ptr<const SkeletonDataSet> SkeletonDataSet::Parse(std::string_view text, std::string* error) {
  try {
    const json root = json::parse(text);
    const json& table = root.at("skeletons");
    if (!table.is_object()) throw std::runtime_error("\"skeletons\" is not an object");
    auto set = std::make_shared<SkeletonDataSet>();
    Builder builder(table);
    for (const auto& [name, _] : table.items()) set->skeletons_[name] = builder.Build(name);
    return set;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

std::shared_ptr<const SkeletonDataSet> SkeletonDataSet::Load(engine::Resources& resources) {
  // Keyed by the text, not by the Resources object: tests build many engines,
  // and a new one at a reused address must not see an old table.
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const SkeletonDataSet>, std::less<>> cache;
  const std::string* text = resources.LoadText("skeletons");
  if (!text) {
    engine::Log::Error("skeletons: the table \"skeletons\" is missing");
    return std::make_shared<SkeletonDataSet>();
  }
  // Held through the parse as well, so two threads with the same new text do not both parse it.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(*text); it != cache.end()) return it->second;
  std::string error;
  auto set = Parse(*text, &error);
  if (!set) {
    engine::Log::Error(engine::Log::Line("skeletons: ", error));
    // The empty set is cached too, so a malformed text is not parsed and logged again on each call
    // while it stays in the cache.
    set = std::make_shared<SkeletonDataSet>();
  }
  // Keeps at most eight texts; the ninth empties the cache first. Sets already handed out live on
  // through their shared pointers.
  if (cache.size() >= 8) cache.clear();
  cache.emplace(*text, set);
  return set;
}

std::shared_ptr<const SkeletonData> SkeletonDataSet::Find(std::string_view name) const {
  auto it = skeletons_.find(name);
  return it == skeletons_.end() ? nullptr : it->second;
}

std::vector<std::string> SkeletonDataSet::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, _] : skeletons_) names.push_back(name);
  return names;
}

}  // namespace anim
