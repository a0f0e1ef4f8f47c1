/*
 * Collects names whose lookup failed so they can be read back later. Callers reach the list
 * through the engine with Of, add to it with Report, and turn it into text with Describe. Entries
 * are only appended, so an index taken earlier keeps its meaning.
 */
#include "platform/engine/scene/missing_names.h"

#include <algorithm>

#include "platform/engine/core/engine.h"

namespace engine {

std::string_view NameKindLabel(NameKind kind) {
  switch (kind) {
    case NameKind::kSprite:
      return "sprite";
    case NameKind::kSkeleton:
      return "skeleton";
    case NameKind::kSkin:
      return "skin";
    case NameKind::kAnimation:
      return "animation";
    case NameKind::kClip:
      return "clip";
    case NameKind::kSound:
      return "sound";
    case NameKind::kText:
      return "text";
    case NameKind::kTemplate:
      return "template";
  }
  return "name";
}

MissingNames& MissingNames::Of(Engine& engine) { return engine.Extension<MissingNames>(); }

bool MissingNames::Report(NameKind kind, std::string_view name) {
  // The kind counts too: a sprite and a sound of the same name make two entries.
  const bool seen = std::any_of(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.kind == kind && e.name == name; });
  if (seen) return false;
  entries_.push_back({kind, std::string(name)});
  return true;
}

// Passing an earlier entries().size() as `first` gives just the names added since; a `first` past
// the end gives an empty string.
std::string MissingNames::Describe(size_t first) const {
  std::string out;
  for (size_t i = first; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    out.append(NameKindLabel(e.kind)).append(" \"").append(e.name).append("\"\n");
  }
  return out;
}

}  // namespace engine
