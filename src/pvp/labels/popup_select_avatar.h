#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine
namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui

namespace pvp {

// One cell of the avatar picker: a built-in picture and its index.
class SelectAvatar : public engine::Component {
 public:
  int id = 0;
  engine::Ref<ui::Button> btnAvatar;
  engine::Ref<ui::Image> thumnail;

  // The picture becomes the player's avatar and the picker closes. Labels
  // show it the next time they are set up.
  void HandleOnClick();
};

// The picker's grid: a cell per built-in picture under "UI/Sprite/Avatars",
// in their order, made by the cell template under `parent`.
class LableSelect : public engine::Component {
 public:
  using CellTemplate = std::function<SelectAvatar*(engine::Object& parent)>;

  std::vector<engine::Ref<SelectAvatar>> lsSelectAvatar;
  CellTemplate selectAvatar;
  engine::ObjectRef parent;

  void Init();
};

// The built-in avatar picker, with the player's duel score on top.
class PopupSelectAvatar : public shell::BaseBox {
 public:
  static constexpr const char* kAvatarFolder = "UI/Sprite/Avatars/";

  // ---- designer values ----
  engine::Ref<ui::Text> tvPvPScore;
  engine::Ref<LableSelect> grid;

  static PopupSelectAvatar* instance();
  // Made from "UI/Popups/PopupSelectAvatar" once per scene (its grid built
  // then); every call shows the duel score. The caller shows it.
  static PopupSelectAvatar* Setup(bool isSaveBox, std::function<void()> reopen);

#ifndef NDEBUG
  // Developer score controls, in development builds only: a won or lost
  // match's points on the player's own rung (posted; a loss opens the loss
  // popup from the score before), and a typed amount added to the score.
  engine::Ref<ui::Button> btnWin;
  engine::Ref<ui::Button> btnLose;
  engine::Ref<ui::InputField> ipfScore;
  engine::Ref<ui::Button> btnPlusScore;
  int scoreTest = 0;

  void Win();
  void Lose();
  void GetScore(const std::string& text);
  void PlusScore();
#endif
};

void RegisterPopupSelectAvatar(engine::Engine& engine);

}  // namespace pvp
