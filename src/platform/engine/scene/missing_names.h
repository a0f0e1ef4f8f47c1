#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// What a name looked up in one of the game's tables stands for.
enum class NameKind { kSprite, kSkeleton, kSkin, kAnimation, kClip, kSound, kText, kTemplate };
std::string_view NameKindLabel(NameKind kind);

// The names this engine's scenes and templates asked for that no table
// holds. Each lookup still falls back (a placeholder drawing, a plain tone,
// the key as its own text), so a shipped build goes on running; tests and
// tools read the list to fail on a fallback before a player sees it.
class MissingNames {
 public:
  struct Entry {
    NameKind kind;
    std::string name;
  };

  explicit MissingNames(Engine&) {}
  static MissingNames& Of(Engine& engine);

  // Notes a name; true the first time this engine sees it for this kind.
  bool Report(NameKind kind, std::string_view name);
  const std::vector<Entry>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  // One "kind \"name\"" line per entry from `first` on, in the order they
  // were reported.
  std::string Describe(size_t first = 0) const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
