/*
 * Maps compile-time names to the resource paths that popup code loads its templates by. A box
 * hands its constant to the loader, as ConfirmBox::Setup does with CONFIRM_POPUP. The string is
 * what finds the template, so a constant may be renamed along with its uses, while a changed
 * string points at another template. Constants are grouped by folder, and several names differ
 * from their path's last part, so search by path as well as by name.
 */
#pragma once

#include <string_view>

namespace shell {

// The resource paths of the popup templates. Each box loads its own path once
// per scene (see BaseBox); the names are the templates' and never change.
struct PathTemplates {
  // UI/Popups/
  static constexpr std::string_view POPUP_REWARD_BASE = "UI/Popups/PopupRewardBase";
  // ConfirmBox::Setup loads this one and returns nullptr when no box comes of it.
  static constexpr std::string_view CONFIRM_POPUP = "UI/Popups/ConfirmBox";
  // Separate from WAITING_BOX_SMALL further down, which has a template of its own.
  static constexpr std::string_view WAITING_BOX = "UI/Popups/WaitingBox";
  static constexpr std::string_view WIN_BOX = "UI/Popups/WinBox";
  static constexpr std::string_view REWARD_IAP_BOX = "UI/Popups/RewardIAPBox";
  static constexpr std::string_view RATE_GAME_BOX = "UI/Popups/RateGameBox";
  // A second rating template beside RATE_GAME_BOX; the paths differ just by "Feature".
  static constexpr std::string_view RATE_GAME_FEATURE_BOX = "UI/Popups/RateGameFeatureBox";
  static constexpr std::string_view SETTING_BOX = "UI/Popups/SettingBox";
  static constexpr std::string_view LOSE_BOX = "UI/Popups/LoseBox";
  // One of three similar names: CONGRATULATION_BOX and CONGRATULATE_UPDATE_BIRD_BOX load other
  // templates.
  static constexpr std::string_view REWARD_CONGRATULATION_BOX = "UI/Popups/RewardCongratulationBox";
  // Ends in ShopBox like SHOP_BOX, but that one sits directly under UI/. The folder tells the two
  // apart.
  static constexpr std::string_view SHOP_GAME_BOX = "UI/Popups/ShopBox";
  static constexpr std::string_view CURRENCY_SHOP_BOX = "UI/Popups/CurrencyShopBox";
  static constexpr std::string_view CONGRATULATION_BOX = "UI/Popups/CongratulationBox";
  // The template is CancelMatchBox; the constant's name does not mention the match.
  static constexpr std::string_view POPUP_CANCEL_BOX = "UI/Popups/CancelMatchBox";
  // The path shortens the constant's MINI_GAME to MG and puts it after the game's name.
  static constexpr std::string_view MINI_GAME_CONNECT_BIRD_BOX = "UI/Popups/ConnectBirdMGBox";
  static constexpr std::string_view MINI_GAME_TRIPLE_BIRD_BOX = "UI/Popups/TripleBirdMGBox";
  // This template and the next have no "Box" at the end, although their constants do.
  static constexpr std::string_view CONNECT_BIRD_MINI_GAME_SHOP_BOX = "UI/Popups/ConnectBirdMiniGameShop";
  static constexpr std::string_view TRIPLE_BIRD_MINI_GAME_SHOP_BOX = "UI/Popups/TripleBirdMiniGameShop";
  // These two paths carry MN where the mini game boxes above carry MG.
  static constexpr std::string_view REWARD_CONNECT_BIRD_MN_BOX = "UI/Popups/RewardConnectBirdMNBox";
  static constexpr std::string_view REWARD_TRIPLE_BIRD_MN_BOX = "UI/Popups/RewardTripleBirdMNBox";
  // Not BIRD_SHOP_BOX, which lives in the UpdateBird folder.
  static constexpr std::string_view OLD_BIRD_SHOP_BOX = "UI/Popups/OldBirdShopBox";
  // Not SHOP_CONFIRM_BOX, which lives in the Decoration folder.
  static constexpr std::string_view BIRD_SHOP_CONFIRM_BOX = "UI/Popups/BirdShopConfirmBox";
  static constexpr std::string_view FOOD_BIRD_BOX = "UI/Popups/FoodBirdBox";
  static constexpr std::string_view FOOD_SELECT_BOX = "UI/Popups/FoodSelectBox";
  static constexpr std::string_view BIRD_CARE_BOX = "UI/Popups/BirdCareBox";
  static constexpr std::string_view BATH_ROOM_BOX = "UI/Popups/BathRoomBox";
  // The PvP results have their own templates: this one beside LOSE_BOX, and WIN_PVP_BOX beside
  // WIN_BOX.
  static constexpr std::string_view LOSE_PVP_BOX = "UI/Popups/LosePvPBox";
  // "Seson" is part of the path, as are "Tickit", "Sugget" and "Resuce" below. Respelling a string
  // here without renaming its template would break the lookup.
  static constexpr std::string_view SESON_PVP_END_BOX = "UI/Popups/SesonPvPEndBox";
  static constexpr std::string_view END_MINI_GAME_BOX = "UI/Popups/EndMiniGameBox";
  static constexpr std::string_view MAKE_UP_ROOM_BOX = "UI/Popups/MakeUpRoomBox";
  static constexpr std::string_view PLAY_ROOM_BOX = "UI/Popups/PlayRoomBox";
  static constexpr std::string_view FIGHT_PVP_BOX = "UI/Popups/FightPvPBox";
  static constexpr std::string_view MATCH_OTHER_PLAYER_PVP_BOX = "UI/Popups/MatchOtherPlayerPvPBox";
  static constexpr std::string_view SHOP_TICKIT_PVP_BOX = "UI/Popups/ShopTickitPvPBox";
  static constexpr std::string_view SUGGET_LOGIN_PVP_BOX = "UI/Popups/SuggetLoginPvPBox";
  // The path has no "Box" ending, and neither does POPUP_CLAIM's.
  static constexpr std::string_view POPUP_SELECT_AVATAR = "UI/Popups/PopupSelectAvatar";
  static constexpr std::string_view LEADER_BOARD_PVP_BOX = "UI/Popups/LeaderBoardPvPBox";
  static constexpr std::string_view LEADER_BOARD_IQ_BOX = "UI/Popups/LeaderBoardIQBox";
  static constexpr std::string_view WIN_PVP_BOX = "UI/Popups/WinPvPBox";
  static constexpr std::string_view RANK_UP_PVP_BOX = "UI/Popups/RankUpPvPBox";
  static constexpr std::string_view POPUP_CLAIM = "UI/Popups/PopupClaim";
  static constexpr std::string_view FEATURE_BOX = "UI/Popups/FeatureBox";
  static constexpr std::string_view CREDIT_BOX = "UI/Popups/CreditBox";
  static constexpr std::string_view WATCH_BIRD_BOX = "UI/Popups/WatchBirdBox";
  static constexpr std::string_view FEED_BIRD_BOX = "UI/Popups/FeedBirdBox";
  static constexpr std::string_view SHOP_TICKIT_PLAY_WITH_BIRD_BOX = "UI/Popups/ShopTickitPlayWithBirdBox";
  // Stays directly in UI/Popups, as TUTORIAL_HOME_DECOR_BOX does; the HomeDecor folder below holds
  // the decor shop.
  static constexpr std::string_view END_MINI_GAME_HOME_DECOR_BOX = "UI/Popups/EndMiniGameHomeDecorBox";
  static constexpr std::string_view TRACKING_BOX = "UI/Popups/TrackingBox";
  static constexpr std::string_view RESUCE_BIRD_BOX = "UI/Popups/ResuceBirdBox";
  static constexpr std::string_view NOTIFICATION_FULL_BOX = "UI/Popups/NotificationFullBox";
  // A different template from NOTIFICATION_FULL_BOX, and without the "Box" ending.
  static constexpr std::string_view NOTIFICATION_SHOW = "UI/Popups/NotificationShow";
  static constexpr std::string_view WAITING_BOX_SMALL = "UI/Popups/WaitingBoxSmall";
  static constexpr std::string_view LEADER_BOARD_HAPPY_SCORE_BOX = "UI/Popups/LeaderBoardHappyScoreBox";
  static constexpr std::string_view TUTORIAL_HOME_DECOR_BOX = "UI/Popups/TutorialHomeDecorBox";
  // Named _PATH instead of _BOX, but it is a popup template path like its neighbours.
  static constexpr std::string_view PRIVACY_PATH = "UI/Popups/PrivacyBox";
  static constexpr std::string_view LANGUAGE_BOX = "UI/Popups/LanguageBox";
  // UI/
  static constexpr std::string_view SHOP_BOX = "UI/ShopBox";
  // UI/Popups/PackBoxes/
  static constexpr std::string_view STARTER_PACK_BOX = "UI/Popups/PackBoxes/StarterPackBox";
  static constexpr std::string_view THREE_SKIN_BIRD_PACK_BOX = "UI/Popups/PackBoxes/ThreeSkinBirdPackBox";
  static constexpr std::string_view TWO_BRANCH_THEME_PACK_BOX = "UI/Popups/PackBoxes/TwoBranchThemePackBox";
  static constexpr std::string_view SET_SKIN_PACK_BOX = "UI/Popups/PackBoxes/SetSkinPackBox";
  // In the holiday sale paths the number follows "Pack": HalloweenSalePack1Box.
  static constexpr std::string_view HALLOWEEN_SALE_PACK_1_BOX = "UI/Popups/PackBoxes/HalloweenSalePack1Box";
  static constexpr std::string_view HALLOWEEN_SALE_PACK_2_BOX = "UI/Popups/PackBoxes/HalloweenSalePack2Box";
  static constexpr std::string_view BRANCH_AND_THEME_PACK_BOX = "UI/Popups/PackBoxes/BranchAndThemePackBox";
  static constexpr std::string_view BIG_REMOVE_ADS_PACK_BOX = "UI/Popups/PackBoxes/BigRemoveAdsPackBox";
  // In the weekend paths the number comes before "Pack": SaleWeekend1PackBox. A path assembled on
  // the holiday pattern would not match.
  static constexpr std::string_view SALE_WEEKEND_1_PACK_BOX = "UI/Popups/PackBoxes/SaleWeekend1PackBox";
  static constexpr std::string_view SALE_WEEKEND_2_PACK_BOX = "UI/Popups/PackBoxes/SaleWeekend2PackBox";
  static constexpr std::string_view SALE_WEEKEND_3_PACK_BOX = "UI/Popups/PackBoxes/SaleWeekend3PackBox";
  static constexpr std::string_view BLACK_FRIDAY_SALE_PACK_1_BOX = "UI/Popups/PackBoxes/BlackFridaySalePack1Box";
  static constexpr std::string_view BLACK_FRIDAY_SALE_PACK_2_BOX = "UI/Popups/PackBoxes/BlackFridaySalePack2Box";
  static constexpr std::string_view CHRISTMAS_SALE_PACK_1_BOX = "UI/Popups/PackBoxes/ChristmasSalePack1Box";
  static constexpr std::string_view CHRISTMAS_SALE_PACK_2_BOX = "UI/Popups/PackBoxes/ChristmasSalePack2Box";
  static constexpr std::string_view CHRISTMAS_SALE_PACK_3_BOX = "UI/Popups/PackBoxes/ChristmasSalePack3Box";
  // UI/Popups/Decoration/
  static constexpr std::string_view DECOR_BOX = "UI/Popups/Decoration/DecorBox";
  // DecorBox, DecorItemBox and DecorRoomBox are three templates whose names differ by one word.
  static constexpr std::string_view DECOR_ITEM_BOX = "UI/Popups/Decoration/DecorItemBox";
  static constexpr std::string_view SELECT_ROOM_BOX = "UI/Popups/Decoration/SelectRoomBox";
  static constexpr std::string_view DECOR_ROOM_BOX = "UI/Popups/Decoration/DecorRoomBox";
  static constexpr std::string_view SHOP_CONFIRM_BOX = "UI/Popups/Decoration/ShopConfirmBox";
  // UI/Popups/HomeDecor/
  static constexpr std::string_view DECOR_SHOP_BOX = "UI/Popups/HomeDecor/DecorShopBox";
  // UI/Popups/UpdateBird/
  static constexpr std::string_view BIRD_SHOP_BOX = "UI/Popups/UpdateBird/BirdShopBox";
  static constexpr std::string_view UPDATE_BIRD_BOX = "UI/Popups/UpdateBird/UpdateBirdBox";
  // Begins with "Congratulate", unlike the CongratulationBox in UI/Popups.
  static constexpr std::string_view CONGRATULATE_UPDATE_BIRD_BOX = "UI/Popups/UpdateBird/CongratulateUpdateBirdBox";
  // UI/Popups/Quest/
  static constexpr std::string_view QUEST_BOX = "UI/Popups/Quest/QuestBox";
};

}  // namespace shell
