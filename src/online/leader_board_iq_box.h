#pragma once

#include <functional>

#include "platform/engine/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}
namespace ui {
class Button;
}

namespace online {

// What the IQ ranking popup opens in subsystems built before it that it may
// not include; the app links them at start-up. One set per engine.
struct LeaderBoardLinks {
  explicit LeaderBoardLinks(engine::Engine&) {}
  static LeaderBoardLinks& Of(engine::Engine& engine);

  // The features hub, shown.
  std::function<void()> openFeatureBox;
};

// The IQ ranking popup, opened from the features hub; closing it always
// goes back to the hub. One per scene, reused.
//
// So far it shows its frame and the coming-soon text; the world list of IQ
// scores comes with the leaderboards.
class LeaderBoardIQBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  engine::Ref<ui::Button> closeBtn;

  static LeaderBoardIQBox* instance();
  // Made from "UI/Popups/LeaderBoardIQBox" once per scene (then Init); every
  // call runs InitState. The arguments are not used; the caller shows it.
  static LeaderBoardIQBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init();
  void InitState() {}

  // Off the stack, the click sound, then the features hub.
  void Close() override;
};

// Registers the online screens' templates ("UI/Popups/LeaderBoardIQBox").
void RegisterOnline(engine::Engine& engine);

}  // namespace online
