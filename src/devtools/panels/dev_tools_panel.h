#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"

namespace engine {
class Engine;
}

namespace ui {
class InputField;
class Text;
}  // namespace ui

namespace devtools {

class AssetbundleTest;
class CreateLevelTool;
class GetDataPiece;
class GetTypeLevel;
class ShowPvPConfig;

// What the developer tools need of the application: the registration of
// the whole game, for the validator's own engine.
struct DevToolsLinks {
  std::function<void(engine::Engine&)> registerGame;
};
DevToolsLinks& Links(engine::Engine& engine);

// The developer tools screen ("DevTools", development builds only), reached
// from the gameplay screen's developer strip: the level validator, the two
// sheet importers, the content-pack panel, the duel configuration log and
// the way to the quest test panel.
// Results go to the log; each section shows a one-line summary.
class DevToolsPanel : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<ui::InputField> fromLevel, toLevel;
  engine::Ref<ui::Text> levelStatus;
  engine::Ref<ui::InputField> typeDoc, typeSheet;
  engine::Ref<ui::Text> typeStatus;
  engine::Ref<ui::InputField> rewardDoc, rewardSheet;
  engine::Ref<ui::Text> rewardStatus;
  engine::Ref<GetTypeLevel> typeLevel;
  engine::Ref<GetDataPiece> dataPiece;
  engine::Ref<CreateLevelTool> createLevel;
  engine::Ref<ShowPvPConfig> pvpConfig;
  // The folder the validator checks.
  std::string levelFolder = "LevelsTest";

  // The static passes over the game's own files.
  void CheckFiles();
  // A play-through of the typed range, in an engine of its own with a
  // throwaway profile; the game waits meanwhile.
  void RunPlacement();
  void RunLock();
  void LoadLevelTypes();
  void ImportRewards();
  // Logs the duel switch the game runs with.
  void LogDuelConfig();
  void Back();

 protected:
  void OnFrame() override;

 private:
  void PlayThrough(bool placement);
  void SetStatus(const engine::Ref<ui::Text>& text, std::string line);
  bool typesPending_ = false;
  bool rewardsPending_ = false;
};

// Registers "DevTools" and the strip's entry to it (development builds; a
// release build registers nothing).
void RegisterDevTools(engine::Engine& engine, DevToolsLinks links);

}  // namespace devtools
