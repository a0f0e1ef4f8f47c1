/*
 * Loads extra duel waves and recorded score tables from resource paths built out of the rank type.
 * FindMoreLevel refills the three public lists, which hold their contents until its next call;
 * lsFakeDataScore touches none of them. The instance from Of is shared within an engine, so one
 * caller's FindMoreLevel replaces the results another may still be reading.
 */
#include "pvp/board/find_level.h"

#include <charconv>
#include <exception>
#include <string_view>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/play/level_loader.h"

namespace pvp {

namespace {

// Extension builds its type from the engine, while FindLevel takes the resources; this wrapper
// bridges the two.
struct FindLevelSlot {
  explicit FindLevelSlot(engine::Engine& e) : find(e.resources()) {}
  FindLevel find;
};

// The level number after the asset's first characters, or nothing.
std::optional<int> LevelNumberOf(std::string_view assetName) {
  // The offset counts from the base name, so the folder goes first: "a/b/Level_12" becomes
  // "Level_12", then "12", then 12.
  const size_t slash = assetName.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? assetName : assetName.substr(slash + 1);
  if (base.size() <= FindLevel::kNumberOffset) return std::nullopt;
  const std::string_view digits = base.substr(FindLevel::kNumberOffset);
  int value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The parse must use up the whole rest of the name: "Level_12b" stops at the b and is refused,
  // as is a number too large for int.
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

FindLevel& FindLevel::Of(engine::Engine& engine) { return engine.Extension<FindLevelSlot>().find; }

std::string FindLevel::FolderOf(RankType rankType) { return "LevelPvPs/" + std::string(RankTypeName(rankType)); }

std::string FindLevel::FakeDataScoreName(RankType rankType) {
  return "LevelFake/" + std::string(RankTypeName(rankType)) + "/LevelFake";
}

void FindLevel::FindMoreLevel(RankType rankType, int quantity) {
  lsTextAssetLevel = resources_.ListFolder(FolderOf(rankType));
  lsLevelLimit.clear();
  lsName.clear();
  for (const std::string& name : lsTextAssetLevel) {
    // The limit counts accepted waves, not names looked at. With quantity 2 and the names Level_1,
    // Level_x, Level_3, the waves are 1 and 3; a quantity of 0 takes none.
    if (static_cast<int>(lsLevelLimit.size()) >= quantity) break;
    const std::optional<int> number = LevelNumberOf(name);
    if (!number) {
      engine::Log::Error(engine::Log::Line("Duel levels: \"", name, "\" has no level number"));
      continue;
    }
    puzzle::LevelLoad load = puzzle::LoadLevelConfig(resources_, name);
    if (!load.config) continue;
    LevelConfigWithID wave;
    wave.level = *number;
    wave.levelConfig = std::move(*load.config);
    lsLevelLimit.push_back(std::move(wave));
    lsName.push_back(std::to_string(*number));
  }
}

std::optional<DataScoreLevelJson> FindLevel::lsFakeDataScore(RankType rankType) {
  const std::string name = FakeDataScoreName(rankType);
  const std::string* text = resources_.LoadText(name);
  if (!text) {
    engine::Log::Error(engine::Log::Line("Duel levels: no recorded scores \"", name, "\""));
    return std::nullopt;
  }
  // Both the parse and the conversion may throw; a malformed file ends as an empty result instead
  // of an exception in the caller.
  try {
    DataScoreLevelJson table;
    from_json(engine::Json::parse(*text), table);
    return table;
  } catch (const std::exception& e) {
    engine::Log::Error(engine::Log::Line("Duel levels: \"", name, "\" is no score table: ", e.what()));
    return std::nullopt;
  }
}

}  // namespace pvp
