#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace online {

// What the IQ ranking popup opens in subsystems built before it that it may
// not include; the app links them at start-up. One set per engine.
struct LeaderBoardLinks {
  explicit LeaderBoardLinks(engine::Engine&) {}
  static LeaderBoardLinks& Of(engine::Engine& engine);

  // The features hub, shown.
  std::function<void()> openFeatureBox;
};

// The world list of IQ scores the popup shows, made by the level-end
// features from the template at kTemplate and found under the popup.
class IQLeaderboardBase : public engine::Component {
 public:
  static constexpr std::string_view kTemplate = "UI/Popups/LeaderBoardIQBox/IQLeaderboard";
  // Once, when the popup is made.
  virtual void Init() = 0;
  // Back to the top, empty, and loading again.
  virtual void InitState() = 0;
};

enum class TypeRankIQ { None = 0, World = 1, Local = 2 };

// The IQ ranking popup, opened from the features hub; closing it always
// goes back to the hub. One per scene, reused: every opening shows the world
// tab and asks for the list again (online only). The local tab only says
// that it is coming.
class LeaderBoardIQBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> closeBtn;
  engine::Ref<ui::Button> worldBtn;
  engine::Ref<ui::Button> localBtn;
  engine::ObjectRef scrollContent;
  engine::Ref<ui::Text> comingSoonText;
  engine::Ref<ui::Image> worldTabIcon;
  engine::Ref<ui::Image> localTabIcon;
  std::string activateTabIcon = "button_green";
  std::string deactivateTabIcon = "button_grey";
  engine::Ref<IQLeaderboardBase> leaderBoard;

  // ---- run time ----
  TypeRankIQ typeRankIQ = TypeRankIQ::None;

  static LeaderBoardIQBox* instance();
  // Made from "UI/Popups/LeaderBoardIQBox" once per scene (then Init); every
  // call runs InitState. The arguments are not used; the caller shows it.
  static LeaderBoardIQBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState();
  void ShowWorld();
  void ShowLocal();

  // Off the stack, the click sound, then the features hub.
  void Close() override;
};

// Registers the online screens' templates ("UI/Popups/LeaderBoardIQBox", the
// boards' rows and lists).
void RegisterOnline(engine::Engine& engine);

}  // namespace online
