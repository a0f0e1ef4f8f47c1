/*
 * Translates decor slots and concepts between number and name by their position in two tables,
 * which DecorOf uses to split a reward kind's name.
 */
#include "economy/rewards/home_reward_types.h"

#include <array>

namespace economy {
namespace {

// The order must follow DecorType, because the index is the value: "Door" stands at 11.
constexpr std::array<std::string_view, kDecorTypeCount> kDecorNames = {
    "Wall",   "Ceil",   "Floor", "Shelf", "Bough", "Swing",   "Plants",   "SmallTreeHouse", "BigTreeHouse", "SmallRug",
    "Window", "Door",   "BigRug", "Lamp", "Sofa",  "Cabinet", "Ornament", "Table",          "Flowers",
};

constexpr std::array<std::string_view, kConceptTypeCount> kConceptNames = {
    "None", "Basic", "Forest", "Sweet", "Spring", "Summer", "Autumn", "Winter", "Cyberpunk",
};

template <typename Enum, size_t N>
std::optional<Enum> FromName(const std::array<std::string_view, N>& names, std::string_view name) {
  // Only an exact match counts, letter case included.
  for (size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

template <size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, int value) {
  // A number outside the table, such as -1 or 19 for a slot, gives an empty name instead of
  // reading outside the array.
  return value >= 0 && static_cast<size_t>(value) < N ? names[static_cast<size_t>(value)] : std::string_view();
}

}  // namespace

std::string_view DecorTypeName(DecorType type) { return NameOf(kDecorNames, static_cast<int>(type)); }
std::optional<DecorType> DecorTypeFromName(std::string_view name) { return FromName<DecorType>(kDecorNames, name); }
std::string_view ConceptTypeName(ConceptType type) { return NameOf(kConceptNames, static_cast<int>(type)); }
std::optional<ConceptType> ConceptTypeFromName(std::string_view name) {
  return FromName<ConceptType>(kConceptNames, name);
}

}  // namespace economy
