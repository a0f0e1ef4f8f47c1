#pragma once

#include <functional>
#include <string>

#include "platform/engine/core/handle.h"
#include "pvp/ranking/rank_controller.h"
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

// How a rung is written for players: its rank's name and its grade, "Gold 3".
std::string RankText(const RankData& rung);

// The rung the player reached rose above this season's best. A new grade
// of the same rank shows both rungs at once; a new rank first shakes the
// old statue under five one-second flashes, then shows the new one and lets
// the player close.
class RankUpPvPBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kArrow = " -> ";
  static constexpr float kStepSeconds = 1;
  // The old statue's turn at each step of a new rank's reveal.
  static constexpr float kShake[5] = {-15, 15, -10, 10, 0};

  // ---- designer values ----
  engine::Ref<ui::Text> tvRank;
  engine::Ref<ui::Image> lastRankImage;
  engine::Ref<ui::Image> newRankImage;
  // Every image under it shows the new rung's aura.
  engine::ObjectRef aura;
  engine::Ref<ui::Button> btnBack;
  engine::Ref<ui::Image> blindPanel;
  engine::ObjectRef topPanel;
  engine::ObjectRef labelInfoRank;

  static RankUpPvPBox* instance();
  // Made from "UI/Popups/RankUpPvPBox" once per scene; the caller shows it.
  static RankUpPvPBox* Setup(const RankData& previous, const RankData& reached, bool isSaveBox,
                             std::function<void()> reopen);

  void HandelBtnClose() { Close(); }
  // A new rank's reveal is still running.
  bool revealing() const { return step_ >= 0; }

 private:
  void Step();
  void EndReveal();
  int step_ = -1;
  uint64_t reveal_ = 0;
};

void RegisterRankUpPvPBox(engine::Engine& engine);

}  // namespace pvp
