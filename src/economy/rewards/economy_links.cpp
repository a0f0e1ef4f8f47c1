/*
 * Stores one set of links per engine and converts cloud table names.
 */
#include "economy/rewards/economy_links.h"

#include "platform/engine/core/engine.h"

namespace economy {
namespace {

// Wraps the links because the engine's extension is constructed from the engine itself.
struct LinksSlot {
  explicit LinksSlot(engine::Engine&) {}
  EconomyLinks links;
};

}  // namespace

std::string_view SyncTableName(SyncTable table) {
  switch (table) {
    case SyncTable::PlayerData: return "PlayerData";
    case SyncTable::HomeDecorPlayerData: return "HomeDecorPlayerData";
    case SyncTable::None: break;
  }
  return "None";
}

std::optional<SyncTable> SyncTableFromName(std::string_view name) {
  // Tries each value through SyncTableName, so the spellings live in one switch only.
  for (SyncTable table : {SyncTable::None, SyncTable::PlayerData, SyncTable::HomeDecorPlayerData}) {
    if (SyncTableName(table) == name) return table;
  }
  return std::nullopt;
}

EconomyLinks& EconomyLinks::Of(engine::Engine& engine) { return engine.Extension<LinksSlot>().links; }

}  // namespace economy
