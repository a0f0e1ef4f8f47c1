#pragma once

#include <string_view>

namespace shell {

// The scenes of the game. "LoadingScene" is the first scene and is never
// loaded again; "HomeScene" is never loaded; the other four are reached
// through GameController::LoadScene.
namespace SceneName {
inline constexpr std::string_view LOADING_SCENE = "LoadingScene";
inline constexpr std::string_view HOME_SCENE = "HomeScene";
inline constexpr std::string_view GAME_PLAY = "GamePlay";
inline constexpr std::string_view HOME_SCENE_PVP = "HomeScenePvP";
inline constexpr std::string_view GAME_PLAY_PVP1 = "GamePlayPvP1";
inline constexpr std::string_view HOME_SCENE_HOME_DECOR = "HomeSceneHomeDecor";
}  // namespace SceneName

// Which kind of scene a scene root says it is (written when it starts).
enum class SceneType : int { StartLoading = 0, MainHome = 1, GamePlay = 2, HomeDecor = 3, HomePvP = 4, PvP = 5 };

// Campaign levels or a duel; the gameplay scene root reads it to choose its
// start order.
enum class ModeGame : int { Campaign = 0, PvP1 = 1 };

}  // namespace shell
