/*
 * Turns the designers' duel ladder text into a checked table and answers questions about it by
 * score, rank type and level number. Parse reads the rows first and checks the ladder afterwards,
 * so the lookups can count on score ranges that follow one another without gaps. OnCreated loads
 * the table. The rank lookups return pointers into its vectors, which stop being valid when those
 * vectors change. CheckUpRank ties the ladder to the saved highest rank key, and
 * GetLevelConfigByRank leaves the names of its last draw in the controller.
 */
#include "pvp/ranking/rank_controller.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/data/json.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "pvp/result/rank_up_pvp_box.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "shell/core/designer_table.h"
#include "shell/startup/game_controller.h"

namespace pvp {
namespace {

// A name's position is the value of its RankType, so the order must follow the enum. The table's
// rankType is compared with this exact spelling, "Diamon" included.
constexpr std::array<std::string_view, 8> kTypeNames = {"Egg",      "Iron", "Bronze", "Silver",
                                                         "Gold",     "Sapphire", "Ruby", "Diamon"};

RankType TypeOf(const engine::Json& row) {
  const std::string name = row.at("rankType").get<std::string>();
  std::optional<RankType> type = RankTypeFromName(name);
  if (!type) throw std::invalid_argument("rankType names no rank: \"" + name + "\"");
  return *type;
}

}  // namespace

// A value outside the names, such as 8 or -1 (a huge number as size_t), reads as "Egg".
std::string_view RankTypeName(RankType type) {
  const auto index = static_cast<size_t>(type);
  return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("Egg");
}

std::optional<RankType> RankTypeFromName(std::string_view name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) return static_cast<RankType>(i);
  }
  return std::nullopt;
}

std::optional<RankDatabase> RankDatabase::Parse(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<RankDatabase> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  RankDatabase db;
  try {
    const engine::Json json = engine::Json::parse(text);
    for (const engine::Json& row : json.at("lsRanks")) {
      RankData r;
      r.rankType = TypeOf(row);
      const int grade = row.at("grade").get<int>();
      // Checked before the cast, which would take other numbers too. Key() needs grades below 100
      // to keep the rank types apart.
      if (grade < 1 || grade > 5) throw std::invalid_argument("grade outside 1..5");
      r.grade = static_cast<RankGrade>(grade);
      r.minScore = row.at("minScore").get<int>();
      r.maxScore = row.at("maxScore").get<int>();
      r.winScore = row.at("winScore").get<int>();
      r.loseScore = row.at("loseScore").get<int>();
      r.toltalTime = row.at("toltalTime").get<int>();
      r.frames = row.value("frames", std::string());
      r.statue = row.value("statue", std::string());
      r.aura = row.value("aura", std::string());
      db.lsRanks.push_back(std::move(r));
    }
    for (const engine::Json& row : json.at("lsDataRank")) {
      LevelDataRank d;
      d.rankType = TypeOf(row);
      for (const engine::Json& range : row.at("lsStartEndlevel")) {
        d.lsStartEndlevel.push_back(
            StartEndLevel{range.at("limit").get<int>(), range.at("start").get<int>(), range.at("end").get<int>()});
      }
      db.lsDataRank.push_back(std::move(d));
    }
    // This list may be missing, and LevelRankLimitOf then finds nothing; the two lists above are
    // required.
    for (const engine::Json& row : json.value("levelRankLimit", engine::Json::array())) {
      db.levelRankLimit.push_back(LevelRankLimit{TypeOf(row), row.at("maxLevel").get<int>()});
    }
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (db.lsRanks.empty()) return fail("no rungs");
  const RankData& first = db.lsRanks.front();
  if (first.minScore != 0) return fail("the first rung does not start at 0");
  if (first.loseScore != 0) return fail("the first rung takes points on a loss");
  for (size_t i = 0; i < db.lsRanks.size(); ++i) {
    const RankData& r = db.lsRanks[i];
    const std::string at = "rung " + std::to_string(r.Key()) + ": ";
    if (r.minScore > r.maxScore) return fail(at + "minScore above maxScore");
    if (r.loseScore > 0 || r.winScore <= 0 || r.toltalTime <= 0) return fail(at + "bad points or match length");
    if (i > 0) {
      const RankData& before = db.lsRanks[i - 1];
      if (!(before < r)) return fail(at + "not above the rung before");
      // Both ends belong to a rung, so one ending at 99 must be followed by one starting at 100. A
      // score on the ladder then has exactly one rung.
      if (before.maxScore + 1 != r.minScore) return fail(at + "a gap or an overlap with the rung before");
      // A loss may only step down into the ladder, never below it.
      if (r.minScore + r.loseScore < 0) return fail(at + "a loss leaves the ladder");
    }
  }
  for (const RankData& r : db.lsRanks) {
    bool found = false;
    for (const LevelDataRank& d : db.lsDataRank) {
      if (d.rankType != r.rankType) continue;
      found = !d.lsStartEndlevel.empty();
      for (const StartEndLevel& s : d.lsStartEndlevel) {
        // `end` itself is not drawn, so 4401 is the highest allowed and still draws level 4400 at
        // most. An empty range is refused because it leaves nothing to draw.
        if (s.limit <= 0 || s.start < kFirstLevel || s.end > kLastLevel + 1 || s.start >= s.end) {
          return fail("level range of " + std::string(RankTypeName(r.rankType)) + " outside the campaign's files");
        }
      }
      // Stops at the first entry of the type because LevelDataRankOf returns that one too.
      break;
    }
    if (!found) return fail("no level ranges for " + std::string(RankTypeName(r.rankType)));
  }
  return db;
}

RankController* RankController::Instance() {
  shell::GameController* root = shell::GameController::Instance();
  return root ? root->services.Find<RankController>() : nullptr;
}

void RankController::OnCreated() {
  table = shell::LoadDesignerTable<RankDatabase>(engine().resources());
  // Setup only fills the box, so it is shown here. When there is no box, CheckUpRank still records
  // the rank.
  showRankUp = [](const RankData& previous, const RankData& reached) {
    if (RankUpPvPBox* popup = RankUpPvPBox::Setup(previous, reached, false, nullptr)) popup->Show();
  };
}

// Scores off the ladder are clamped: with 0..99 and 100..199 as the only rungs, 250 gives the
// second and -5 the first.
const RankData* RankController::GetRankData(int score) const {
  if (table.lsRanks.empty()) return nullptr;
  if (score > table.lsRanks.back().maxScore) return &table.lsRanks.back();
  if (score < table.lsRanks.front().minScore) return &table.lsRanks.front();
  for (const RankData& r : table.lsRanks) {
    if (r.minScore <= score && score <= r.maxScore) return &r;
  }
  return nullptr;
}

const RankData* RankController::GetRankData(RankType type, RankGrade grade) const {
  for (const RankData& r : table.lsRanks) {
    if (r.rankType == type && r.grade == grade) return &r;
  }
  return nullptr;
}

// Does not clamp as GetRankData does: a score above the top rung gives null.
const RankData* RankController::GetLastRankData(int score) const {
  for (size_t i = 0; i < table.lsRanks.size(); ++i) {
    const RankData& r = table.lsRanks[i];
    if (r.minScore <= score && score <= r.maxScore) return i == 0 ? nullptr : &table.lsRanks[i - 1];
  }
  return nullptr;
}

// With rungs 0..99, 100..199 and 200..299, a score of 150 and a span of 1 give 0..299. A score of
// 250 gives 100..299, clipped at the last rung. An empty table gives 0 and 0.
void RankController::GetFindRange(int score, int& min, int& max, int span) const {
  min = max = 0;
  if (table.lsRanks.empty()) return;
  const RankData* r = GetRankData(score);
  const int count = static_cast<int>(table.lsRanks.size());
  // GetRankData points into lsRanks, so the distance from its start is the rung's index.
  const int i = r ? static_cast<int>(r - table.lsRanks.data()) : -1;
  int lo = i - span;
  if (lo < 0) lo = 0;
  int hi = i + span < count ? i + span : count - 1;
  if (hi < 0) hi = 0;
  min = table.lsRanks[static_cast<size_t>(lo)].minScore;
  max = table.lsRanks[static_cast<size_t>(hi)].maxScore;
}

void RankController::CheckUpRank(int score) {
  const RankData* reached = GetRankData(score);
  if (!reached) return;
  const int key = reached->Key();
  engine::Prefs& prefs = engine().prefs();
  if (prefs.GetInt(kMaxRankKey, 0) >= key) return;
  const size_t i = static_cast<size_t>(reached - table.lsRanks.data());
  // The bottom rung has no rung below it to show, so reaching it is neither shown nor recorded.
  if (i == 0) return;
  // Shows the rung directly below, even when the score climbed several at once. The key is
  // recorded whether or not a popup came, so falling and climbing back to the same rung stays
  // quiet.
  if (showRankUp) showRankUp(table.lsRanks[i - 1], table.lsRanks[i]);
  prefs.SetInt(kMaxRankKey, key);
  prefs.Save();
}

const LevelDataRank* RankController::LevelDataRankOf(RankType type) const {
  for (const LevelDataRank& d : table.lsDataRank) {
    if (d.rankType == type) return &d;
  }
  return nullptr;
}

const LevelRankLimit* RankController::LevelRankLimitOf(RankType type) const {
  for (const LevelRankLimit& l : table.levelRankLimit) {
    if (l.rankType == type) return &l;
  }
  return nullptr;
}

// A level that does not load or parse is logged and skipped without a new draw, so the result may
// be shorter than the limits add up to. A failure takes its name back off both lists to keep them
// in step with the result.
std::vector<puzzle::LevelConfig> RankController::GetLevelConfigByRank(RankType type) {
  std::vector<puzzle::LevelConfig> result;
  lsTextAsset.clear();
  lsName.clear();
  const LevelDataRank* d = LevelDataRankOf(type);
  if (!d) return result;
  for (const StartEndLevel& s : d->lsStartEndlevel) {
    for (int k = 0; k < s.limit; ++k) {
      // Nothing remembers earlier draws, so one match may get the same level twice.
      const int n = engine::Random::Range(s.start, s.end);
      const std::string name = "Levels/Level_" + std::to_string(n);
      const std::string* text = engine().resources().LoadText(name);
      lsTextAsset.push_back(name);
      lsName.push_back(std::to_string(n));
      if (!text) {
        engine::Log::Error(engine::Log::Line("Duel levels: no level file \"", name, "\""));
        lsName.pop_back();
        lsTextAsset.pop_back();
        continue;
      }
      puzzle::LevelParse parsed = puzzle::ParseLevelConfig(*text);
      if (!parsed.config) {
        // Kept paired: a level that does not read is left out with its number.
        engine::Log::Error(engine::Log::Line("Duel levels: \"", name, "\" is no level: ", parsed.error));
        lsName.pop_back();
        lsTextAsset.pop_back();
        continue;
      }
      result.push_back(std::move(*parsed.config));
    }
  }
  return result;
}

int RankController::LowestScore() const { return table.lsRanks.empty() ? 0 : table.lsRanks.front().minScore; }

bool RankController::IsMatchLength(int seconds) const {
  for (const RankData& r : table.lsRanks) {
    if (r.toltalTime == seconds) return true;
  }
  return false;
}

// Uses the same half-open range as the draw: [1, 51) holds level 50 but not 51.
bool RankController::InLevelRanges(RankType type, int level) const {
  const LevelDataRank* d = LevelDataRankOf(type);
  if (!d) return false;
  for (const StartEndLevel& s : d->lsStartEndlevel) {
    if (s.start <= level && level < s.end) return true;
  }
  return false;
}

}  // namespace pvp
