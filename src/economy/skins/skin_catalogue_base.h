#pragma once

// What the skin catalogues share: loading each table and the engine's copy
// of it, and the lookups and owned tests of the catalogues keyed by a
// ThemeType id (branch skins and themes). For the catalogue classes, not for
// use beyond them.

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "economy/packs/pack_types.h"
#include "economy/rewards/gift_type.h"
#include "economy/skins/pick_list.h"
#include "economy/skins/skin_types.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"

namespace economy::skin_catalogue {

template <typename Table>
struct Slot;

// The table statics every skin catalogue has, given its resource name
// (Table::kResourceName) and its reader (Table::Parse).
template <typename Table>
class Catalogue {
 public:
  // The built-in table; empty (and an error line) when it is missing or broken.
  static Table Load(engine::Resources& resources) { return shell::LoadDesignerTable<Table>(resources); }
  // The engine's catalogue: the built-in table, loaded on first use, unless
  // one was installed.
  static const Table& Of(engine::Engine& engine) { return engine.Extension<Slot<Table>>().table; }
  static const Table& Current() { return Of(engine::Engine::Current()); }
  static void Install(engine::Engine& engine, Table table) { engine.Extension<Slot<Table>>().table = std::move(table); }
};

template <typename Table>
struct Slot {
  explicit Slot(engine::Engine& engine) : table(Table::Load(engine.resources())) {}
  Table table;
};

// The rewarded-ad counter of a row (see ReadTimeWatched): the row names the
// reward kind that grants it with WatchKind() and the ads it needs with
// `timeWatch`. In the given store or the running engine's.
template <typename Row>
class WatchCounter {
 public:
  int TimeWatched(engine::Prefs& store) const { return ReadTimeWatched(store, row().WatchKind()); }
  void SetTimeWatched(engine::Prefs& store, int value) const { WriteTimeWatched(store, row().WatchKind(), value); }
  int TimeWatched() const { return TimeWatched(engine::Engine::Current().prefs()); }
  void SetTimeWatched(int value) const { SetTimeWatched(engine::Engine::Current().prefs(), value); }
  int TimeRemain() const { return row().timeWatch - TimeWatched(); }

 private:
  const Row& row() const { return static_cast<const Row&>(*this); }
};

// Designers add rows at the end to override earlier ones, so lookups answer
// the last match.
template <typename Row, typename Match>
const Row* LastMatch(const std::vector<Row>& rows, Match match) {
  auto found = std::find_if(rows.rbegin(), rows.rend(), match);
  return found == rows.rend() ? nullptr : &*found;
}

// Rows with an `id`, a `typePack` and the reward kind `Kind` that grants them.
// An owned id counts only when some row has it: the profile may keep ids of
// skins the catalogue no longer sells.
template <typename Row, GiftType Row::*Kind>
class IdRows {
 public:
  explicit IdRows(const std::vector<Row>& rows) : rows_(rows) {}

  const Row* ById(int id) const {
    return LastMatch(rows_, [&](const Row& row) { return row.id == id; });
  }
  const Row* ByPack(TypePackIAP typePack) const {
    return LastMatch(rows_, [&](const Row& row) { return row.typePack == typePack; });
  }
  const Row* ByKind(GiftType kind) const {
    return LastMatch(rows_, [&](const Row& row) { return row.*Kind == kind; });
  }

  bool Owned(const std::vector<int>& owned, int id) const { return ById(id) && Contains(owned, id); }
  bool Owned(const std::vector<int>& owned, TypePackIAP typePack) const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [&](const Row& row) { return row.typePack == typePack && Contains(owned, row.id); });
  }

 private:
  static bool Contains(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }

  const std::vector<Row>& rows_;
};

// The rows a catalogue's anything-left tests and pickers look at: those
// obtained in one of `ways` that the player does not own, in catalogue
// order. Under the starter rule the rows the starter offer holds back are
// skipped while that offer is not completed.
template <typename Row>
struct UnownedRows {
  const std::vector<Row>& rows;
  std::function<bool(const Row&)> owned;
  std::function<bool(const Row&)> heldBackByStarter;
  bool starterCompleted = false;

  std::vector<const Row*> Of(std::initializer_list<TypeBuy> ways, bool starterRule) const {
    std::vector<const Row*> found;
    for (const Row& row : rows) {
      if (std::find(ways.begin(), ways.end(), row.typeBuy) == ways.end()) continue;
      if (starterRule && !starterCompleted && heldBackByStarter(row)) continue;
      if (!owned(row)) found.push_back(&row);
    }
    return found;
  }
  bool Any(std::initializer_list<TypeBuy> ways, bool starterRule) const { return !Of(ways, starterRule).empty(); }
};

// The ids of rows.
template <typename Row>
std::vector<int> IdsOf(const std::vector<const Row*>& rows) {
  std::vector<int> ids;
  ids.reserve(rows.size());
  for (const Row* row : rows) ids.push_back(row->id);
  return ids;
}

// The candidates whose id is not in `oldList`, topped up in catalogue order
// with the others when fewer than `quantity` are left, then the pick list.
template <typename Row>
std::vector<const Row*> AvoidingEarlierPicks(const std::vector<const Row*>& all, const std::vector<int>& oldList,
                                             int quantity) {
  std::vector<const Row*> candidates;
  for (const Row* row : all) {
    if (std::find(oldList.begin(), oldList.end(), row->id) == oldList.end()) candidates.push_back(row);
  }
  for (const Row* row : all) {
    if (static_cast<int>(candidates.size()) >= quantity) break;
    if (std::find(candidates.begin(), candidates.end(), row) == candidates.end()) candidates.push_back(row);
  }
  return pick_list::Pick(std::move(candidates), quantity);
}

}  // namespace economy::skin_catalogue
