#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The home's numbering of what a reward can grant there: decor slots and
// concepts and the pet birds' piece kinds. Home decoration is built on the
// economy, so the reward claim names these values here and the home takes
// them as they are.
namespace economy {

// A decor slot of the home. Not the order of the decor reward kinds (there
// Door comes before Window and SmallRug): the claim maps kinds by name.
enum class DecorType : int32_t {
  Wall = 0,
  Ceil = 1,
  Floor = 2,
  Shelf = 3,
  Bough = 4,
  Swing = 5,
  Plants = 6,
  SmallTreeHouse = 7,
  BigTreeHouse = 8,
  SmallRug = 9,
  Window = 10,
  Door = 11,
  BigRug = 12,
  Lamp = 13,
  Sofa = 14,
  Cabinet = 15,
  Ornament = 16,
  Table = 17,
  Flowers = 18,
};
inline constexpr int kDecorTypeCount = 19;

enum class ConceptType : int32_t {
  None = 0,
  Basic = 1,
  Forest = 2,
  Sweet = 3,
  Spring = 4,
  Summer = 5,
  Autumn = 6,
  Winter = 7,
  Cyberpunk = 8,
};
inline constexpr int kConceptTypeCount = 9;

// A pet bird's piece kind; Special is the piece that stands in for any bird's.
enum class BirdName : int32_t {
  Special = 0,
  Spix = 1,
  Andes = 2,
  Mono = 3,
  Grecia = 4,
  Grus = 5,
  Loria = 6,
  Ailurus = 7,
  Bengal = 8,
  Felis = 9,
  Xenos = 10,
  Cepheus = 11,
  Sharos = 12,
};

std::string_view DecorTypeName(DecorType type);
std::optional<DecorType> DecorTypeFromName(std::string_view name);
std::string_view ConceptTypeName(ConceptType type);
std::optional<ConceptType> ConceptTypeFromName(std::string_view name);

}  // namespace economy
