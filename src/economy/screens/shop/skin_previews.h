#pragma once

#include <functional>

#include "platform/engine/core/handle.h"

namespace engine {
class Object;
}
namespace ui {
class Image;
}

namespace economy {

struct BirdSkinData;
struct BranchSkinData;
struct ThemeSkinData;

// The preview parts the daily sale's two cells share: a bird preview, an
// animated branch view or the branch's picture, a theme's picture.
struct SkinPreviewParts {
  // The size of a grey (owned) branch view in a cell.
  static constexpr float kGrayBranchScale = 0.4f;

  engine::ObjectRef birdAnimParent;
  engine::ObjectRef branchAnimParent;
  // A pack's or a theme's picture.
  engine::Ref<ui::Image> icon;
  // A branch's picture when it has no animated view.
  engine::Ref<ui::Image> branchIcon;

  void DisableAll() const;
  // The skin as on sale (its own colours, playing), or as owned (grey,
  // frozen; a grey branch view at kGrayBranchScale).
  void ShowBird(const BirdSkinData& row, bool gray) const;
  void ShowBranch(const BranchSkinData& row, bool gray) const;
  void ShowTheme(const ThemeSkinData& row, bool gray) const;
};

// The pop of a daily sale cell: it shrinks to nothing, `set` refills it, it
// grows past its size and settles; each slot waits `index` staggers before
// each of the two moves. `set` runs only while the cell lives.
void PopCell(engine::Object& cell, int index, std::function<void()> set);

}  // namespace economy
