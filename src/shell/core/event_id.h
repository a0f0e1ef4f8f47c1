#pragma once

#include <cstdint>

namespace shell {

// Ids of the game's signal bus. Several names share a value: the older
// mini-game names were kept when the ids were reused, so a listener of either
// name hears both posters.
enum class EventID : int32_t {
  MOVE_COMPLETED = 0,

  CAT_MOVE_ON_BOARD_BEGIN = 1,
  PLAYER_DEAD = 1,

  CAT_MOVE_ON_BOARD_COMPLETED = 2,
  PLAYER_RESPAWN = 2,

  NONE = 3,
  DISABLE_OUTLINE_BIRD = 3,

  // Payload for both purchase ids: the pack kind's name (std::string), or the
  // store product id for a store purchase.
  BUY_PRODUCT_SUCCESS_FIRST = 4,
  BUY_PRODUCT_SUCCESS = 5,

  CHANGE_LANGUAGE = 6,
  REMOVE_ADS = 7,
  // Payload: the bird that carried the bomb.
  FLY_OUT_RANDOM = 8,
  MINI_GAME_CONNECT_BIRD_EGG = 9,
  MINI_GAME_TRIPLE_BIRD_EGG = 10,
  ON_LOGIN_GG_OR_FB_COMPLETE = 11,
  RELOAD_NAME = 12,
  RELOAD_AVATAR = 13,
  LOAD_AVATAR_SUCCESS = 14,
  CLAIM_TICKIT_PVP = 15,
  ADD_BIRD_TO_HOME_DECOR = 16,
  BIRD_SHOP_INIT_STATE = 17,
  // Payload: the coin amount before the change (int).
  CHANGE_COIN = 18,
  // Payload: the pack kind's name (std::string).
  NOT_ENOUGH_COIN_TO_BUY = 19,
  BIRD_READY_TO_EAT = 20,
  // Payload: the gem amount before the change (int).
  CHANGE_GEM = 21,
  // Payload: the pet-bird id (int).
  BUY_COMPLETE_IAP_BIRD_HOMEDECOR = 22,
  TICKIT_PLAY_WITH_BIRD_HOME_DECOR = 23,
  // Payload: the new happy score (int).
  CHANGE_SCORE_HAPPY = 24,
  UPDATE_NAME_AVATAR = 25,
  // Payload: the pack kind's name (std::string).
  NOT_ENOUGH_GEM_TO_BUY = 26,

  QUEST_UPDATE = 1000,

  // Quest conditions; payload: the progress count (int).
  FEEDING_BIRD = 1001,
  SHOWER_BIRD = 1002,
  GROMMING_BIRD = 1003,
  PLAY_MUSIC_BIRD = 1004,
  UPDATE_BIRD = 1005,
  UPSTAR_BIRD = 1006,
  UNLOCK_BIRD = 1007,
  AWAKE_BIRD = 1008,
  DEFUSE_BOMB = 1009,
  PASS_LEVEL = 1010,
  OPEN_CHEST = 1011,
  OWN_BIRD_SKIN = 1012,
  OWN_BRANCH_SKIN = 1013,
  OWN_THEME_SKIN = 1014,
  OWN_DECOR = 1015,
  UPDATE_HAPPY_POINT = 1016,
};

}  // namespace shell
