#pragma once

#include <functional>
#include <string_view>

#include "shell/startup/scene_name.h"

// What the gameplay scenes read of the application root, the remote
// configuration and the publisher SDK. Without a root (a scene booted on its
// own in tests and tools) the board plays a campaign level and scene changes
// load at once, without the fade.
namespace puzzle {

using ModeGame = shell::ModeGame;

// The level logs of the analytics and the publisher SDK, wired by those
// services when they start; unwired, nothing is logged.
struct LevelLogLinks {
  // The publisher SDK has finished its start-up, and its level-passed message.
  std::function<bool()> publisherReady;
  std::function<void(int level, int seconds)> logLevelPass;
  // Analytics: a level starts; a level is complete.
  std::function<void(int level)> logStartLevel;
  std::function<void(int level, float seconds)> logLevelComplete;
};
// The running engine's links.
LevelLogLinks& LevelLogs();

ModeGame CurrentModeGame();
void SetCurrentScene(shell::SceneType scene);
void LoadScene(std::string_view scene);
bool RemoteBool(std::string_view key, bool callSiteDefault);
int RemoteInt(std::string_view key, int callSiteDefault);
float RemoteFloat(std::string_view key, float callSiteDefault);

}  // namespace puzzle
