#pragma once

#include <string>

#include "puzzle/model/level_config.h"

namespace engine {
class Engine;
}

namespace puzzle {

// The template path of one obstacle kind ("Extrals/Boom", ...).
std::string ExtralTemplatePath(ExtralPlayType type);
// Registers the obstacle templates that exist; run with the board's own.
void RegisterExtralTemplates(engine::Engine& engine);

}  // namespace puzzle
