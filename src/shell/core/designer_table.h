#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"

namespace shell {

// A designer table from the resources, named by Table::kResourceName and read
// by Table::Parse(text, &error); an empty table (and one error line) when the
// file is missing or broken, so a bad table never stops the game.
template <typename Table>
Table LoadDesignerTable(engine::Resources& resources) {
  const std::string* text = resources.LoadText(Table::kResourceName);
  if (!text) {
    engine::Log::Error(engine::Log::Line("No designer table \"", Table::kResourceName, "\""));
    return Table{};
  }
  std::string error;
  if (std::optional<Table> table = Table::Parse(*text, &error)) return std::move(*table);
  engine::Log::Error(engine::Log::Line("The designer table \"", Table::kResourceName, "\" is broken: ", error));
  return Table{};
}

// An engine's copy of a designer table (`engine.Extension<DesignerTableSlot<T>>()`),
// loaded on first use; tests install their own in its place.
template <typename Table>
struct DesignerTableSlot {
  explicit DesignerTableSlot(engine::Engine& engine) : table(LoadDesignerTable<Table>(engine.resources())) {}
  Table table;
};

}  // namespace shell
