#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/handle.h"
#include "puzzle/play/gameplay_parts.h"

namespace ui {
class Text;
}

namespace progression {

struct LeaderboardRow;

// A player ranked near this one on the IQ leaderboard.
struct IQPlayerBadgeData {
  std::string playerName;
  std::string linkAvatar;
  std::string linkFlag;
  int score = 0;
};

// The IQ score gathered in the current level, shown during play. The win
// and rate popups book it into the profile. At the scene's start it also
// asks for the players ranked just below this one, for the win popup to
// show the player passing them.
class IQScoreController : public puzzle::IQScoreControllerBase {
 public:
  // The backend statistic of the accumulated score, and how many rows
  // around the player are asked for.
  static constexpr std::string_view kStatistic = "IQ_Ranking";
  static constexpr int kRowsAround = 10;
  static constexpr size_t kMaxAroundPlayers = 3;

  // ---- designer values ----
  engine::ObjectRef iqScoreBar;
  engine::Ref<ui::Text> iqScoreText;

  // ---- run time ----
  std::vector<IQPlayerBadgeData> aroundPlayers;  // at most 3, in leaderboard order

  void Init() override;
  void ShowText(int add) override;
  // Asks for the rows around the player on "IQ_Ranking", online and logged
  // in only; the answer comes later (a failed read never answers).
  void GetPlayersAround();
  // An answer: the players after this one, at most three. Each answer (the
  // scene's and the win popup's may both arrive) stands for the whole
  // list, so it never holds more than three. A row whose score is not a
  // number is left out with one log line.
  void OnPlayersAround(const std::vector<LeaderboardRow>& rows);

  // One of the 249 ISO 3166-1 alpha-2 codes, drawn uniformly.
  static std::string RandomCountryCode();
  // Adds one point per branch with birds of every level file before the
  // level to play (nothing past the last level). No caller in play.
  static void LoadIQScore();
};

}  // namespace progression
