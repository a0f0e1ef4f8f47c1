#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/device/unbiased_clock.h"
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

// What the profile's setters reach beyond the store and the engine. Each
// service links itself when it starts; until then the profile does without it
// (a remote default is the call site's own, a display name is not sent, a skin
// id is not bounded). Main thread only.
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
};

// The player profile: one property per stored value, each under its key with
// its type and default, and written at once: every setter writes (raising the
// save version unless the key is raw) and flushes the store.
//
// A light view over a preference store; make one wherever it is needed, or
// take Current(). It keeps no state of its own beyond the run-time flags
// below. Dates are of the game's unbiased clock, in local time. Bad stored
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

  // --- Run-time flags (not stored) ---
  // Interstitials shown in this run.
  static inline int NumberOfAdsInPlay = 0;
  static inline bool IsChoicePrivacy = true;
  // The consent answer of this run.
  static inline bool GDPRContentValue = true;

  // --- Progress ---
  int CurrentLevel() const { return ReadInt(StringHelper::CURRENT_LEVEL, 1); }
  void SetCurrentLevel(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_LEVEL, value); }
  int CurrentLevelPlay() const { return ReadInt(StringHelper::CURRENT_LEVEL_PLAY, 1); }
  void SetCurrentLevelPlay(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_LEVEL_PLAY, value); }
  int RememberLevelCurrentLevelMax() const { return ReadInt(StringHelper::REMEMBER_LEVEL_CURRENT_LEVEL_MAX, -1); }
  void SetRememberLevelCurrentLevelMax(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::REMEMBER_LEVEL_CURRENT_LEVEL_MAX, value);
  }
  int RememberLevelCurrentPlayLevelMax() const {
    return ReadInt(StringHelper::REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX, 2001);
  }
  void SetRememberLevelCurrentPlayLevelMax(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::REMEMBER_LEVEL_CURRENT_PLAY_LEVEL_MAX, value);
  }
  bool IsFirstTimeLastLevel() const { return ReadBool(StringHelper::IS_FIRST_TIME_LAST_LEVEL, true); }
  void SetIsFirstTimeLastLevel(bool value) {
    WriteBool(WriteMode::kRaw, StringHelper::IS_FIRST_TIME_LAST_LEVEL, value);
  }
  int ClaimRewardLevel() const { return ReadInt(StringHelper::CLAIM_REWARD_LEVEL, 1); }
  void SetClaimRewardLevel(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CLAIM_REWARD_LEVEL, value); }
  bool MaxRewardClaimed() const { return prefs_.GetBool(StringHelper::MAX_REWARD_CLAIMED, false); }
  void SetMaxRewardClaimed(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::MAX_REWARD_CLAIMED, value); }
  int IQScore() const { return ReadInt(StringHelper::IQ_SCORE, 0); }
  void SetIQScore(int value) { WriteInt(WriteMode::kVersioned, StringHelper::IQ_SCORE, value); }

  // --- Settings ---
  // The three switches take effect at once on the running engine: mixer
  // effect volume 1 or 0, mixer music volume 0.7 or 0, the device's haptics
  // on or off.
  bool OnSound() const { return ReadBool(StringHelper::ONOFF_SOUND, true); }
  void SetOnSound(bool value);
  bool OnMusic() const { return ReadBool(StringHelper::ONOFF_MUSIC, true); }
  void SetOnMusic(bool value);
  bool OnVibration() const { return ReadBool(StringHelper::ONOFF_VIBRATION, true); }
  void SetOnVibration(bool value);
  bool IsRemoveAds() const { return ReadBool(StringHelper::REMOVE_ADS, false); }
  void SetIsRemoveAds(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::REMOVE_ADS, value); }
  bool CanShowRate() const { return ReadBool(StringHelper::CAN_SHOW_RATE, true); }
  void SetCanShowRate(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::CAN_SHOW_RATE, value); }
  bool IsFirstTimeInstall() const { return ReadBool(StringHelper::FIRST_TIME_INSTALL, true); }
  void SetIsFirstTimeInstall(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::FIRST_TIME_INSTALL, value); }

  // --- Boosters and their tutorials ---
  // A missing stock reads the remote default anew each time, so a fresh
  // profile follows the remote values until the first write.
  int CurrentNumReturn() const;
  void SetCurrentNumReturn(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_RETURN, value); }
  // One stock under one key with one default. The cloud record's name for it
  // is CurrentNumAddStand; both names read the game's own default, so a fresh
  // profile shows and uploads the same number.
  int CurrentNumAddBranch() const;
  void SetCurrentNumAddBranch(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_ADD_STAND, value);
  }
  int CurrentNumAddStand() const { return CurrentNumAddBranch(); }
  void SetCurrentNumAddStand(int value) { SetCurrentNumAddBranch(value); }
  int CurrentNumRemoveBomb() const;
  void SetCurrentNumRemoveBomb(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_REMOVE_BOMB, value);
  }
  int CurrentNumRemoveCage() const;
  void SetCurrentNumRemoveCage(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_REMOVE_CAGE, value);
  }
  int CurrentNumRemoveEgg() const;
  void SetCurrentNumRemoveEgg(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_REMOVE_EGG, value);
  }
  int CurrentNumRemoveSleep() const;
  void SetCurrentNumRemoveSleep(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_REMOVE_SLEEP, value);
  }
  int CurrentNumRemoveJail() const;
  void SetCurrentNumRemoveJail(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_NUM_REMOVE_JAIL, value);
  }
  bool IsTutedReturn() const { return ReadBool(StringHelper::IS_TUTED_RETURN, false); }
  void SetIsTutedReturn(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::IS_TUTED_RETURN, value); }
  bool IsTutedBuyStand() const { return ReadBool(StringHelper::IS_TUTED_BUY_STAND, false); }
  void SetIsTutedBuyStand(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::IS_TUTED_BUY_STAND, value); }

  // --- Skins ---
  std::string CurrentBirdSkin() const { return ReadText(StringHelper::CURRENT_BIRD_SKIN); }
  void SetCurrentBirdSkin(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::CURRENT_BIRD_SKIN, value);
  }
  std::string OwnedBirdSkin() const { return ReadText(StringHelper::OWNED_BIRD_SKIN); }
  void SetOwnedBirdSkin(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::OWNED_BIRD_SKIN, value);
  }
  // A stored id that the catalogue has no row for is put back to 0 (through
  // the setter) and read as 0.
  int CurrentBranchSkin() const;
  void SetCurrentBranchSkin(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_BRANCH_SKIN, value); }
  std::string OwnedBranchSkin() const { return ReadText(StringHelper::OWNED_BRANCH_SKIN); }
  void SetOwnedBranchSkin(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::OWNED_BRANCH_SKIN, value);
  }
  int CurrentTheme() const;
  void SetCurrentTheme(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_THEME, value); }
  std::string OwnedThemeSkin() const { return ReadText(StringHelper::OWNED_THEME); }
  void SetOwnedThemeSkin(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::OWNED_THEME, value); }
  std::string RandomBirdSkinInShop() const { return ReadText(StringHelper::RANDOM_BIRD_SKIN_IN_SHOP); }
  void SetRandomBirdSkinInShop(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::RANDOM_BIRD_SKIN_IN_SHOP, value);
  }
  std::string RandomBranchInShop() const { return ReadText(StringHelper::RANDOM_BRANCH_IN_SHOP); }
  void SetRandomBranchInShop(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::RANDOM_BRANCH_IN_SHOP, value);
  }
  std::string RandomThemeInShop() const { return ReadText(StringHelper::RANDOM_THEME_IN_SHOP); }
  void SetRandomThemeInShop(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::RANDOM_THEME_IN_SHOP, value);
  }
  std::string RandomBirdSkinSaleWeekend1() const { return ReadText(StringHelper::RANDOM_BIRD_SKIN_SALE_WEEKEND_1); }
  void SetRandomBirdSkinSaleWeekend1(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::RANDOM_BIRD_SKIN_SALE_WEEKEND_1, value);
  }
  std::string RandomBranchSaleWeekend2() const { return ReadText(StringHelper::RANDOM_BRANCH_SALE_WEEKEND_2); }
  void SetRandomBranchSaleWeekend2(std::string_view value) {
    WriteText(WriteMode::kRaw, StringHelper::RANDOM_BRANCH_SALE_WEEKEND_2, value);
  }
  std::string RandomThemeSaleWeekend2() const { return ReadText(StringHelper::RANDOM_THEME_SALE_WEEKEND_2); }
  void SetRandomThemeSaleWeekend2(std::string_view value) {
    WriteText(WriteMode::kRaw, StringHelper::RANDOM_THEME_SALE_WEEKEND_2, value);
  }
  std::string CurrentRandomBird() const { return ReadText(StringHelper::CURRENT_RANDOM_BIRD_SKIN); }
  void SetCurrentRandomBird(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::CURRENT_RANDOM_BIRD_SKIN, value);
  }
  // The accumulated reward's remembered branch and theme picks; -1 is "no
  // pick", also for a profile that never stored one (0 would be the default
  // branch, which every player owns).
  int CurrentRandomBranch() const { return ReadInt(StringHelper::CURRENT_RANDOM_BRANCH_SKIN, -1); }
  void SetCurrentRandomBranch(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_RANDOM_BRANCH_SKIN, value);
  }
  int CurrentRandomTheme() const { return ReadInt(StringHelper::CURRENT_RANDOM_THEME, -1); }
  void SetCurrentRandomTheme(int value) { WriteInt(WriteMode::kVersioned, StringHelper::CURRENT_RANDOM_THEME, value); }
  int NumShowedAccumulationRewardRandom() const {
    return ReadInt(StringHelper::NUM_SHOWED_ACCUMULATION_REWARD_RANDOM, 0);
  }
  void SetNumShowedAccumulationRewardRandom(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::NUM_SHOWED_ACCUMULATION_REWARD_RANDOM, value);
  }
  std::string CurrentRandomSetSkin() const { return ReadText(StringHelper::CURRENT_RANDOM_SET_SKIN); }
  void SetCurrentRandomSetSkin(std::string_view value) {
    WriteText(WriteMode::kRaw, StringHelper::CURRENT_RANDOM_SET_SKIN, value);
  }

  // --- Offers ---
  bool StarterPackIsCompleted() const { return ReadBool(StringHelper::STARTER_PACK_IS_COMPLETED, false); }
  void SetStarterPackIsCompleted(bool value) {
    WriteBool(WriteMode::kVersioned, StringHelper::STARTER_PACK_IS_COMPLETED, value);
  }
  bool HasPackInWeekToday() const { return ReadBool(StringHelper::HAS_PACK_IN_WEEK_TODAY, false); }
  void SetHasPackInWeekToday(bool value) { WriteBool(WriteMode::kRaw, StringHelper::HAS_PACK_IN_WEEK_TODAY, value); }
  bool HasPackWeekendToday() const { return ReadBool(StringHelper::HAS_PACK_WEEKEND_TODAY, false); }
  void SetHasPackWeekendToday(bool value) { WriteBool(WriteMode::kRaw, StringHelper::HAS_PACK_WEEKEND_TODAY, value); }
  std::string CurrentPackInWeek() const { return ReadText(StringHelper::CURRENT_PACK_IN_WEEK); }
  void SetCurrentPackInWeek(std::string_view value) {
    WriteText(WriteMode::kRaw, StringHelper::CURRENT_PACK_IN_WEEK, value);
  }
  std::string CurrentPackWeekend() const { return ReadText(StringHelper::CURRENT_PACK_WEEKEND); }
  void SetCurrentPackWeekend(std::string_view value) {
    WriteText(WriteMode::kRaw, StringHelper::CURRENT_PACK_WEEKEND, value);
  }
  device::DateTime LastTimeResetSalePackShop() const {
    return ReadTick(StringHelper::LAST_TIME_RESET_SALE_PACK_SHOP, 1, WriteMode::kVersioned);
  }
  void SetLastTimeResetSalePackShop(const device::DateTime& value) {
    WriteTick(WriteMode::kVersioned, StringHelper::LAST_TIME_RESET_SALE_PACK_SHOP, value);
  }

  // --- Ads, revenue and analytics ---
  int NumberOfAdsInDay() const { return ReadInt(StringHelper::NUMBER_OF_ADS_IN_DAY, 0); }
  void SetNumberOfAdsInDay(int value) { WriteInt(WriteMode::kVersioned, StringHelper::NUMBER_OF_ADS_IN_DAY, value); }
  int NumberOfDisplayedInterstitialD0_D1() const {
    return ReadInt(StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D0, 0);
  }
  void SetNumberOfDisplayedInterstitialD0_D1(int value) {
    WriteInt(WriteMode::kRaw, StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D0, value);
  }
  int NumberOfDisplayedInterstitialD1() const { return ReadInt(StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D1, 0); }
  void SetNumberOfDisplayedInterstitialD1(int value) {
    WriteInt(WriteMode::kRaw, StringHelper::NUMBER_OF_DISPLAYED_INTERSTITIAL_D1, value);
  }
  // Negative amounts are stored as 0.
  int PreviousRevenueD0_D1() const { return ReadInt(StringHelper::PREVIOUS_REVENUE_D0, 0); }
  void SetPreviousRevenueD0_D1(int value);
  // Amounts of 0 or below are stored as 0.
  float RevenueD0_D1() const { return ReadFloat(StringHelper::REVENUE_D0, 0.0f); }
  void SetRevenueD0_D1(float value);
  int PreviousRevenueD1() const { return ReadInt(StringHelper::PREVIOUS_REVENUE_D1, 0); }
  void SetPreviousRevenueD1(int value);
  float RevenueD1() const { return ReadFloat(StringHelper::REVENUE_D1, 0.0f); }
  void SetRevenueD1(float value);
  bool LoggedRevenueCents() const { return ReadBool(StringHelper::LOGGED_REVENUE_CENTS, false); }
  void SetLoggedRevenueCents(bool value) { WriteBool(WriteMode::kRaw, StringHelper::LOGGED_REVENUE_CENTS, value); }
  // Whole days since the first start; negative days are stored as 0.
  int RetentionD() const { return ReadInt(StringHelper::RETENT_TYPE, 0); }
  void SetRetentionD(int value);
  // Stored under the retention key, so it reads the retention days. It has
  // no setter: writing a paying type there would overwrite the retention days
  // that ads and analytics gate on.
  int PayingType() const { return RetentionD(); }
  int DaysPlayed() const { return ReadInt(StringHelper::DAYS_PLAYED, 1); }
  void SetDaysPlayed(int value) { WriteInt(WriteMode::kVersioned, StringHelper::DAYS_PLAYED, value); }
  device::DateTime FirstTimeOpenGame() const {
    return ReadTick(StringHelper::FIRST_TIME_OPEN_GAME, 1, WriteMode::kVersioned);
  }
  void SetFirstTimeOpenGame(const device::DateTime& value) {
    WriteTick(WriteMode::kVersioned, StringHelper::FIRST_TIME_OPEN_GAME, value);
  }
  device::DateTime LastTimeOpenGame() const {
    return ReadTick(StringHelper::LAST_TIME_OPEN_GAME, 1, WriteMode::kVersioned);
  }
  void SetLastTimeOpenGame(const device::DateTime& value) {
    WriteTick(WriteMode::kVersioned, StringHelper::LAST_TIME_OPEN_GAME, value);
  }
  bool IsTrackedPremission() const { return ReadBool(StringHelper::IS_TRACKED_PREMISSION, false); }
  void SetIsTrackedPremission(bool value) { WriteBool(WriteMode::kRaw, StringHelper::IS_TRACKED_PREMISSION, value); }
  bool IsAcceptTracker() const { return ReadBool(StringHelper::IS_ACCEPT_TRACKED_PREMISSION, false); }
  void SetIsAcceptTracker(bool value) { WriteBool(WriteMode::kRaw, StringHelper::IS_ACCEPT_TRACKED_PREMISSION, value); }

  // --- Currencies ---
  // Raw writes (they never move the save version); a negative amount is
  // stored as 0, then CHANGE_COIN / CHANGE_GEM is posted with the amount before.
  int Coin() const { return ReadInt(StringHelper::COIN, 3000); }
  void SetCoin(int value);
  int Gem() const { return ReadInt(StringHelper::GEM, 15); }
  void SetGem(int value);

  // --- Account and online ---
  // The setter also sends the name to the backend, logged in or not.
  std::string NamePlayer() const { return ReadText(StringHelper::FB_NAME); }
  void SetNamePlayer(std::string_view value);
  std::string AvatarLink() const { return ReadText(StringHelper::AVATAR_LINK); }
  void SetAvatarLink(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::AVATAR_LINK, value); }
  std::string FlagLink() const { return ReadText(StringHelper::FLAG_LINK); }
  void SetFlagLink(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::FLAG_LINK, value); }
  int AvatarIDLocal() const { return ReadInt(StringHelper::AVATAR_ID, 0); }
  void SetAvatarIDLocal(int value) { WriteInt(WriteMode::kVersioned, StringHelper::AVATAR_ID, value); }
  std::string PlayFabId() const { return ReadText(StringHelper::PLAYFAB_ID); }
  void SetPlayFabId(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::PLAYFAB_ID, value); }
  bool IsLoggedIn() const { return ReadBool(StringHelper::IS_LOGGED_IN, false); }
  void SetIsLoggedIn(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::IS_LOGGED_IN, value); }
  bool IsLoggedInByFBorGG() const { return IsLoggedIn(); }
  // The setter logs the id masked: an account id does not belong in a log.
  std::string LinkedId() const { return ReadText(StringHelper::LINKED_ID); }
  void SetLinkedId(std::string_view value);
  // A one-time login code: kept in memory for this run and never written to
  // the store, which the cloud copy is made from. A copy that an earlier build
  // stored is erased at the first use.
  std::string AuthCodeGG() const;
  void SetAuthCodeGG(std::string_view value);
  bool SyncFirstTime() const { return ReadBool(StringHelper::SYNC_FIRST_TIME, false); }
  void SetSyncFirstTime(bool value) { WriteBool(WriteMode::kVersioned, StringHelper::SYNC_FIRST_TIME, value); }
  // The cloud-save records this profile must take from the cloud before it
  // may send its own: bit (1 << table number) per record. A start whose store
  // holds no saved profile (a first start, a store reset or moved aside) sets
  // them all, so a fresh profile never overwrites a copy it has not seen.
  // Raw: bookkeeping, never part of the save version.
  static constexpr int kEveryCloudRecord = (1 << 1) | (1 << 2);
  int CloudPullPending() const { return ReadInt(StringHelper::CLOUD_PULL_PENDING, 0); }
  void SetCloudPullPending(int records) { WriteInt(WriteMode::kRaw, StringHelper::CLOUD_PULL_PENDING, records); }
  device::DateTime LastTimeOnline() const {
    return ReadTick(StringHelper::LAST_TIME_ONLINE, 10, WriteMode::kVersioned);
  }
  void SetLastTimeOnline(const device::DateTime& value) {
    WriteTick(WriteMode::kVersioned, StringHelper::LAST_TIME_ONLINE, value);
  }
  device::DateTime LastTimePlayFab() const;
  void SetLastTimePlayFab(const device::DateTime& value) {
    WriteInvariant(WriteMode::kVersioned, StringHelper::LAST_TIME_PLAYFAB, value);
  }
  // Read leniently, taken as device local time and returned in UTC.
  device::DateTime LastTimeSyncName() const;
  void SetLastTimeSyncName(const device::DateTime& value) {
    WriteInvariant(WriteMode::kRaw, StringHelper::LAST_TIME_SYNC_NAME, value);
  }
  std::string JsonDataPlay() const { return ReadText(StringHelper::JSON_DATA_PLAY); }
  void SetJsonDataPlay(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::JSON_DATA_PLAY, value);
  }
  // The save version; never bumps itself.
  int VersionData() const { return prefs_.VersionData(); }
  void SetVersionData(int value) { prefs_.SetVersionData(value); }

  // --- Duel ---
  int ScorePvP() const { return ReadInt(StringHelper::SCORE_PVP, 0); }
  void SetScorePvP(int value) { WriteInt(WriteMode::kVersioned, StringHelper::SCORE_PVP, value); }
  int LastSeasonScorePvP() const { return ReadInt(StringHelper::LAST_SEASON_SCORE_PVP, 0); }
  void SetLastSeasonScorePvP(int value) { WriteInt(WriteMode::kVersioned, StringHelper::LAST_SEASON_SCORE_PVP, value); }
  int AdsAndIapTickit() const { return ReadInt(StringHelper::ADS_AND_IAP_TICKIT, 0); }
  void SetAdsAndIapTickit(int value) { WriteInt(WriteMode::kVersioned, StringHelper::ADS_AND_IAP_TICKIT, value); }
  // The setter then tells the duel lobby whether to run its refill countdown:
  // while the free tickets are below the remote "free_tickit_pvp" (5).
  int FreeTickitPVP1() const { return ReadInt(StringHelper::FREE_TICKIT, 5); }
  void SetFreeTickitPVP1(int value);
  int Tickit() const { return AdsAndIapTickit() + FreeTickitPVP1(); }

  // --- Home decoration and pet birds ---
  bool DecorationInited() const { return ReadBool(StringHelper::DECORATION_INITED, false); }
  void SetDecorationInited(bool value) { WriteBool(WriteMode::kRaw, StringHelper::DECORATION_INITED, value); }
  std::string OwnedDecorItem() const { return ReadText(StringHelper::OWNED_DECOR_ITEM); }
  void SetOwnedDecorItem(std::string_view value) { WriteText(WriteMode::kRaw, StringHelper::OWNED_DECOR_ITEM, value); }
  std::string UsedDecorItem() const { return ReadText(StringHelper::USED_DECOR_ITEM); }
  void SetUsedDecorItem(std::string_view value) { WriteText(WriteMode::kRaw, StringHelper::USED_DECOR_ITEM, value); }
  std::string DecorUserData() const { return ReadText(StringHelper::DECOR_USER_DATA); }
  void SetDecorUserData(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::DECOR_USER_DATA, value);
  }
  std::string BirdOfPlayer() const { return ReadText(StringHelper::BIRD_OF_PLAYER); }
  void SetBirdOfPlayer(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::BIRD_OF_PLAYER, value);
  }
  std::string PieceData() const { return ReadText(StringHelper::PIECE_DATA); }
  void SetPieceData(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::PIECE_DATA, value); }
  // The setter posts CHANGE_SCORE_HAPPY with the new score.
  int BirdHappyScore() const { return ReadInt(StringHelper::BIRD_HAPPY_SCORE, 0); }
  void SetBirdHappyScore(int value);
  bool FirstTimeOpenHomeDecor() const { return ReadBool(StringHelper::FIRST_TIME_OPEN_HOME_DECOR, false); }
  void SetFirstTimeOpenHomeDecor(bool value) {
    WriteBool(WriteMode::kVersioned, StringHelper::FIRST_TIME_OPEN_HOME_DECOR, value);
  }
  device::DateTime LastTimeOnlineHomedecor() const {
    return ReadTick(StringHelper::LAST_TIME_ONLINE_HOME_DECOR, 1, WriteMode::kVersioned);
  }
  void SetLastTimeOnlineHomedecor(const device::DateTime& value) {
    WriteTick(WriteMode::kVersioned, StringHelper::LAST_TIME_ONLINE_HOME_DECOR, value);
  }
  int AdsAndIapTickitPlayWithBirdHomdeDecor() const {
    return ReadInt(StringHelper::ADS_IAP_HOMDECOR_PLAY_WITH_BIRD, 0);
  }
  void SetAdsAndIapTickitPlayWithBirdHomdeDecor(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::ADS_IAP_HOMDECOR_PLAY_WITH_BIRD, value);
  }
  int TickitPlayWithBirdHomeDecorFree() const { return ReadInt(StringHelper::TICKIT_PLAY_WITH_BIRD_FREE, 3); }
  void SetTickitPlayWithBirdHomeDecorFree(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::TICKIT_PLAY_WITH_BIRD_FREE, value);
  }
  int TickitPlayWithBirdHomdeDecor() const {
    return AdsAndIapTickitPlayWithBirdHomdeDecor() + TickitPlayWithBirdHomeDecorFree();
  }
  int CountWatchVidepTickitPlayWithBirdHomeDeCor() const {
    return ReadInt(StringHelper::COUNT_WATCH_VIDEO_CLAIM_TICKIT_HOME_DECOR_PLAY_WITH_BIRD, 3);
  }
  void SetCountWatchVidepTickitPlayWithBirdHomeDeCor(int value) {
    WriteInt(WriteMode::kVersioned, StringHelper::COUNT_WATCH_VIDEO_CLAIM_TICKIT_HOME_DECOR_PLAY_WITH_BIRD, value);
  }
  device::DateTime LastTimeResetBirdCare() const;
  void SetLastTimeResetBirdCare(const device::DateTime& value) {
    WriteInvariant(WriteMode::kVersioned, StringHelper::LAST_TIME_RESET_BIRDCARE, value);
  }
  std::string NotificationData() const { return ReadText(StringHelper::NOTIFICATION_DATA); }
  void SetNotificationData(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::NOTIFICATION_DATA, value);
  }
  // Read leniently; missing: the device's local time 100 days back.
  device::DateTime LastTimePopupNotification() const;
  void SetLastTimePopupNotification(const device::DateTime& value) {
    WriteInvariant(WriteMode::kVersioned, StringHelper::LAST_TIME_POPUP_NOTIFICATION, value);
  }

  // --- Quests, achievements and bonus rewards ---
  std::string DailyQuest() const { return ReadText(StringHelper::DAILY_QUEST); }
  void SetDailyQuest(std::string_view value) { WriteText(WriteMode::kVersioned, StringHelper::DAILY_QUEST, value); }
  std::string AchievementTracker() const { return ReadText(StringHelper::ACHIEVEMENT_TRACKER); }
  void SetAchievementTracker(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::ACHIEVEMENT_TRACKER, value);
  }
  std::string AchievementProgress() const { return ReadText(StringHelper::ACHIEVEMENT_PROGRESS); }
  void SetAchievementProgress(std::string_view value) {
    WriteText(WriteMode::kVersioned, StringHelper::ACHIEVEMENT_PROGRESS, value);
  }
  // Both read leniently; missing: the device's local time 100 days back.
  device::DateTime LastTimeBonusRewardLevel() const;
  void SetLastTimeBonusRewardLevel(const device::DateTime& value) {
    WriteInvariant(WriteMode::kVersioned, StringHelper::LAST_TIME_BONUS_REWARD_LEVEL, value);
  }
  device::DateTime LastTimeBonusRewardNoMoney() const;
  void SetLastTimeBonusRewardNoMoney(const device::DateTime& value) {
    WriteInvariant(WriteMode::kVersioned, StringHelper::LAST_TIME_BONUS_REWARD_NO_MONEY, value);
  }
  int BonusRewardLevelToday() const { return ReadInt(StringHelper::BONUS_REWARD_LEVEL_TODAY, 0); }
  void SetBonusRewardLevelToday(int value) { WriteInt(WriteMode::kRaw, StringHelper::BONUS_REWARD_LEVEL_TODAY, value); }
  int BonusRewardNoMoneyToday() const { return ReadInt(StringHelper::BONUS_REWARD_NO_MONEY_TODAY, 0); }
  void SetBonusRewardNoMoneyToday(int value) {
    WriteInt(WriteMode::kRaw, StringHelper::BONUS_REWARD_NO_MONEY_TODAY, value);
  }

  VersionedPrefs& prefs() const { return prefs_; }

 private:
  const device::UnbiasedClock& clock() const {
    return clock_ ? *clock_ : device::UnbiasedClock::Current();
  }

  int ReadInt(std::string_view key, int fallback) const { return prefs_.GetInt(key, fallback); }
  // Booleans are ints; only a stored 1 is true.
  bool ReadBool(std::string_view key, bool fallback) const { return prefs_.GetInt(key, fallback ? 1 : 0) == 1; }
  float ReadFloat(std::string_view key, float fallback) const { return prefs_.GetFloat(key, fallback); }
  std::string ReadText(std::string_view key) const { return prefs_.GetString(key); }
  // A missing stock's default from the remote configuration.
  int ReadStock(std::string_view key, std::string_view remoteKey, int callSiteDefault) const;
  device::DateTime ReadTick(std::string_view key, int daysBack, WriteMode mode) const;
  void EraseStoredAuthCode() const;

  // Each writes, then flushes.
  void WriteInt(WriteMode mode, std::string_view key, int value);
  void WriteBool(WriteMode mode, std::string_view key, bool value);
  void WriteFloat(WriteMode mode, std::string_view key, float value);
  void WriteText(WriteMode mode, std::string_view key, std::string_view value);
  void WriteTick(WriteMode mode, std::string_view key, const device::DateTime& value);
  void WriteInvariant(WriteMode mode, std::string_view key, const device::DateTime& value);

  // Some getters store what they read (a default filled on first read, a
  // skin id put back), so the view writes from const members too.
  mutable VersionedPrefs prefs_;
  const device::UnbiasedClock* clock_;
};

}  // namespace shell
