/*
 * Gathers the texts under which remote values are looked up. RemoteConfigController matches a key
 * character by character, so the text is a contract with the server: changing a letter on one side
 * makes the reader fall back to its default with no error. The constant's name can change freely,
 * its text cannot. Being inline constexpr, the constants have one definition across the sources
 * that include them.
 */
#pragma once

#include <string_view>

namespace shell {

// The keys of the remote configuration. Each reader gives its own default at
// the call site, so a key the server does not send reads as that default.
namespace FirebaseConfig {
// Booster stocks of a fresh profile.
inline constexpr std::string_view DEFAULT_NUM_RETURN = "default_num_return";
inline constexpr std::string_view DEFAULT_NUM_ADD_BRANCH = "default_num_add_branch";
inline constexpr std::string_view DEFAULT_NUM_ADD_STAND = "default_num_add_stand";
inline constexpr std::string_view DEFAULT_NUM_REMOVE_BOMB = "default_num_remove_bomb";
inline constexpr std::string_view DEFAULT_NUM_REMOVE_CAGE = "default_num_remove_cage";
inline constexpr std::string_view DEFAULT_NUM_REMOVE_EGG = "default_num_remove_egg";
inline constexpr std::string_view DEFAULT_NUM_REMOVE_SLEEP = "default_num_remove_sleep";
inline constexpr std::string_view DEFAULT_NUM_REMOVE_JAIL = "default_num_remove_jail";
inline constexpr std::string_view NUM_RETURN_CLAIM_VIDEO_REWARD = "num_return_claim_video_reward";
// Tutorials and rating.
inline constexpr std::string_view LEVEL_START_TUT_RETURN = "level_start_tut_return";
inline constexpr std::string_view LEVEL_START_TUT_BUY_STAND = "level_start_tut_buy_stand";
inline constexpr std::string_view LEVEL_START_SHOW_RATE = "level_start_show_rate";
inline constexpr std::string_view MAX_LEVEL_SHOW_RATE = "max_level_show_rate";
// The ver2 ending is part of the key, so a value sent without it is not found.
inline constexpr std::string_view TEST_LEVEL_CAGE_BOOM_VER2 = "test_level_cage_boom_ver2";
inline constexpr std::string_view REVIEW_FOR_FEATURE = "review_for_feature";
inline constexpr std::string_view ON_REVIEW_INAPP_RATE = "on_review_inapp_rate";
// Pictures.
inline constexpr std::string_view DOWNLOAD_CACHED_TIME = "download_cached_time";
inline constexpr std::string_view FLAG_URL = "flag_url";
inline constexpr std::string_view LOAD_AVATAR_BY_ID = "load_avatar_by_id";
// Offers and rewards.
inline constexpr std::string_view ON_OFF_SALE_INAPP = "on_off_sale_inapp";
inline constexpr std::string_view ON_OFF_ACCUMULATION_REWARD_LEVEL_START = "on_off_accumulation_reward_level_start";
// Separate from the on_off key above: lookups compare whole keys, so the shared wording does not
// link the two values.
inline constexpr std::string_view ACCUMULATION_REWARD_LEVEL_START = "accumulation_reward_level_start";
// This text equals the row prefix ACCUMULATION_REWARD_END_LEVEL_ followed by "random", so a row id
// must not be "random" or both would read the same value.
inline constexpr std::string_view ACCUMULATION_REWARD_END_LEVEL_RANDOM = "accumulation_reward_end_level_random";
inline constexpr std::string_view MAX_TURN_ACCUMULATION_REWARD_END_LEVEL_RANDOM =
    "max_turn_accumulation_reward_end_level_random";
// Followed by a row id.
inline constexpr std::string_view ACCUMULATION_REWARD_END_LEVEL_ = "accumulation_reward_end_level_";
inline constexpr std::string_view ACCUMULATION_REWARD_TIME_SHOW_NEXT_BUTTON =
    "accumulation_reward_time_show_next_button";
// Followed by a pack kind's name.
inline constexpr std::string_view LEVEL_UNLOCK_SALE_PACK_ = "level_unlock_sale_pack_";
// Takes the same suffix as the key above, giving each pack kind one key of each sort. The
// underscore already separates the parts: a kind named X reads
// "time_delay_show_popup_sale_pack_X".
inline constexpr std::string_view TIME_DELAY_SHOW_POPUP_SALE_PACK_ = "time_delay_show_popup_sale_pack_";
// Features.
inline constexpr std::string_view CONFIG_ON_OFF_HOME_DECOR = "config_on_off_home_decor";
// The text says "tickit" while FREE_TICKET_BIRDCARE says "ticket"; each spelling must stay as it
// is for the lookup to match.
inline constexpr std::string_view FREE_TICKIT_PVP = "free_tickit_pvp";
inline constexpr std::string_view TIME_COOL_DOWN_RETURN_PVP1 = "time_cool_down_return_pvp1";
inline constexpr std::string_view TIME_COOL_DOWN_REPLAY_PVP1 = "time_cool_down_replay_pvp1";
inline constexpr std::string_view FREE_TICKET_BIRDCARE = "free_ticket_birdcare";
inline constexpr std::string_view LIMIT_WACTH_ADS_SHOP_TICKIT_PLAY_WITH_BIRD =
    "limit_wacth_ads_shop_tickit_play_with_bird";
inline constexpr std::string_view CURRENT_ID_MINI_GAME = "current_id_mini_game";
// Ads and consent.
inline constexpr std::string_view ON_OFF_CMP_CONFIG = "on_off_cmp_config";
// The spelling inside the quotes is what gets matched, here and in the next key, so keep it letter
// for letter.
inline constexpr std::string_view LEVEL_START_SHOW_INITSTIALL = "level_start_show_initstiall";
inline constexpr std::string_view DELAY_SHOW_INITI_ADS = "delay_show_initi_ads";
// JSON feature records.
inline constexpr std::string_view FORCE_UPDATE_CONFIG = "force_update_config";
inline constexpr std::string_view GAME_THEME_CONFIG = "game_theme_config";
inline constexpr std::string_view CONFIG_SALE_PACK_HALLOWEEN = "config_sale_pack_halloween";
inline constexpr std::string_view CONFIG_SALE_PACK_CHRISTMAS = "config_sale_pack_christmas";
inline constexpr std::string_view CONFIG_SALE_PACK_BLACK_FRIDAY = "config_sale_pack_black_friday";
inline constexpr std::string_view CONFIG_EVENT_GAME = "config_event_game";
inline constexpr std::string_view ON_OFF_PVP1 = "on_off_pvp1";
}  // namespace FirebaseConfig

}  // namespace shell
