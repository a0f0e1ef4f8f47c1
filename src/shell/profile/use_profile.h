#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "platform/device/unbiased_clock.h"
#include "shell/profile/pref_key.h"
#include "shell/profile/versioned_prefs.h"

namespace engine {
class Prefs;
}

namespace shell {

// The preference keys of the game. They are a persisted format: a profile
// saved by one build is read by the next, so a key never changes.
namespace StringHelper {

// Progress
inline constexpr std::string_view CURRENT_LEVEL = "CURRENT_LEVEL";
inline constexpr std::string_view CURRENT_LEVEL_PLAY = "CURRENT_LEVEL_PLAY";
inline constexpr std::string_view REMEMBER_LEVEL_CURRENT_LEVEL_MAX = "REMEMBER_LEVEL_CURRENT_LEVEL_MAX";
inline constexpr std::string_view REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX = "REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX";
inline constexpr std::string_view IS_FIRST_TIME_LAST_LEVEL = "is_first_time_last_level";
inline constexpr std::string_view CLAIM_REWARD_LEVEL = "CLAIM_REWARD_LEVEL";
inline constexpr std::string_view MAX_REWARD_CLAIMED = "MAX_REWARD_CLAIMED";
inline constexpr std::string_view IQ_SCORE = "IQ_SCORE";

// Settings
inline constexpr std::string_view ONOFF_SOUND = "ONOFF_SOUND";
inline constexpr std::string_view ONOFF_MUSIC = "ONOFF_MUSIC";
inline constexpr std::string_view ONOFF_VIBRATION = "ONOFF_VIBRATION";
inline constexpr std::string_view REMOVE_ADS = "REMOVE_ADS";
inline constexpr std::string_view CAN_SHOW_RATE = "CAN_SHOW_RATE";
inline constexpr std::string_view FIRST_TIME_INSTALL = "FIRST_TIME_INSTALL";

// Boosters and their tutorials
inline constexpr std::string_view CURRENT_NUM_RETURN = "CURRENT_NUM_RETURN";
inline constexpr std::string_view CURRENT_NUM_ADD_STAND = "CURRENT_NUM_ADD_STAND";
inline constexpr std::string_view CURRENT_NUM_REMOVE_BOMB = "CURRENT_NUM_REMOVE_BOMB";
inline constexpr std::string_view CURRENT_NUM_REMOVE_CAGE = "CURRENT_NUM_REMOVE_CAGE";
inline constexpr std::string_view CURRENT_NUM_REMOVE_EGG = "CURRENT_NUM_REMOVE_EGG";
inline constexpr std::string_view CURRENT_NUM_REMOVE_SLEEP = "CURRENT_NUM_REMOVE_SLEEP";
inline constexpr std::string_view CURRENT_NUM_REMOVE_JAIL = "CURRENT_NUM_REMOVE_JAIL";
inline constexpr std::string_view IS_TUTED_RETURN = "IS_TUTED_RETURN";
inline constexpr std::string_view IS_TUTED_BUY_STAND = "IS_TUTED_BUY_STAND";

// Skins
inline constexpr std::string_view CURRENT_BIRD_SKIN = "CURRENT_BIRD_SKIN";
inline constexpr std::string_view OWNED_BIRD_SKIN = "OWNED_BIRD_SKIN";
inline constexpr std::string_view CURRENT_BRANCH_SKIN = "CURRENT_BRANCH_SKIN";
inline constexpr std::string_view OWNED_BRANCH_SKIN = "OWNED_BRANCH_SKIN";
inline constexpr std::string_view CURRENT_THEME = "CURRENT_THEME";
inline constexpr std::string_view OWNED_THEME = "OWNED_THEME";
inline constexpr std::string_view RANDOM_BIRD_SKIN_IN_SHOP = "RANDOM_BIRD_SKIN_IN_SHOP";
inline constexpr std::string_view RANDOM_BRANCH_IN_SHOP = "RANDOM_BRANCH_IN_SHOP";
inline constexpr std::string_view RANDOM_THEME_IN_SHOP = "RANDOM_THEME_IN_SHOP";
inline constexpr std::string_view RANDOM_BIRD_SKIN_SALE_WEEKEND_1 = "RANDOM_BIRD_SKIN_SALE_WEEKEND_1";
inline constexpr std::string_view RANDOM_BRANCH_SALE_WEEKEND_2 = "RANDOM_BRANCH_SALE_WEEKEND_2";
inline constexpr std::string_view RANDOM_THEME_SALE_WEEKEND_2 = "RANDOM_THEME_SALE_WEEKEND_2";
inline constexpr std::string_view CURRENT_RANDOM_BIRD_SKIN = "CURRENT_RANDOM_BIRD_SKIN";
inline constexpr std::string_view CURRENT_RANDOM_BRANCH_SKIN = "CURRENT_RANDOM_BRANCH_SKIN";
inline constexpr std::string_view CURRENT_RANDOM_THEME = "CURRENT_RANDOM_THEME";
inline constexpr std::string_view NUM_SHOWED_ACCUMULATION_REWARD_RANDOM = "NUM_SHOWED_ACCUMULATION_REWARD_RANDOM";
inline constexpr std::string_view CURRENT_RANDOM_SET_SKIN = "CURRENT_RANDOM_SET_SKIN";

// Offers
inline constexpr std::string_view STARTER_PACK_IS_COMPLETED = "STARTER_PACK_IS_COMPLETED";
inline constexpr std::string_view HAS_PACK_IN_WEEK_TODAY = "HAS_PACK_IN_WEEK_TODAY";
inline constexpr std::string_view HAS_PACK_WEEKEND_TODAY = "HAS_PACK_WEEKEND_TODAY";
inline constexpr std::string_view CURRENT_PACK_IN_WEEK = "CURRENT_PACK_IN_WEEK";
inline constexpr std::string_view CURRENT_PACK_WEEKEND = "CURRENT_PACK_WEEKEND";
inline constexpr std::string_view LAST_TIME_RESET_SALE_PACK_SHOP = "LAST_TIME_RESET_SALE_PACK_SHOP";

// Ads, revenue and analytics
inline constexpr std::string_view NUMBER_OF_ADS_IN_DAY = "NUMBER_OF_ADS_IN_DAY";
inline constexpr std::string_view NUMBER_OF_DISPLAYED_INTERSTITIAL_D0 = "number_of_displayed_interstitial_d0";
inline constexpr std::string_view NUMBER_OF_DISPLAYED_INTERSTITIAL_D1 = "number_of_displayed_interstitial_d1";
inline constexpr std::string_view PREVIOUS_REVENUE_D0 = "previous_revenue_d0";
inline constexpr std::string_view REVENUE_D0 = "revenue_d0";
inline constexpr std::string_view PREVIOUS_REVENUE_D1 = "previous_revenue_d1";
inline constexpr std::string_view REVENUE_D1 = "revenue_d1";
inline constexpr std::string_view LOGGED_REVENUE_CENTS = "logged_revenue_cents";
// Also the analytics user-property names.
inline constexpr std::string_view RETENT_TYPE = "retent_type";
inline constexpr std::string_view DAYS_PLAYED = "days_played";
inline constexpr std::string_view LEVEL = "level";
inline constexpr std::string_view FIRST_TIME_OPEN_GAME = "FIRST_TIME_OPEN_GAME";
inline constexpr std::string_view LAST_TIME_OPEN_GAME = "LAST_TIME_OPEN_GAME";
inline constexpr std::string_view IS_TRACKED_PREMISSION = "is_tracked_premission";
inline constexpr std::string_view IS_ACCEPT_TRACKED_PREMISSION = "is_accept_tracked_premission";

// Currencies
inline constexpr std::string_view COIN = "Coin";
inline constexpr std::string_view GEM = "Gem";

// Account and online
inline constexpr std::string_view FB_NAME = "FB_NAME_v2";
inline constexpr std::string_view AVATAR_LINK = "avatar_link";
inline constexpr std::string_view FLAG_LINK = "flag_link";
inline constexpr std::string_view AVATAR_ID = "Avatar_ID";
inline constexpr std::string_view PLAYFAB_ID = "PlayFabId";
inline constexpr std::string_view IS_LOGGED_IN = "is_logged_in";
inline constexpr std::string_view LINKED_ID = "linked_id";
inline constexpr std::string_view AUTH_CODE_GG = "auth_code_gg";
inline constexpr std::string_view SYNC_FIRST_TIME = "sync_first_time";
inline constexpr std::string_view CLOUD_PULL_PENDING = "cloud_pull_pending";
inline constexpr std::string_view LAST_TIME_ONLINE = "LAST_TIME_ONLINE";
inline constexpr std::string_view LAST_TIME_PLAYFAB = "Last_Time_PlayFab";
inline constexpr std::string_view LAST_TIME_SYNC_NAME = "lasttimesyncname";
inline constexpr std::string_view JSON_DATA_PLAY = "json_data_play";
inline constexpr std::string_view VERSION_DATA = VersionedPrefs::kVersionKey;

// Duel
inline constexpr std::string_view SCORE_PVP = "ScorePvP";
inline constexpr std::string_view LAST_SEASON_SCORE_PVP = "LastSeasonScorePvP";
inline constexpr std::string_view ADS_AND_IAP_TICKIT = "AdsAndIapTickit";
inline constexpr std::string_view FREE_TICKIT = "FreeTickit";

// Home decoration and pet birds
inline constexpr std::string_view DECORATION_INITED = "decoration_inited";
inline constexpr std::string_view OWNED_DECOR_ITEM = "OWNED_DECOR_ITEM";
inline constexpr std::string_view USED_DECOR_ITEM = "USED_DECOR_ITEM";
inline constexpr std::string_view DECOR_USER_DATA = "Decor_User_Data";
inline constexpr std::string_view BIRD_OF_PLAYER = "bird_of_player";
inline constexpr std::string_view PIECE_DATA = "piece_data";
inline constexpr std::string_view BIRD_HAPPY_SCORE = "bird_happy_score";
inline constexpr std::string_view FIRST_TIME_OPEN_HOME_DECOR = "first_time_open_home_decor";
inline constexpr std::string_view LAST_TIME_ONLINE_HOME_DECOR = "last_time_online_home_decor";
inline constexpr std::string_view ADS_IAP_HOMDECOR_PLAY_WITH_BIRD = "ads_iap_homdecor_play_with_bird";
inline constexpr std::string_view TICKIT_PLAY_WITH_BIRD_FREE = "tickit_play_with_bird_free";
inline constexpr std::string_view COUNT_WATCH_VIDEO_CLAIM_TICKIT_HOME_DECOR_PLAY_WITH_BIRD =
    "count_watch_video_claim_tickit_home_decor_play_with_bird";
inline constexpr std::string_view LAST_TIME_RESET_BIRDCARE = "last_time_reset_birdcare";
inline constexpr std::string_view NOTIFICATION_DATA = "notification_data";
inline constexpr std::string_view LAST_TIME_POPUP_NOTIFICATION = "last_time_popup_notification";

// Quests, achievements and bonus rewards
inline constexpr std::string_view DAILY_QUEST = "daily_quest";
inline constexpr std::string_view ACHIEVEMENT_TRACKER = "achievement_tracker";
inline constexpr std::string_view ACHIEVEMENT_PROGRESS = "achievement_progress";
inline constexpr std::string_view LAST_TIME_BONUS_REWARD_LEVEL = "last_time_bonus_reward_level";
inline constexpr std::string_view LAST_TIME_BONUS_REWARD_NO_MONEY = "last_time_bonus_reward_no_money";
inline constexpr std::string_view BONUS_REWARD_LEVEL_TODAY = "bonus_reward_level_today";
inline constexpr std::string_view BONUS_REWARD_NO_MONEY_TODAY = "bonus_reward_no_money_today";

// Key families: the prefix, then an id or the name of an enumeration value.
// Their owners give their types, defaults and write modes.
inline constexpr std::string_view IS_PACK_PURCHASED_ = "IS_PACK_PURCHASED_";
inline constexpr std::string_view IS_PACK_ACTIVATED_ = "IS_PACK_ACTIVATED_";
inline constexpr std::string_view NUM_OF_PURCHASED_ = "NUM_OF_PURCHASED_";
inline constexpr std::string_view LAST_TIME_PACK_ACTIVE_ = "LAST_TIME_PACK_ACTIVE_";
inline constexpr std::string_view LAST_TIME_PACK_SHOW_HOME_ = "LAST_TIME_PACK_SHOW_HOME_";
inline constexpr std::string_view WATCH_TIME_PERDAY_PACK_ = "watch_time_perday_pack_";
inline constexpr std::string_view WATCH_TIME_PACK_ = "watch_time_pack_";
inline constexpr std::string_view ONE_TIME_OFFER_PACK_ = "one_time_offer_pack_";
inline constexpr std::string_view TIME_WATCHED_SPECIAL_VIDEO_ = "time_watched_special_video_";
inline constexpr std::string_view USED_DECOR_ = "used_decor_";
// OWNED_DECOR_ITEM followed by the room slot's name.
inline constexpr std::string_view QUANTITY_PIECE_ = "quantity_piece_";
inline constexpr std::string_view LEVEL_BIRD = "level_bird";
inline constexpr std::string_view TIME_BIRD_HUNGRY_ = "time_bird_hungry_";
inline constexpr std::string_view TIME_BIRD_SICK_ = "time_bird_sick_";

// Fixed keys that features read and write directly.
inline constexpr std::string_view PVP_CURRENT_ROOM = "PVP_CURRENT_ROOM";
inline constexpr std::string_view MAX_RANK = "MAX_RANK";
inline constexpr std::string_view WAS_CLAIM_REWARD_PVP = "was_claim_reward_pvp";
inline constexpr std::string_view OPEN_POPUP_SEASON_ENDED = "open_popup_season_ended";
inline constexpr std::string_view OPEN_POPUP_PVP = "open_popup_pvp";
inline constexpr std::string_view TIME_COOLDOWN_FREE_TICKIT = "time_cooldown_free_tickit";
inline constexpr std::string_view VERSION_FIRST_INSTALL = "VERSION_FIRST_INSTALL";
inline constexpr std::string_view LAST_TIME_SHOW_FORCE_UPDATE = "last_time_show_force_update";
inline constexpr std::string_view COUNTRY_CODE = "country_code";
inline constexpr std::string_view LANGUAGE = "Language";

// The connect-bird event game's own keys.
inline constexpr std::string_view VERSION_MINI_GAME_MINIGAME = "version_mini_game_minigame";
inline constexpr std::string_view POINT_MINIGAME_CONNECT_BIRD = "point_minigame_connect_bird";
inline constexpr std::string_view LIST_REWARD_MINI_GAME_CONNECT_BIRD = "list_reward_mini_game_connect_bird";
inline constexpr std::string_view WAS_COMMPLETE_MINI_GAME_CONNECT_BIRD = "was_commplete_mini_game_connect_bird";
inline constexpr std::string_view CONNECT_BIRD_TURN_FREE = "connect_bird_turn_free";
inline constexpr std::string_view CONNECT_BIRD_TURN_BUY = "connect_bird_turn_buy";
inline constexpr std::string_view LIMIT_NUMB_WATCH_VIDEO_IN_DAY = "limit_numb_watch_video_in_day";
inline constexpr std::string_view FIRST_OPEN_CONNECT_BIRD_MINI_GAME = "first_open_connect_bird_mini_game";
inline constexpr std::string_view FIRST_SHOW_HAND = "first_show_hand";
inline constexpr std::string_view CURRENT_NUM_WATCH_VIDEO_IN_DAY_MINI_GAME_CONNECT_BIRD =
    "current_num_watch_video_in_day_mini_game_connect_bird";
inline constexpr std::string_view DATA_TO_RESET_MINI_GAME_CONNECT_BIRD = "data_to_reset_mini_game_connect_bird";
inline constexpr std::string_view FIRST_WEEK = "first_week";

// Remote-configuration key names read through the remote configuration.
inline constexpr std::string_view FREE_TICKIT_PVP = "free_tickit_pvp";
inline constexpr std::string_view CONFIG_ON_OFF_HOME_DECOR = "config_on_off_home_decor";
inline constexpr std::string_view CURRENT_ID_MINI_GAME = "current_id_mini_game";
inline constexpr std::string_view FREE_TICKET_BIRDCARE = "free_ticket_birdcare";
inline constexpr std::string_view LIMIT_WACTH_ADS_SHOP_TICKIT_PLAY_WITH_BIRD =
    "limit_wacth_ads_shop_tickit_play_with_bird";

// Level files.
inline constexpr std::string_view LEVEL_PATH = "Levels/Level_{0}";
inline constexpr std::string_view LEVEL_TEST_PATH = "LevelsTest/Level_{0}";

}  // namespace StringHelper

// The backend's user-data keys.
namespace DataPlayFab {
inline constexpr std::string_view PLAY_FAB_ID = "PLAY_FAB_ID";
inline constexpr std::string_view DATA_NORMAL_PLAYER = "DATA_NORMAL_PLAYER";
inline constexpr std::string_view HOME_DECOR_PLAYER_DATA = "HOME_DECOR_PLAYER_DATA";
}  // namespace DataPlayFab

// The socket-server client's own key.
namespace KeyPref {
inline constexpr std::string_view SERVER_INDEX = "SERVER_INDEX";
}  // namespace KeyPref

// The pet birds' animation names.
namespace ActionOfBird {
inline constexpr std::string_view IDLE = "GAMEPLAY/idle";
inline constexpr std::string_view EAT = "EATING/EATING";
inline constexpr std::string_view SHOWER_SHAKING = "SHOWER/SHAKING";
inline constexpr std::string_view SHOWER_ARGRY = "SHOWER/ANGRY";
inline constexpr std::string_view SHOWER_CLEAR = "SHOWER/CLEAR";
inline constexpr std::string_view SHOWER_IDLE = "SHOWER/IDLE";
inline constexpr std::string_view GYM = "MORE/gym";
inline constexpr std::string_view MASSAGE = "MORE/massage";
inline constexpr std::string_view PUNCH = "MORE/punch";
inline constexpr std::string_view DANCE = "MORE/dance";
inline constexpr std::string_view HEALTHY = "MORE/healthy";
inline constexpr std::string_view WEAKNESS = "MORE/hungry";
inline constexpr std::string_view FULL = "MORE/full";
inline constexpr std::string_view SICK = "MORE/sick";
inline constexpr std::string_view DANCE_IDLE = "DANCE/IDLE";
inline constexpr std::string_view DANCE_DANCE = "DANCE/DANCE";
inline constexpr std::string_view DANCE_WIN = "DANCE/WIN";
inline constexpr std::string_view HAIR_IDLE = "HAIR/IDLE";
inline constexpr std::string_view HAIR_SHAKING = "HAIR/SHAKING";
}  // namespace ActionOfBird

// The profile's key table: for every stored property of UseProfile, named
// after it, its key, what it reads as while missing and how a write reaches
// the store (versioned writes raise the save version, raw ones never do).
// UseProfile reads and writes through these rows alone; profile_properties.h
// pairs each row with its property for whoever walks the profile as data.
// Like the keys, the defaults and modes are a persisted contract: earlier
// builds' profiles and their cloud copies rely on them.
namespace ProfileKeys {

using V = WriteMode;

// Progress
inline constexpr IntKey CurrentLevel{StringHelper::CURRENT_LEVEL, 1, V::kVersioned};
inline constexpr IntKey CurrentLevelPlay{StringHelper::CURRENT_LEVEL_PLAY, 1, V::kVersioned};
inline constexpr IntKey RememberLevelCurrentLevelMax{StringHelper::REMEMBER_LEVEL_CURRENT_LEVEL_MAX, -1, V::kVersioned};
inline constexpr IntKey RememberLevelCurrentPlayLevelMax{StringHelper::REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX, 2001,
                                                         V::kVersioned};
inline constexpr BoolKey IsFirstTimeLastLevel{StringHelper::IS_FIRST_TIME_LAST_LEVEL, true, V::kRaw};
inline constexpr IntKey ClaimRewardLevel{StringHelper::CLAIM_REWARD_LEVEL, 1, V::kVersioned};
inline constexpr BoolKey MaxRewardClaimed{StringHelper::MAX_REWARD_CLAIMED, false, V::kVersioned};
inline constexpr IntKey IQScore{StringHelper::IQ_SCORE, 0, V::kVersioned};

// Settings
inline constexpr BoolKey OnSound{StringHelper::ONOFF_SOUND, true, V::kVersioned};
inline constexpr BoolKey OnMusic{StringHelper::ONOFF_MUSIC, true, V::kVersioned};
inline constexpr BoolKey OnVibration{StringHelper::ONOFF_VIBRATION, true, V::kVersioned};
inline constexpr BoolKey IsRemoveAds{StringHelper::REMOVE_ADS, false, V::kVersioned};
inline constexpr BoolKey CanShowRate{StringHelper::CAN_SHOW_RATE, true, V::kVersioned};
inline constexpr BoolKey IsFirstTimeInstall{StringHelper::FIRST_TIME_INSTALL, true, V::kVersioned};

// Boosters and their tutorials
inline constexpr StockKey CurrentNumReturn{StringHelper::CURRENT_NUM_RETURN, "default_num_return", 2, V::kVersioned};
inline constexpr StockKey CurrentNumAddBranch{StringHelper::CURRENT_NUM_ADD_STAND, "default_num_add_branch", 1,
                                              V::kVersioned};
inline constexpr StockKey CurrentNumRemoveBomb{StringHelper::CURRENT_NUM_REMOVE_BOMB, "default_num_remove_bomb", 0,
                                               V::kVersioned};
inline constexpr StockKey CurrentNumRemoveCage{StringHelper::CURRENT_NUM_REMOVE_CAGE, "default_num_remove_cage", 0,
                                               V::kVersioned};
inline constexpr StockKey CurrentNumRemoveEgg{StringHelper::CURRENT_NUM_REMOVE_EGG, "default_num_remove_egg", 0,
                                              V::kVersioned};
inline constexpr StockKey CurrentNumRemoveSleep{StringHelper::CURRENT_NUM_REMOVE_SLEEP, "default_num_remove_sleep", 0,
                                                V::kVersioned};
inline constexpr StockKey CurrentNumRemoveJail{StringHelper::CURRENT_NUM_REMOVE_JAIL, "default_num_remove_jail", 0,
                                               V::kVersioned};
inline constexpr BoolKey IsTutedReturn{StringHelper::IS_TUTED_RETURN, false, V::kVersioned};
inline constexpr BoolKey IsTutedBuyStand{StringHelper::IS_TUTED_BUY_STAND, false, V::kVersioned};

// Skins
inline constexpr TextKey CurrentBirdSkin{StringHelper::CURRENT_BIRD_SKIN, "", V::kVersioned};
inline constexpr TextKey OwnedBirdSkin{StringHelper::OWNED_BIRD_SKIN, "", V::kVersioned};
inline constexpr IntKey CurrentBranchSkin{StringHelper::CURRENT_BRANCH_SKIN, 0, V::kVersioned};
inline constexpr TextKey OwnedBranchSkin{StringHelper::OWNED_BRANCH_SKIN, "", V::kVersioned};
inline constexpr IntKey CurrentTheme{StringHelper::CURRENT_THEME, 0, V::kVersioned};
inline constexpr TextKey OwnedThemeSkin{StringHelper::OWNED_THEME, "", V::kVersioned};
inline constexpr TextKey RandomBirdSkinInShop{StringHelper::RANDOM_BIRD_SKIN_IN_SHOP, "", V::kVersioned};
inline constexpr TextKey RandomBranchInShop{StringHelper::RANDOM_BRANCH_IN_SHOP, "", V::kVersioned};
inline constexpr TextKey RandomThemeInShop{StringHelper::RANDOM_THEME_IN_SHOP, "", V::kVersioned};
inline constexpr TextKey RandomBirdSkinSaleWeekend1{StringHelper::RANDOM_BIRD_SKIN_SALE_WEEKEND_1, "", V::kVersioned};
inline constexpr TextKey RandomBranchSaleWeekend2{StringHelper::RANDOM_BRANCH_SALE_WEEKEND_2, "", V::kRaw};
inline constexpr TextKey RandomThemeSaleWeekend2{StringHelper::RANDOM_THEME_SALE_WEEKEND_2, "", V::kRaw};
inline constexpr TextKey CurrentRandomBird{StringHelper::CURRENT_RANDOM_BIRD_SKIN, "", V::kVersioned};
inline constexpr IntKey CurrentRandomBranch{StringHelper::CURRENT_RANDOM_BRANCH_SKIN, -1, V::kVersioned};
inline constexpr IntKey CurrentRandomTheme{StringHelper::CURRENT_RANDOM_THEME, -1, V::kVersioned};
inline constexpr IntKey NumShowedAccumulationRewardRandom{StringHelper::NUM_SHOWED_ACCUMULATION_REWARD_RANDOM, 0,
                                                          V::kVersioned};
inline constexpr TextKey CurrentRandomSetSkin{StringHelper::CURRENT_RANDOM_SET_SKIN, "", V::kRaw};

// Offers
inline constexpr BoolKey StarterPackIsCompleted{StringHelper::STARTER_PACK_IS_COMPLETED, false, V::kVersioned};
inline constexpr BoolKey HasPackInWeekToday{StringHelper::HAS_PACK_IN_WEEK_TODAY, false, V::kRaw};
inline constexpr BoolKey HasPackWeekendToday{StringHelper::HAS_PACK_WEEKEND_TODAY, false, V::kRaw};
inline constexpr TextKey CurrentPackInWeek{StringHelper::CURRENT_PACK_IN_WEEK, "", V::kRaw};
inline constexpr TextKey CurrentPackWeekend{StringHelper::CURRENT_PACK_WEEKEND, "", V::kRaw};
inline constexpr TickKey LastTimeResetSalePackShop{StringHelper::LAST_TIME_RESET_SALE_PACK_SHOP, 1, V::kVersioned};

// Ads, revenue and analytics
inline constexpr IntKey NumberOfAdsInDay{StringHelper::NUMBER_OF_ADS_IN_DAY, 0, V::kVersioned};
inline constexpr IntKey NumberOfDisplayedInterstitialD0_D1{StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D0, 0,
                                                           V::kRaw};
inline constexpr IntKey NumberOfDisplayedInterstitialD1{StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D1, 0, V::kRaw};
inline constexpr IntKey PreviousRevenueD0_D1{StringHelper::PREVIOUS_REVENUE_D0, 0, V::kRaw};
inline constexpr FloatKey RevenueD0_D1{StringHelper::REVENUE_D0, 0.0f, V::kRaw};
inline constexpr IntKey PreviousRevenueD1{StringHelper::PREVIOUS_REVENUE_D1, 0, V::kRaw};
inline constexpr FloatKey RevenueD1{StringHelper::REVENUE_D1, 0.0f, V::kRaw};
inline constexpr BoolKey LoggedRevenueCents{StringHelper::LOGGED_REVENUE_CENTS, false, V::kRaw};
inline constexpr IntKey RetentionD{StringHelper::RETENT_TYPE, 0, V::kVersioned};
inline constexpr IntKey DaysPlayed{StringHelper::DAYS_PLAYED, 1, V::kVersioned};
inline constexpr TickKey FirstTimeOpenGame{StringHelper::FIRST_TIME_OPEN_GAME, 1, V::kVersioned};
inline constexpr TickKey LastTimeOpenGame{StringHelper::LAST_TIME_OPEN_GAME, 1, V::kVersioned};
inline constexpr BoolKey IsTrackedPremission{StringHelper::IS_TRACKED_PREMISSION, false, V::kRaw};
inline constexpr BoolKey IsAcceptTracker{StringHelper::IS_ACCEPT_TRACKED_PREMISSION, false, V::kRaw};

// Currencies
inline constexpr IntKey Coin{StringHelper::COIN, 3000, V::kRaw};
inline constexpr IntKey Gem{StringHelper::GEM, 15, V::kRaw};

// Account and online
inline constexpr TextKey NamePlayer{StringHelper::FB_NAME, "", V::kVersioned};
inline constexpr TextKey AvatarLink{StringHelper::AVATAR_LINK, "", V::kVersioned};
inline constexpr TextKey FlagLink{StringHelper::FLAG_LINK, "", V::kVersioned};
inline constexpr IntKey AvatarIDLocal{StringHelper::AVATAR_ID, 0, V::kVersioned};
inline constexpr TextKey PlayFabId{StringHelper::PLAYFAB_ID, "", V::kVersioned};
inline constexpr BoolKey IsLoggedIn{StringHelper::IS_LOGGED_IN, false, V::kVersioned};
inline constexpr TextKey LinkedId{StringHelper::LINKED_ID, "", V::kVersioned};
inline constexpr BoolKey SyncFirstTime{StringHelper::SYNC_FIRST_TIME, false, V::kVersioned};
inline constexpr IntKey CloudPullPending{StringHelper::CLOUD_PULL_PENDING, 0, V::kRaw};
inline constexpr TickKey LastTimeOnline{StringHelper::LAST_TIME_ONLINE, 10, V::kVersioned};
inline constexpr InvariantKey LastTimePlayFab{StringHelper::LAST_TIME_PLAYFAB, std::nullopt, DateParse::kStrict,
                                              V::kVersioned};
inline constexpr InvariantKey LastTimeSyncName{StringHelper::LAST_TIME_SYNC_NAME, std::nullopt, DateParse::kLenient,
                                               V::kRaw};
inline constexpr TextKey JsonDataPlay{StringHelper::JSON_DATA_PLAY, "", V::kVersioned};

// Duel
inline constexpr IntKey ScorePvP{StringHelper::SCORE_PVP, 0, V::kVersioned};
inline constexpr IntKey LastSeasonScorePvP{StringHelper::LAST_SEASON_SCORE_PVP, 0, V::kVersioned};
inline constexpr IntKey AdsAndIapTickit{StringHelper::ADS_AND_IAP_TICKIT, 0, V::kVersioned};
inline constexpr IntKey FreeTickitPVP1{StringHelper::FREE_TICKIT, 5, V::kVersioned};

// Home decoration and pet birds
inline constexpr BoolKey DecorationInited{StringHelper::DECORATION_INITED, false, V::kRaw};
inline constexpr TextKey OwnedDecorItem{StringHelper::OWNED_DECOR_ITEM, "", V::kRaw};
inline constexpr TextKey UsedDecorItem{StringHelper::USED_DECOR_ITEM, "", V::kRaw};
inline constexpr TextKey DecorUserData{StringHelper::DECOR_USER_DATA, "", V::kVersioned};
inline constexpr TextKey BirdOfPlayer{StringHelper::BIRD_OF_PLAYER, "", V::kVersioned};
inline constexpr TextKey PieceData{StringHelper::PIECE_DATA, "", V::kVersioned};
inline constexpr IntKey BirdHappyScore{StringHelper::BIRD_HAPPY_SCORE, 0, V::kVersioned};
inline constexpr BoolKey FirstTimeOpenHomeDecor{StringHelper::FIRST_TIME_OPEN_HOME_DECOR, false, V::kVersioned};
inline constexpr TickKey LastTimeOnlineHomedecor{StringHelper::LAST_TIME_ONLINE_HOME_DECOR, 1, V::kVersioned};
inline constexpr IntKey AdsAndIapTickitPlayWithBirdHomdeDecor{StringHelper::ADS_IAP_HOMDECOR_PLAY_WITH_BIRD, 0,
                                                              V::kVersioned};
inline constexpr IntKey TickitPlayWithBirdHomeDecorFree{StringHelper::TICKIT_PLAY_WITH_BIRD_FREE, 3, V::kVersioned};
inline constexpr IntKey CountWatchVidepTickitPlayWithBirdHomeDeCor{
    StringHelper::COUNT_WATCH_VIDEO_CLAIM_TICKIT_HOME_DECOR_PLAY_WITH_BIRD, 3, V::kVersioned};
inline constexpr InvariantKey LastTimeResetBirdCare{StringHelper::LAST_TIME_RESET_BIRDCARE, std::nullopt,
                                                    DateParse::kStrict, V::kVersioned};
inline constexpr TextKey NotificationData{StringHelper::NOTIFICATION_DATA, "", V::kVersioned};
inline constexpr InvariantKey LastTimePopupNotification{StringHelper::LAST_TIME_POPUP_NOTIFICATION, 100,
                                                        DateParse::kLenient, V::kVersioned};

// Quests, achievements and bonus rewards
inline constexpr TextKey DailyQuest{StringHelper::DAILY_QUEST, "", V::kVersioned};
inline constexpr TextKey AchievementTracker{StringHelper::ACHIEVEMENT_TRACKER, "", V::kVersioned};
inline constexpr TextKey AchievementProgress{StringHelper::ACHIEVEMENT_PROGRESS, "", V::kVersioned};
inline constexpr InvariantKey LastTimeBonusRewardLevel{StringHelper::LAST_TIME_BONUS_REWARD_LEVEL, 100,
                                                       DateParse::kLenient, V::kVersioned};
inline constexpr InvariantKey LastTimeBonusRewardNoMoney{StringHelper::LAST_TIME_BONUS_REWARD_NO_MONEY, 100,
                                                         DateParse::kLenient, V::kVersioned};
inline constexpr IntKey BonusRewardLevelToday{StringHelper::BONUS_REWARD_LEVEL_TODAY, 0, V::kRaw};
inline constexpr IntKey BonusRewardNoMoneyToday{StringHelper::BONUS_REWARD_NO_MONEY_TODAY, 0, V::kRaw};

}  // namespace ProfileKeys

// What the profile's setters reach beyond the store and the engine. Each
// service links itself when it starts; until then the profile does without it
// (a remote default is the call site's own, a display name is not sent, a skin
// id is not bounded). A side effect (display name, duel countdown) that fires
// with no link says so in the log, once per link. One set per engine (see
// engine::RunState). Main thread only.
struct ProfileLinks {
  // The remote int under `key`, or `callSiteDefault` when there is none.
  std::function<int(std::string_view key, int callSiteDefault)> remoteInt;
  // The backend's title display-name update; its result is not awaited.
  std::function<void(std::string_view name)> displayName;
  // The duel lobby's free-ticket refill countdown.
  std::function<void(bool countDown)> freeTicketCountDown;
  // Whether the branch-skin and theme catalogues have a row with this id.
  std::function<bool(int id)> hasBranchSkin;
  std::function<bool(int id)> hasTheme;
  // The side-effect links already reported missing.
  std::set<std::string, std::less<>> reportedUnwired;
};

// The player profile: one property per stored value, each under its key with
// its type and default, and written at once: every setter writes (raising the
// save version unless the key is raw) and flushes the store.
//
// A light view over a preference store; make one wherever it is needed, or
// take Current(). It keeps no state of its own beyond the run-time flags
// below, which belong to the running engine (engine::RunState). Dates are of the game's unbiased clock, in local time. Bad stored
// values (another type, text that is no date) read as the default, logged
// once naming the key. Main thread only.
class UseProfile {
 public:
  // The clock defaults to the process's unbiased clock at each use.
  explicit UseProfile(engine::Prefs& store, const device::UnbiasedClock* clock = nullptr)
      : prefs_(store), clock_(clock) {}
  // Over the running engine's store.
  static UseProfile Current();

  static ProfileLinks& Links();

  // --- Run-time flags (not stored; the running engine's) ---
  // Interstitials shown in this run.
  static int& NumberOfAdsInPlay();
  static bool& IsChoicePrivacy();
  // The consent answer of this run.
  static bool& GDPRContentValue();
  // The pet-bird banners may be shown (a duel turns them off); kept here so
  // the duels reach it without the home subsystem.
  static bool& ShowBannerNotification();

  // --- Progress ---
  int CurrentLevel() const { return Read(ProfileKeys::CurrentLevel); }
  void SetCurrentLevel(int value) { Write(ProfileKeys::CurrentLevel, value); }
  int CurrentLevelPlay() const { return Read(ProfileKeys::CurrentLevelPlay); }
  void SetCurrentLevelPlay(int value) { Write(ProfileKeys::CurrentLevelPlay, value); }
  int RememberLevelCurrentLevelMax() const { return Read(ProfileKeys::RememberLevelCurrentLevelMax); }
  void SetRememberLevelCurrentLevelMax(int value) { Write(ProfileKeys::RememberLevelCurrentLevelMax, value); }
  int RememberLevelCurrentPlayLevelMax() const { return Read(ProfileKeys::RememberLevelCurrentPlayLevelMax); }
  void SetRememberLevelCurrentPlayLevelMax(int value) { Write(ProfileKeys::RememberLevelCurrentPlayLevelMax, value); }
  bool IsFirstTimeLastLevel() const { return Read(ProfileKeys::IsFirstTimeLastLevel); }
  void SetIsFirstTimeLastLevel(bool value) { Write(ProfileKeys::IsFirstTimeLastLevel, value); }
  int ClaimRewardLevel() const { return Read(ProfileKeys::ClaimRewardLevel); }
  void SetClaimRewardLevel(int value) { Write(ProfileKeys::ClaimRewardLevel, value); }
  bool MaxRewardClaimed() const { return Read(ProfileKeys::MaxRewardClaimed); }
  void SetMaxRewardClaimed(bool value) { Write(ProfileKeys::MaxRewardClaimed, value); }
  int IQScore() const { return Read(ProfileKeys::IQScore); }
  void SetIQScore(int value) { Write(ProfileKeys::IQScore, value); }

  // --- Settings ---
  // The three switches take effect at once on the running engine: mixer
  // effect volume 1 or 0, mixer music volume 0.7 or 0, the device's haptics
  // on or off.
  bool OnSound() const { return Read(ProfileKeys::OnSound); }
  void SetOnSound(bool value);
  bool OnMusic() const { return Read(ProfileKeys::OnMusic); }
  void SetOnMusic(bool value);
  bool OnVibration() const { return Read(ProfileKeys::OnVibration); }
  void SetOnVibration(bool value);
  bool IsRemoveAds() const { return Read(ProfileKeys::IsRemoveAds); }
  void SetIsRemoveAds(bool value) { Write(ProfileKeys::IsRemoveAds, value); }
  bool CanShowRate() const { return Read(ProfileKeys::CanShowRate); }
  void SetCanShowRate(bool value) { Write(ProfileKeys::CanShowRate, value); }
  bool IsFirstTimeInstall() const { return Read(ProfileKeys::IsFirstTimeInstall); }
  void SetIsFirstTimeInstall(bool value) { Write(ProfileKeys::IsFirstTimeInstall, value); }

  // --- Boosters and their tutorials ---
  // A missing stock reads the remote default anew each time, so a fresh
  // profile follows the remote values until the first write.
  int CurrentNumReturn() const { return Read(ProfileKeys::CurrentNumReturn); }
  void SetCurrentNumReturn(int value) { Write(ProfileKeys::CurrentNumReturn, value); }
  // One stock under one key with one default. The cloud record's name for it
  // is CurrentNumAddStand; both names read the game's own default, so a fresh
  // profile shows and uploads the same number.
  int CurrentNumAddBranch() const { return Read(ProfileKeys::CurrentNumAddBranch); }
  void SetCurrentNumAddBranch(int value) { Write(ProfileKeys::CurrentNumAddBranch, value); }
  int CurrentNumAddStand() const { return CurrentNumAddBranch(); }
  void SetCurrentNumAddStand(int value) { SetCurrentNumAddBranch(value); }
  int CurrentNumRemoveBomb() const { return Read(ProfileKeys::CurrentNumRemoveBomb); }
  void SetCurrentNumRemoveBomb(int value) { Write(ProfileKeys::CurrentNumRemoveBomb, value); }
  int CurrentNumRemoveCage() const { return Read(ProfileKeys::CurrentNumRemoveCage); }
  void SetCurrentNumRemoveCage(int value) { Write(ProfileKeys::CurrentNumRemoveCage, value); }
  int CurrentNumRemoveEgg() const { return Read(ProfileKeys::CurrentNumRemoveEgg); }
  void SetCurrentNumRemoveEgg(int value) { Write(ProfileKeys::CurrentNumRemoveEgg, value); }
  int CurrentNumRemoveSleep() const { return Read(ProfileKeys::CurrentNumRemoveSleep); }
  void SetCurrentNumRemoveSleep(int value) { Write(ProfileKeys::CurrentNumRemoveSleep, value); }
  int CurrentNumRemoveJail() const { return Read(ProfileKeys::CurrentNumRemoveJail); }
  void SetCurrentNumRemoveJail(int value) { Write(ProfileKeys::CurrentNumRemoveJail, value); }
  bool IsTutedReturn() const { return Read(ProfileKeys::IsTutedReturn); }
  void SetIsTutedReturn(bool value) { Write(ProfileKeys::IsTutedReturn, value); }
  bool IsTutedBuyStand() const { return Read(ProfileKeys::IsTutedBuyStand); }
  void SetIsTutedBuyStand(bool value) { Write(ProfileKeys::IsTutedBuyStand, value); }

  // --- Skins ---
  std::string CurrentBirdSkin() const { return Read(ProfileKeys::CurrentBirdSkin); }
  void SetCurrentBirdSkin(std::string_view value) { Write(ProfileKeys::CurrentBirdSkin, value); }
  std::string OwnedBirdSkin() const { return Read(ProfileKeys::OwnedBirdSkin); }
  void SetOwnedBirdSkin(std::string_view value) { Write(ProfileKeys::OwnedBirdSkin, value); }
  // A stored id that the catalogue has no row for is put back to 0 (through
  // the setter) and read as 0.
  int CurrentBranchSkin() const;
  void SetCurrentBranchSkin(int value) { Write(ProfileKeys::CurrentBranchSkin, value); }
  std::string OwnedBranchSkin() const { return Read(ProfileKeys::OwnedBranchSkin); }
  void SetOwnedBranchSkin(std::string_view value) { Write(ProfileKeys::OwnedBranchSkin, value); }
  int CurrentTheme() const;
  void SetCurrentTheme(int value) { Write(ProfileKeys::CurrentTheme, value); }
  std::string OwnedThemeSkin() const { return Read(ProfileKeys::OwnedThemeSkin); }
  void SetOwnedThemeSkin(std::string_view value) { Write(ProfileKeys::OwnedThemeSkin, value); }
  std::string RandomBirdSkinInShop() const { return Read(ProfileKeys::RandomBirdSkinInShop); }
  void SetRandomBirdSkinInShop(std::string_view value) { Write(ProfileKeys::RandomBirdSkinInShop, value); }
  std::string RandomBranchInShop() const { return Read(ProfileKeys::RandomBranchInShop); }
  void SetRandomBranchInShop(std::string_view value) { Write(ProfileKeys::RandomBranchInShop, value); }
  std::string RandomThemeInShop() const { return Read(ProfileKeys::RandomThemeInShop); }
  void SetRandomThemeInShop(std::string_view value) { Write(ProfileKeys::RandomThemeInShop, value); }
  std::string RandomBirdSkinSaleWeekend1() const { return Read(ProfileKeys::RandomBirdSkinSaleWeekend1); }
  void SetRandomBirdSkinSaleWeekend1(std::string_view value) { Write(ProfileKeys::RandomBirdSkinSaleWeekend1, value); }
  std::string RandomBranchSaleWeekend2() const { return Read(ProfileKeys::RandomBranchSaleWeekend2); }
  void SetRandomBranchSaleWeekend2(std::string_view value) { Write(ProfileKeys::RandomBranchSaleWeekend2, value); }
  std::string RandomThemeSaleWeekend2() const { return Read(ProfileKeys::RandomThemeSaleWeekend2); }
  void SetRandomThemeSaleWeekend2(std::string_view value) { Write(ProfileKeys::RandomThemeSaleWeekend2, value); }
  std::string CurrentRandomBird() const { return Read(ProfileKeys::CurrentRandomBird); }
  void SetCurrentRandomBird(std::string_view value) { Write(ProfileKeys::CurrentRandomBird, value); }
  // The accumulated reward's remembered branch and theme picks; -1 is "no
  // pick", also for a profile that never stored one (0 would be the default
  // branch, which every player owns).
  int CurrentRandomBranch() const { return Read(ProfileKeys::CurrentRandomBranch); }
  void SetCurrentRandomBranch(int value) { Write(ProfileKeys::CurrentRandomBranch, value); }
  int CurrentRandomTheme() const { return Read(ProfileKeys::CurrentRandomTheme); }
  void SetCurrentRandomTheme(int value) { Write(ProfileKeys::CurrentRandomTheme, value); }
  int NumShowedAccumulationRewardRandom() const { return Read(ProfileKeys::NumShowedAccumulationRewardRandom); }
  void SetNumShowedAccumulationRewardRandom(int value) { Write(ProfileKeys::NumShowedAccumulationRewardRandom, value); }
  std::string CurrentRandomSetSkin() const { return Read(ProfileKeys::CurrentRandomSetSkin); }
  void SetCurrentRandomSetSkin(std::string_view value) { Write(ProfileKeys::CurrentRandomSetSkin, value); }

  // --- Offers ---
  bool StarterPackIsCompleted() const { return Read(ProfileKeys::StarterPackIsCompleted); }
  void SetStarterPackIsCompleted(bool value) { Write(ProfileKeys::StarterPackIsCompleted, value); }
  bool HasPackInWeekToday() const { return Read(ProfileKeys::HasPackInWeekToday); }
  void SetHasPackInWeekToday(bool value) { Write(ProfileKeys::HasPackInWeekToday, value); }
  bool HasPackWeekendToday() const { return Read(ProfileKeys::HasPackWeekendToday); }
  void SetHasPackWeekendToday(bool value) { Write(ProfileKeys::HasPackWeekendToday, value); }
  std::string CurrentPackInWeek() const { return Read(ProfileKeys::CurrentPackInWeek); }
  void SetCurrentPackInWeek(std::string_view value) { Write(ProfileKeys::CurrentPackInWeek, value); }
  std::string CurrentPackWeekend() const { return Read(ProfileKeys::CurrentPackWeekend); }
  void SetCurrentPackWeekend(std::string_view value) { Write(ProfileKeys::CurrentPackWeekend, value); }
  device::DateTime LastTimeResetSalePackShop() const { return Read(ProfileKeys::LastTimeResetSalePackShop); }
  void SetLastTimeResetSalePackShop(const device::DateTime& value) {
    Write(ProfileKeys::LastTimeResetSalePackShop, value);
  }

  // --- Ads, revenue and analytics ---
  int NumberOfAdsInDay() const { return Read(ProfileKeys::NumberOfAdsInDay); }
  void SetNumberOfAdsInDay(int value) { Write(ProfileKeys::NumberOfAdsInDay, value); }
  int NumberOfDisplayedInterstitialD0_D1() const { return Read(ProfileKeys::NumberOfDisplayedInterstitialD0_D1); }
  void SetNumberOfDisplayedInterstitialD0_D1(int value) {
    Write(ProfileKeys::NumberOfDisplayedInterstitialD0_D1, value);
  }
  int NumberOfDisplayedInterstitialD1() const { return Read(ProfileKeys::NumberOfDisplayedInterstitialD1); }
  void SetNumberOfDisplayedInterstitialD1(int value) { Write(ProfileKeys::NumberOfDisplayedInterstitialD1, value); }
  // Negative amounts are stored as 0.
  int PreviousRevenueD0_D1() const { return Read(ProfileKeys::PreviousRevenueD0_D1); }
  void SetPreviousRevenueD0_D1(int value);
  // Amounts of 0 or below are stored as 0.
  float RevenueD0_D1() const { return Read(ProfileKeys::RevenueD0_D1); }
  void SetRevenueD0_D1(float value);
  int PreviousRevenueD1() const { return Read(ProfileKeys::PreviousRevenueD1); }
  void SetPreviousRevenueD1(int value);
  float RevenueD1() const { return Read(ProfileKeys::RevenueD1); }
  void SetRevenueD1(float value);
  bool LoggedRevenueCents() const { return Read(ProfileKeys::LoggedRevenueCents); }
  void SetLoggedRevenueCents(bool value) { Write(ProfileKeys::LoggedRevenueCents, value); }
  // Whole days since the first start; negative days are stored as 0.
  int RetentionD() const { return Read(ProfileKeys::RetentionD); }
  void SetRetentionD(int value);
  // Stored under the retention key, so it reads the retention days. It has
  // no setter: writing a paying type there would overwrite the retention days
  // that ads and analytics gate on.
  int PayingType() const { return RetentionD(); }
  int DaysPlayed() const { return Read(ProfileKeys::DaysPlayed); }
  void SetDaysPlayed(int value) { Write(ProfileKeys::DaysPlayed, value); }
  device::DateTime FirstTimeOpenGame() const { return Read(ProfileKeys::FirstTimeOpenGame); }
  void SetFirstTimeOpenGame(const device::DateTime& value) { Write(ProfileKeys::FirstTimeOpenGame, value); }
  device::DateTime LastTimeOpenGame() const { return Read(ProfileKeys::LastTimeOpenGame); }
  void SetLastTimeOpenGame(const device::DateTime& value) { Write(ProfileKeys::LastTimeOpenGame, value); }
  bool IsTrackedPremission() const { return Read(ProfileKeys::IsTrackedPremission); }
  void SetIsTrackedPremission(bool value) { Write(ProfileKeys::IsTrackedPremission, value); }
  bool IsAcceptTracker() const { return Read(ProfileKeys::IsAcceptTracker); }
  void SetIsAcceptTracker(bool value) { Write(ProfileKeys::IsAcceptTracker, value); }
  // The tracking question answered: both values at once, in one flush.
  void SetTrackingAnswer(bool accepted);

  // --- Currencies ---
  // Raw writes (they never move the save version); a negative amount is
  // stored as 0, then CHANGE_COIN / CHANGE_GEM is posted with the amount before.
  int Coin() const { return Read(ProfileKeys::Coin); }
  void SetCoin(int value);
  int Gem() const { return Read(ProfileKeys::Gem); }
  void SetGem(int value);

  // --- Account and online ---
  // The setter also sends the name to the backend, logged in or not.
  std::string NamePlayer() const { return Read(ProfileKeys::NamePlayer); }
  void SetNamePlayer(std::string_view value);
  std::string AvatarLink() const { return Read(ProfileKeys::AvatarLink); }
  void SetAvatarLink(std::string_view value) { Write(ProfileKeys::AvatarLink, value); }
  std::string FlagLink() const { return Read(ProfileKeys::FlagLink); }
  void SetFlagLink(std::string_view value) { Write(ProfileKeys::FlagLink, value); }
  int AvatarIDLocal() const { return Read(ProfileKeys::AvatarIDLocal); }
  void SetAvatarIDLocal(int value) { Write(ProfileKeys::AvatarIDLocal, value); }
  std::string PlayFabId() const { return Read(ProfileKeys::PlayFabId); }
  void SetPlayFabId(std::string_view value) { Write(ProfileKeys::PlayFabId, value); }
  bool IsLoggedIn() const { return Read(ProfileKeys::IsLoggedIn); }
  void SetIsLoggedIn(bool value) { Write(ProfileKeys::IsLoggedIn, value); }
  bool IsLoggedInByFBorGG() const { return IsLoggedIn(); }
  // The setter logs the id masked: an account id does not belong in a log.
  std::string LinkedId() const { return Read(ProfileKeys::LinkedId); }
  void SetLinkedId(std::string_view value);
  // A one-time login code: kept in memory for this run and never written to
  // the store, which the cloud copy is made from. A copy that an earlier build
  // stored is erased at the first use.
  std::string AuthCodeGG() const;
  void SetAuthCodeGG(std::string_view value);
  bool SyncFirstTime() const { return Read(ProfileKeys::SyncFirstTime); }
  void SetSyncFirstTime(bool value) { Write(ProfileKeys::SyncFirstTime, value); }
  // The cloud-save records this profile must take from the cloud before it
  // may send its own: bit (1 << table number) per record. A start whose store
  // holds no saved profile (a first start, a store reset or moved aside) sets
  // them all, so a fresh profile never overwrites a copy it has not seen.
  // Raw: bookkeeping, never part of the save version.
  static constexpr int kEveryCloudRecord = (1 << 1) | (1 << 2);
  int CloudPullPending() const { return Read(ProfileKeys::CloudPullPending); }
  void SetCloudPullPending(int records) { Write(ProfileKeys::CloudPullPending, records); }
  device::DateTime LastTimeOnline() const { return Read(ProfileKeys::LastTimeOnline); }
  void SetLastTimeOnline(const device::DateTime& value) { Write(ProfileKeys::LastTimeOnline, value); }
  device::DateTime LastTimePlayFab() const { return Read(ProfileKeys::LastTimePlayFab); }
  void SetLastTimePlayFab(const device::DateTime& value) { Write(ProfileKeys::LastTimePlayFab, value); }
  // Read leniently, taken as device local time and returned in UTC.
  device::DateTime LastTimeSyncName() const;
  void SetLastTimeSyncName(const device::DateTime& value) { Write(ProfileKeys::LastTimeSyncName, value); }
  std::string JsonDataPlay() const { return Read(ProfileKeys::JsonDataPlay); }
  void SetJsonDataPlay(std::string_view value) { Write(ProfileKeys::JsonDataPlay, value); }
  // The save version; never bumps itself.
  int VersionData() const { return prefs_.VersionData(); }
  void SetVersionData(int value) { prefs_.SetVersionData(value); }

  // --- Duel ---
  int ScorePvP() const { return Read(ProfileKeys::ScorePvP); }
  void SetScorePvP(int value) { Write(ProfileKeys::ScorePvP, value); }
  int LastSeasonScorePvP() const { return Read(ProfileKeys::LastSeasonScorePvP); }
  void SetLastSeasonScorePvP(int value) { Write(ProfileKeys::LastSeasonScorePvP, value); }
  int AdsAndIapTickit() const { return Read(ProfileKeys::AdsAndIapTickit); }
  void SetAdsAndIapTickit(int value) { Write(ProfileKeys::AdsAndIapTickit, value); }
  // The setter then tells the duel lobby whether to run its refill countdown:
  // while the free tickets are below the remote "free_tickit_pvp" (5).
  int FreeTickitPVP1() const { return Read(ProfileKeys::FreeTickitPVP1); }
  void SetFreeTickitPVP1(int value);
  int Tickit() const { return AdsAndIapTickit() + FreeTickitPVP1(); }

  // --- Home decoration and pet birds ---
  bool DecorationInited() const { return Read(ProfileKeys::DecorationInited); }
  void SetDecorationInited(bool value) { Write(ProfileKeys::DecorationInited, value); }
  std::string OwnedDecorItem() const { return Read(ProfileKeys::OwnedDecorItem); }
  void SetOwnedDecorItem(std::string_view value) { Write(ProfileKeys::OwnedDecorItem, value); }
  std::string UsedDecorItem() const { return Read(ProfileKeys::UsedDecorItem); }
  void SetUsedDecorItem(std::string_view value) { Write(ProfileKeys::UsedDecorItem, value); }
  std::string DecorUserData() const { return Read(ProfileKeys::DecorUserData); }
  void SetDecorUserData(std::string_view value) { Write(ProfileKeys::DecorUserData, value); }
  std::string BirdOfPlayer() const { return Read(ProfileKeys::BirdOfPlayer); }
  void SetBirdOfPlayer(std::string_view value) { Write(ProfileKeys::BirdOfPlayer, value); }
  std::string PieceData() const { return Read(ProfileKeys::PieceData); }
  void SetPieceData(std::string_view value) { Write(ProfileKeys::PieceData, value); }
  // The setter posts CHANGE_SCORE_HAPPY with the new score.
  int BirdHappyScore() const { return Read(ProfileKeys::BirdHappyScore); }
  void SetBirdHappyScore(int value);
  bool FirstTimeOpenHomeDecor() const { return Read(ProfileKeys::FirstTimeOpenHomeDecor); }
  void SetFirstTimeOpenHomeDecor(bool value) { Write(ProfileKeys::FirstTimeOpenHomeDecor, value); }
  device::DateTime LastTimeOnlineHomedecor() const { return Read(ProfileKeys::LastTimeOnlineHomedecor); }
  void SetLastTimeOnlineHomedecor(const device::DateTime& value) { Write(ProfileKeys::LastTimeOnlineHomedecor, value); }
  int AdsAndIapTickitPlayWithBirdHomdeDecor() const { return Read(ProfileKeys::AdsAndIapTickitPlayWithBirdHomdeDecor); }
  void SetAdsAndIapTickitPlayWithBirdHomdeDecor(int value) {
    Write(ProfileKeys::AdsAndIapTickitPlayWithBirdHomdeDecor, value);
  }
  int TickitPlayWithBirdHomeDecorFree() const { return Read(ProfileKeys::TickitPlayWithBirdHomeDecorFree); }
  void SetTickitPlayWithBirdHomeDecorFree(int value) { Write(ProfileKeys::TickitPlayWithBirdHomeDecorFree, value); }
  int TickitPlayWithBirdHomdeDecor() const {
    return AdsAndIapTickitPlayWithBirdHomdeDecor() + TickitPlayWithBirdHomeDecorFree();
  }
  int CountWatchVidepTickitPlayWithBirdHomeDeCor() const {
    return Read(ProfileKeys::CountWatchVidepTickitPlayWithBirdHomeDeCor);
  }
  void SetCountWatchVidepTickitPlayWithBirdHomeDeCor(int value) {
    Write(ProfileKeys::CountWatchVidepTickitPlayWithBirdHomeDeCor, value);
  }
  device::DateTime LastTimeResetBirdCare() const { return Read(ProfileKeys::LastTimeResetBirdCare); }
  void SetLastTimeResetBirdCare(const device::DateTime& value) { Write(ProfileKeys::LastTimeResetBirdCare, value); }
  std::string NotificationData() const { return Read(ProfileKeys::NotificationData); }
  void SetNotificationData(std::string_view value) { Write(ProfileKeys::NotificationData, value); }
  // Read leniently; missing: the device's local time 100 days back.
  device::DateTime LastTimePopupNotification() const { return Read(ProfileKeys::LastTimePopupNotification); }
  void SetLastTimePopupNotification(const device::DateTime& value) {
    Write(ProfileKeys::LastTimePopupNotification, value);
  }

  // --- Quests, achievements and bonus rewards ---
  std::string DailyQuest() const { return Read(ProfileKeys::DailyQuest); }
  void SetDailyQuest(std::string_view value) { Write(ProfileKeys::DailyQuest, value); }
  std::string AchievementTracker() const { return Read(ProfileKeys::AchievementTracker); }
  void SetAchievementTracker(std::string_view value) { Write(ProfileKeys::AchievementTracker, value); }
  std::string AchievementProgress() const { return Read(ProfileKeys::AchievementProgress); }
  void SetAchievementProgress(std::string_view value) { Write(ProfileKeys::AchievementProgress, value); }
  // Both read leniently; missing: the device's local time 100 days back.
  device::DateTime LastTimeBonusRewardLevel() const { return Read(ProfileKeys::LastTimeBonusRewardLevel); }
  void SetLastTimeBonusRewardLevel(const device::DateTime& value) {
    Write(ProfileKeys::LastTimeBonusRewardLevel, value);
  }
  device::DateTime LastTimeBonusRewardNoMoney() const { return Read(ProfileKeys::LastTimeBonusRewardNoMoney); }
  void SetLastTimeBonusRewardNoMoney(const device::DateTime& value) {
    Write(ProfileKeys::LastTimeBonusRewardNoMoney, value);
  }
  int BonusRewardLevelToday() const { return Read(ProfileKeys::BonusRewardLevelToday); }
  void SetBonusRewardLevelToday(int value) { Write(ProfileKeys::BonusRewardLevelToday, value); }
  int BonusRewardNoMoneyToday() const { return Read(ProfileKeys::BonusRewardNoMoneyToday); }
  void SetBonusRewardNoMoneyToday(int value) { Write(ProfileKeys::BonusRewardNoMoneyToday, value); }

  VersionedPrefs& prefs() const { return prefs_; }

 private:
  const device::UnbiasedClock& clock() const {
    return clock_ ? *clock_ : device::UnbiasedClock::Current();
  }

  // Reads through a row of the key table.
  int Read(const IntKey& row) const { return prefs_.GetInt(row.key, row.fallback); }
  bool Read(const BoolKey& row) const { return prefs_.GetInt(row.key, row.fallback ? 1 : 0) == 1; }
  float Read(const FloatKey& row) const { return prefs_.GetFloat(row.key, row.fallback); }
  std::string Read(const TextKey& row) const { return prefs_.GetString(row.key, row.fallback); }
  int Read(const StockKey& row) const;
  device::DateTime Read(const TickKey& row) const;
  device::DateTime Read(const InvariantKey& row) const;
  void EraseStoredAuthCode() const;

  // Each writes in the row's mode, then flushes.
  void Write(const IntKey& row, int value);
  void Write(const BoolKey& row, bool value);
  void Write(const FloatKey& row, float value);
  void Write(const TextKey& row, std::string_view value);
  void Write(const StockKey& row, int value);
  void Write(const TickKey& row, const device::DateTime& value);
  void Write(const InvariantKey& row, const device::DateTime& value);

  // Some getters store what they read (a default filled on first read, a
  // skin id put back), so the view writes from const members too.
  mutable VersionedPrefs prefs_;
  const device::UnbiasedClock* clock_;
};

}  // namespace shell
