#pragma once

#include "online/player_data.h"

namespace pvp {

class RankController;

// The opponent's record as this device may show and use it: it comes from
// another device, so the duel score is held inside the ladder, the name cut
// to what a player may choose (and shown as plain text wherever it goes),
// and an avatar index the game has no picture for becomes the first one.
// The picture address stays: it is only ever fetched through the checked
// picture cache.
online::PlayerData CheckedOpponent(online::PlayerData record, const RankController* ranks);

}  // namespace pvp
