/*
 * Fills a shop cell with one skin's preview and animates the change of its content. The three Show
 * methods share the same four parts: each first hides them all through DisableAll, then turns on
 * the one it fills, so a reused cell shows no leftover. PopCell knows nothing of skins; its caller
 * passes the refill as a callback, which runs while the cell is scaled to zero.
 */
#include "economy/screens/shop/skin_previews.h"

#include <string>

#include "economy/screens/screen_parts.h"
#include "economy/screens/shop/shop_bird.h"
#include "economy/skins/bird_skin_database.h"
#include "economy/skins/branch_skin_database.h"
#include "economy/skins/theme_skin_database.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/graphic.h"
#include "puzzle/play/branch_base.h"

namespace economy {
namespace {

using screen_parts::SetShown;

const engine::Color kGray(0.5f, 0.5f, 0.5f, 1);

constexpr float kPopOutSeconds = 0.45f;
constexpr float kPopInSeconds = 0.35f;
constexpr float kPopSettleSeconds = 0.15f;
constexpr float kPopStagger = 0.15f;
constexpr float kPopOvershoot = 1.1f;

void ShowPicture(const engine::Ref<ui::Image>& ref, const std::string& sprite, engine::Color color) {
  ui::Image* image = ref.get();
  if (!image) return;
  image->sprite = sprite;
  image->color = color;
  // The native size comes from the sprite, so the sprite must be set before this call.
  image->SetNativeSize();
  image->object().SetActive(true);
}

}  // namespace

void SkinPreviewParts::DisableAll() const {
  SetShown(icon, false);
  SetShown(birdAnimParent, false);
  SetShown(branchAnimParent, false);
  SetShown(branchIcon, false);
}

void SkinPreviewParts::ShowBird(const BirdSkinData& row, bool gray) const {
  DisableAll();
  engine::Object* parent = birdAnimParent.get();
  if (!parent) return;
  parent->SetActive(true);
  // Birds spawned by earlier calls stay under this parent, so they are cleared or they would pile
  // up.
  screen_parts::ClearChildren(*parent);
  ShopBird* bird = SpawnBirdPreview(row, *parent);
  if (!bird) return;
  bird->object().SetLocalPosition({0, -bird->halfOfHeight, 0});
  if (gray) {
    bird->TurnGray();
    bird->StopAnim();
  }
}

void SkinPreviewParts::ShowBranch(const BranchSkinData& row, bool gray) const {
  DisableAll();
  engine::Object* parent = branchAnimParent.get();
  // The still picture stands in both for a row without a view template and for a cell without a
  // branch parent.
  if (row.branch6.viewTemplate.empty() || !parent) {
    ShowPicture(branchIcon, row.branch6.icon, gray ? kGray : engine::Color::White());
    return;
  }
  screen_parts::ClearChildren(*parent);
  parent->SetActive(true);
  engine::Object* view = parent->engine().resources().Instantiate(row.branch6.viewTemplate, parent);
  auto* branch = view ? view->GetComponent<puzzle::BranchBase>() : nullptr;
  if (!branch) return;
  if (!gray) {
    branch->SetScaleInShop(parent);
    return;
  }
  view->SetLocalScale(kGrayBranchScale);
  view->SetLocalPosition({0, 0, 0});
  branch->TurnGray();
  branch->StopAnim();
}

void SkinPreviewParts::ShowTheme(const ThemeSkinData& row, bool gray) const {
  DisableAll();
  ShowPicture(icon, row.icon, gray ? kGray : engine::Color::White());
}

void PopCell(engine::Object& cell, int index, std::function<void()> set) {
  engine::Engine& e = cell.engine();
  // Stops a pop still running on this cell; SetTarget below ties the sequence to the cell so that
  // this call finds it.
  e.tweens().KillTarget(&cell);
  // Index 2 waits 0.30 s, shrinks until 0.75 s, refills, waits until 1.05 s, grows until 1.40 s
  // and settles at 1.55 s.
  const float stagger = kPopStagger * static_cast<float>(index);
  const engine::ObjectRef live = cell.ref();
  engine::Sequence::Make()
      .AppendInterval(stagger)
      .Append(engine::Tween::Scale(&cell, 0.0f, kPopOutSeconds).SetEase(engine::Ease::kOutQuad))
      .AppendCallback([live, set = std::move(set)] {
        if (live.get()) set();
      })
      .AppendInterval(stagger)
      .Append(engine::Tween::Scale(&cell, kPopOvershoot, kPopInSeconds).SetEase(engine::Ease::kOutQuad))
      .Append(engine::Tween::Scale(&cell, 1.0f, kPopSettleSeconds).SetEase(engine::Ease::kOutQuad))
      .SetTarget(&cell);
}

}  // namespace economy
