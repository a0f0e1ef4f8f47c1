#include "puzzle/play/gameplay_parts.h"

#include <utility>
#include <vector>

#include "platform/engine/core/engine.h"

namespace puzzle {
namespace {

struct NamedPart {
  std::string name;
  GamePlayPartBuilder builder;
};

// The parts and the level-end links registered with the running engine.
struct Registered {
  std::vector<NamedPart> parts;
  LevelEndPopups levelEnd;
};

Registered& Registry() { return engine::Engine::Current().Extension<Registered>(); }

std::vector<NamedPart>& Parts() { return Registry().parts; }

}  // namespace

LevelEndPopups& LevelEnd() { return Registry().levelEnd; }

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
