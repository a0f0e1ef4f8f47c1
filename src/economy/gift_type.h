#pragma once

#include <cstdint>

namespace economy {

// The one identifier space of every reward kind and grantable item (32-bit,
// values 0 to 361, 4 unused). Only the kinds something uses so far are named;
// the rest are added with the features that grant them. Values are stored and
// compared, so a name never changes its value.
enum class GiftType : int32_t {
  None = 0,
  Coin = 1,
  Gem = 2,
  // Drawn larger in the reward popup (see GiftDatabase::IsCharacter).
  RandomSkin = 3,
};

// The purpose of a claim; Claim takes it and does nothing with it.
enum class Reason : int32_t {
  none = 0,
  play_with_item = 1,
  watch_video_claim_item_main_home = 2,
  daily_login = 3,
  lucky_spin = 4,
  unlock_skin_in_special_gift = 5,
  reward_accumulate = 6,
};

}  // namespace economy
