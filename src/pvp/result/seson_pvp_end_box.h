#pragma once

#include <functional>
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

namespace pvp {

// The season is over: the rung the player ended it on, once per season.
// It grants nothing; confirming reloads the duel lobby.
class SesonPvPEndBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kLastRank = "Your Last Rank \n";

  // ---- designer values ----
  engine::Ref<ui::Image> iconRank;
  engine::ObjectRef aura;
  engine::Ref<ui::Button> btnConfirm;
  engine::Ref<ui::Text> tvShowRank;

  static SesonPvPEndBox* instance();
  // Made from "UI/Popups/SesonPvPEndBox" once per scene; marks this
  // season's popup as seen. The caller shows it.
  static SesonPvPEndBox* Setup(bool isSaveBox, std::function<void()> reopen);
};

void RegisterSesonPvPEndBox(engine::Engine& engine);

}  // namespace pvp
