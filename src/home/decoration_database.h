#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "economy/rewards/home_reward_types.h"
#include "shell/profile/prefs_codec.h"

namespace engine {
class Engine;
}

namespace home {

// The key of one decor item: its slot and its concept. Stored as
// {"type": int, "conceptType": int}.
struct DecorIden {
  economy::DecorType type = economy::DecorType::Wall;
  economy::ConceptType conceptType = economy::ConceptType::None;

  friend bool operator==(const DecorIden&, const DecorIden&) = default;
};
void to_json(shell::Json& json, const DecorIden& key);
void from_json(const shell::Json& json, DecorIden& key);

// One item of the catalogue.
struct DecorData {
  economy::DecorType type = economy::DecorType::Wall;
  economy::ConceptType conceptType = economy::ConceptType::None;
  // The reward kind that grants it.
  economy::GiftType giftType = economy::GiftType::None;

  DecorIden iden() const { return {type, conceptType}; }
};

// The items of one slot, in catalogue order.
struct DecorItemDatabase {
  economy::DecorType decorType = economy::DecorType::Wall;
  std::vector<DecorData> data;
};

// The decor catalogue, the table "tables/DecorationDatabase":
// {"listDecorItem": [{"decorType", "data": [{"conceptType", "giftType"}]}]},
// slots, concepts and kinds by name. A slot that repeats an earlier one, or
// an item naming no concept (None is no item), repeating its slot's concept
// or naming no reward kind, is left out with one log line naming the table
// and the row. So far what the rest of the game reads of it; the room, the
// shop and the owned state come with home decoration.
class DecorationDatabase {
 public:
  static constexpr std::string_view kResourceName = "tables/DecorationDatabase";

  std::vector<DecorItemDatabase> listDecorItem;

  // The engine's catalogue, loaded on first use unless one was installed.
  static const DecorationDatabase& Of(engine::Engine& engine);
  static const DecorationDatabase& Current();
  static void Install(engine::Engine& engine, DecorationDatabase table);
  static std::optional<DecorationDatabase> Parse(std::string_view text, std::string* error = nullptr);

  // The key of every item, slot by slot, in catalogue order.
  std::vector<DecorIden> GetListDecorIden() const;
};

}  // namespace home
