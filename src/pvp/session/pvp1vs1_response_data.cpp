/*
 * Turns a duel's match data into JSON text and back, and fills its waves with level records from
 * local files. Only level ids, the score table and the battle length survive the trip, so data
 * from FromWireJson needs ReloadLevels before any levelConfig is used. BuildMatchData makes a
 * fresh set from a rank's levels and ends with that same reload.
 */
#include "pvp/session/pvp1vs1_response_data.h"

#include <cmath>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "puzzle/play/level_loader.h"
#include "pvp/ranking/rank_controller.h"

namespace pvp {

// levelConfig is assigned only after a successful load, so a failure leaves the earlier record in
// place.
bool LevelConfigWithID::InitLvConfig(engine::Resources& resources) {
  puzzle::LevelLoad load = puzzle::LoadLevelConfig(resources, puzzle::LevelResourceName(false, level));
  if (!load.config) return false;
  levelConfig = std::move(*load.config);
  return true;
}

std::string PvP1vs1ResponseData::ToWireJson() const {
  // The emptied record as the level writer gives it, so both sides read the
  // same shape whatever fields a level record grows.
  const engine::Json emptied = engine::Json::parse(puzzle::WriteLevelConfig(puzzle::LevelConfig{}));
  engine::Json waves = engine::Json::array();
  for (const LevelConfigWithID& wave : listLevelPvPs) {
    waves.push_back(engine::Json{{"level", wave.level}, {"levelConfig", emptied}});
  }
  engine::Json scores;
  to_json(scores, enemyDataScores);
  // FromWireJson looks these keys up by the same spelling, so a rename has to be made in both
  // methods.
  engine::Json j{{"enemyDataScores", scores}, {"listLevelPvPs", waves}, {"timeBattle", timeBattle}};
  return j.dump();
}

std::optional<PvP1vs1ResponseData> PvP1vs1ResponseData::FromWireJson(std::string_view text, std::string* error) {
  auto fail = [error](std::string why) -> std::optional<PvP1vs1ResponseData> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // With exceptions off, broken text comes back as a discarded value and ends as an ordinary
  // refusal.
  engine::Json j = engine::Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) return fail("not JSON");
  if (!j.is_object()) return fail("not an object");
  auto waves = j.find("listLevelPvPs");
  auto time = j.find("timeBattle");
  auto scores = j.find("enemyDataScores");
  if (waves == j.end() || !waves->is_array()) return fail("listLevelPvPs is not a list");
  if (time == j.end() || !time->is_number()) return fail("timeBattle is not a number");
  if (waves->size() > kMaxWaves) return fail("too many waves");
  PvP1vs1ResponseData data;
  const double seconds = time->get<double>();
  if (!std::isfinite(seconds)) return fail("timeBattle is not finite");
  data.timeBattle = static_cast<float>(seconds);
  for (const engine::Json& wave : *waves) {
    if (!wave.is_object()) return fail("a wave is not an object");
    auto level = wave.find("level");
    // A level written as 12 passes, while 12.0 or "12" is refused.
    if (level == wave.end() || !level->is_number_integer()) return fail("a wave's level is not a whole number");
    LevelConfigWithID w;
    // The id is range-checked at 64 bits before narrowing; cast first, 4294967297 would become 1
    // and pass.
    const int64_t id = level->get<int64_t>();
    if (id < 0 || id > 1'000'000) return fail("a wave's level is out of bounds");
    w.level = static_cast<int>(id);
    data.listLevelPvPs.push_back(std::move(w));
  }
  // The score table may be absent and then keeps its defaults, but one that is present and
  // malformed refuses the whole record.
  if (scores != j.end()) {
    try {
      from_json(*scores, data.enemyDataScores);
    } catch (const engine::JsonError&) {
      return fail("enemyDataScores is not a score table");
    }
  }
  return data;
}

// Stops at the first failure: waves before it are reloaded, those after it are untouched.
bool PvP1vs1ResponseData::ReloadLevels(engine::Resources& resources) {
  for (LevelConfigWithID& wave : listLevelPvPs) {
    if (!wave.InitLvConfig(resources)) return false;
  }
  return true;
}

PvP1vs1ResponseData BuildMatchData(RankController& ranks, const RankData& matchRank) {
  PvP1vs1ResponseData data;
  for (int draw = 0; draw < 3; ++draw) {
    std::vector<puzzle::LevelConfig> levels = ranks.GetLevelConfigByRank(matchRank.rankType);
    // Names and levels are paired by index, up to the shorter list. With four of each, the three
    // draws give twelve waves. A name must start with a number, since stoi throws otherwise.
    for (size_t i = 0; i < levels.size() && i < ranks.lsName.size(); ++i) {
      LevelConfigWithID wave;
      wave.level = std::stoi(ranks.lsName[i]);
      wave.levelConfig = std::move(levels[i]);
      data.listLevelPvPs.push_back(std::move(wave));
    }
  }
  data.timeBattle = static_cast<float>(matchRank.toltalTime);
  data.ReloadLevels(ranks.engine().resources());
  return data;
}

}  // namespace pvp
