/*
 * Keeps the running IQ score of a level and the short list of players ranked after this one. Init
 * shows the score and sends the leaderboard request; the answer arrives later in OnPlayersAround,
 * which turns rows into badge data and replaces aroundPlayers. The win popup's pass animation
 * reads that list.
 */
#include "progression/level_end/iq_score_controller.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/random.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/text.h"
#include "progression/level_end/level_end_links.h"
#include "progression/progression_support.h"
#include "puzzle/model/level_config.h"
#include "puzzle/play/level_loader.h"
#include "shell/localization/localization.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "shell/remote_config/firebase_config.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/startup/context.h"
#include "shell/startup/country_code.h"

namespace progression {
namespace {

// The codes in alphabetical order ("AD" to "ZW").
const std::array<std::string_view, shell::kCountryCount>& CountryCodes() {
  // Built and sorted on the first call, then reused. The table stores views, so the names from
  // CountryCodeName must stay alive for the whole run.
  static const std::array<std::string_view, shell::kCountryCount> codes = [] {
    std::array<std::string_view, shell::kCountryCount> all{};
    for (int i = 0; i < shell::kCountryCount; ++i) all[i] = shell::CountryCodeName(static_cast<shell::CountryCode>(i));
    std::sort(all.begin(), all.end());
    return all;
  }();
  return codes;
}

// Accepts a text only if all of it is a decimal int: "120" gives 120, while "", "12a", " 5", "+5"
// and a number too large for int give nothing.
std::optional<int> ParseScore(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void IQScoreController::Init() {
  aroundPlayers.clear();
  // Adding 0 leaves the score alone and just writes it to the text.
  ShowText(0);
  GetPlayersAround();
}

void IQScoreController::ShowText(int add) {
  score += add;
  if (ui::Text* text = iqScoreText.get()) text->text = std::to_string(score);
}

void IQScoreController::GetPlayersAround() {
  const LevelEndLinks& links = LevelEndLinks::Of(engine());
  if (!IsOnline(engine()) || !links.isConnected || !links.isConnected()) return;
  if (!links.getLeaderBoardAroundPlayer) return;
  // The answer may come after the scene has gone, so the callback holds a handle and checks it.
  links.getLeaderBoardAroundPlayer(std::string(kStatistic), kRowsAround,
                                   [self = RefAs<IQScoreController>()](std::vector<LeaderboardRow> rows) {
                                     if (IQScoreController* live = self.get()) live->OnPlayersAround(rows);
                                   });
}

void IQScoreController::OnPlayersAround(const std::vector<LeaderboardRow>& rows) {
  const std::string me = shell::UseProfile::Current().PlayFabId();
  const auto own = std::find_if(rows.begin(), rows.end(), [&](const LeaderboardRow& row) { return row.id == me; });
  // An empty own id would match a row whose id is empty too. In this case, and when the own row is
  // absent, the earlier list stays as it was.
  if (me.empty() || own == rows.end()) return;
  const std::string flags =
      shell::RemoteConfigController::GetStringConfig(shell::FirebaseConfig::FLAG_URL, shell::Config::FLAG_API);
  std::vector<IQPlayerBadgeData> below;
  // The limit counts accepted rows, not visited ones: with the own row at index 4 and a bad score
  // at index 5, the rows at 6, 7 and 8 are taken.
  for (auto row = std::next(own); row != rows.end() && below.size() < kMaxAroundPlayers; ++row) {
    const std::optional<int> value = ParseScore(row->statistic);
    if (!value) {
      engine::Log::Warning(engine::Log::Line("IQ players around: the score of the row at ", row->position + 1,
                                             " is not a number; the row is left out"));
      continue;
    }
    // The flag is a drawn country, not the player's own.
    below.push_back({row->name, row->linkAvatar, shell::FormatText(flags, {RandomCountryCode()}), *value});
  }
  aroundPlayers = std::move(below);
}

std::string IQScoreController::RandomCountryCode() {
  // Range must leave out its upper bound, as an index of kCountryCount would lie past the table.
  return std::string(CountryCodes()[static_cast<size_t>(engine::Random::Range(0, shell::kCountryCount))]);
}

// Each call adds to the stored total again. With level 4 to play, it reads the files of levels 1
// to 3; a file that is absent or does not parse adds nothing.
void IQScoreController::LoadIQScore() {
  shell::UseProfile profile = shell::UseProfile::Current();
  if (profile.CurrentLevel() > shell::Context::MAX_LEVEL) return;
  engine::Resources& resources = engine::Engine::Current().resources();
  int added = 0;
  for (int level = 1; level < profile.CurrentLevelPlay(); ++level) {
    const std::string* text = resources.LoadText(puzzle::LevelResourceName(false, level));
    if (!text) continue;
    const puzzle::LevelParse parsed = puzzle::ParseLevelConfig(*text);
    if (!parsed.config) continue;
    const std::vector<puzzle::StandConfig>& stands = parsed.config->standConfig;
    // A level with five stands, three of them holding birds, adds 3.
    added += static_cast<int>(std::count_if(stands.begin(), stands.end(),
                                            [](const puzzle::StandConfig& stand) { return !stand.idBirds.empty(); }));
  }
  profile.SetIQScore(profile.IQScore() + added);
}

}  // namespace progression
