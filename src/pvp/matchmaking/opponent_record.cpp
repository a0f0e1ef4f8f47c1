/*
 * Bounds the score, name and avatar index of an opponent's record. CheckedOpponent works on its
 * own copy: it limits the score, runs the name through Bounded and tests the avatar index against
 * AvatarSprite, then returns the copy with its other fields unchanged.
 */
#include "pvp/matchmaking/opponent_record.h"

#include <algorithm>
#include <string>

#include "pvp/labels/lable_info.h"
#include "pvp/labels/player_name.h"
#include "pvp/labels/ui_avatar_player.h"
#include "pvp/ranking/rank_controller.h"

namespace pvp {

namespace {

// At most `limit` characters of UTF-8, never cutting one in half; control
// characters dropped.
std::string Bounded(const std::string& text, int limit) {
  std::string out;
  int count = 0;
  for (size_t i = 0; i < text.size() && count < limit;) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte such as 0x80 gives 0, and the name ends there.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size()) break;
    bool valid = true;
    for (size_t k = 1; k < length; ++k) valid = valid && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) break;
    if (!(length == 1 && (lead < 0x20 || lead == 0x7F))) {
      out.append(text, i, length);
      ++count;
    }
    i += length;
  }
  return out;
}

}  // namespace

online::PlayerData CheckedOpponent(online::PlayerData record, const RankController* ranks) {
  if (ranks && !ranks->table.lsRanks.empty()) {
    // std::clamp needs the lowest score not to exceed the last rank's maxScore.
    record.scorePVP = std::clamp(record.scorePVP, ranks->LowestScore(), ranks->table.lsRanks.back().maxScore);
  } else {
    record.scorePVP = std::max(record.scorePVP, 0);
  }
  record.namePlayer = Bounded(record.namePlayer, kMaxNameChars);
  // An index is kept only when its sprite name is the prefix plus that same number.
  if (AvatarSprite(record.idAvatarLocal) != std::string(LableInfo::kAvatarPrefix) + std::to_string(record.idAvatarLocal)) {
    record.idAvatarLocal = 0;
  }
  return record;
}

}  // namespace pvp
