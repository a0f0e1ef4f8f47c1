#include "puzzle/play/gameplay_parts.h"

#include <utility>
#include <vector>

namespace puzzle {
namespace {

struct NamedPart {
  std::string name;
  GamePlayPartBuilder builder;
};

std::vector<NamedPart>& Parts() {
  static std::vector<NamedPart> parts;
  return parts;
}

}  // namespace

LevelEndPopups& LevelEnd() {
  static LevelEndPopups popups;
  return popups;
}

void AddGamePlayPart(std::string name, GamePlayPartBuilder builder) {
  for (NamedPart& part : Parts()) {
    if (part.name == name) {
      part.builder = std::move(builder);
      return;
    }
  }
  Parts().push_back({std::move(name), std::move(builder)});
}

void RunGamePlayParts(engine::Engine& engine, GamePlaySceneParts& parts) {
  // A copy: a builder may register another part.
  const std::vector<NamedPart> builders = Parts();
  for (const NamedPart& part : builders) {
    if (part.builder) part.builder(engine, parts);
  }
}

}  // namespace puzzle
