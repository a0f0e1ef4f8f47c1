#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Engine;
}

// The reward kinds are the economy's (economy/gift_type.h gives the values);
// the shell only carries them, so it names the type without its values.
namespace economy {
enum class GiftType : int32_t;
}

namespace shell {

// What the shell's popups and toasts need to know about a reward kind: its
// icon and its animated view. The reward table lives in the economy, which is
// built on the shell, so the table installs itself here for its engine and
// the shell asks through this interface.
class GiftCatalog {
 public:
  virtual ~GiftCatalog() = default;

  // The kind's icon sprite; nothing when the kind has no row ("" when its row
  // has no icon).
  virtual std::optional<std::string> IconOf(economy::GiftType type) const = 0;
  // The template path of the kind's animated view; "" when it has none.
  virtual std::string AnimOf(economy::GiftType type) const = 0;
  // Drawn at a larger icon scale in the reward popup.
  virtual bool IsCharacterKind(economy::GiftType type) const = 0;

  // The engine's catalogue, or nullptr while none is installed (every kind
  // then reads as having no row).
  static GiftCatalog* Of(engine::Engine& engine);
  // Replaces the engine's catalogue; it lives as long as the engine.
  static void Install(engine::Engine& engine, std::shared_ptr<GiftCatalog> catalog);
};

}  // namespace shell
