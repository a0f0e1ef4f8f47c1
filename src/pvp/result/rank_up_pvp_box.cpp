/*
 * Shows the popup for a newly reached rank, either at once or after a short reveal. Setup fills
 * the statues, the aura and the text, and a climb within one rank type shows them immediately. For
 * a new type only the old statue stays visible: Step shakes it and flashes the blind panel, one
 * step after another, until EndReveal swaps in the new statue. step_ is the running step, or -1
 * when none runs, and reveal_ changes with each Setup so that callbacks of an earlier one stop
 * themselves.
 */
#include "pvp/result/rank_up_pvp_box.h"

#include <string>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/builders.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tweens.h"
#include "shell/core/bind_click.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace pvp {

namespace {

// Changes the images on the holder's direct children, not one on the holder itself; the builder
// puts the two rings there.
void SetAura(engine::Object* holder, const std::string& sprite) {
  if (!holder) return;
  for (engine::Object* child : holder->children()) {
    if (auto* image = child->GetComponent<ui::Image>()) image->SetSprite(sprite);
  }
}

void SetShown(const engine::ObjectRef& object, bool on) {
  if (engine::Object* live = object.get()) live->SetActive(on);
}

template <typename T>
void SetShown(const engine::Ref<T>& component, bool on) {
  if (T* live = component.get()) live->object().SetActive(on);
}

}  // namespace

// The grade is written as its number: Iron and Three give "Iron 3".
std::string RankText(const RankData& rung) {
  return std::string(RankTypeName(rung.rankType)) + " " + std::to_string(static_cast<int>(rung.grade));
}

RankUpPvPBox* RankUpPvPBox::instance() { return shell::BoxInstance<RankUpPvPBox>::Get(); }

RankUpPvPBox* RankUpPvPBox::Setup(const RankData& previous, const RankData& reached, bool /*isSaveBox*/,
                                  std::function<void()> /*reopen*/) {
  bool made = false;
  RankUpPvPBox* box = shell::BoxInstance<RankUpPvPBox>::LoadOnce(shell::PathTemplates::RANK_UP_PVP_BOX, made);
  if (!box) return nullptr;
  if (made) {
    shell::BindClick(box->btnBack, *box, [](RankUpPvPBox& popup) {
      shell::PlayClickSound();
      popup.HandelBtnClose();
    });
  }
  // Puts callbacks still waiting from an earlier Setup out of date. step_ alone could not tell
  // them apart, since a new reveal sets it back to 0.
  ++box->reveal_;
  box->step_ = -1;
  ui::Text* rank = box->tvRank.get();
  if (rank) rank->text.clear();
  if (ui::Image* old = box->lastRankImage.get()) {
    old->SetSprite(previous.statue);
    // A reused statue may still be tilted from an earlier shake.
    old->object().SetLocalRotation(0);
  }
  if (ui::Image* fresh = box->newRankImage.get()) fresh->SetSprite(reached.statue);
  SetAura(box->aura.get(), reached.aura);
  if (ui::Image* flash = box->blindPanel.get()) flash->color = engine::Color::Clear();
  // From Iron 3 to Iron 4 the text names both ranks and the button is there at once. From Iron 5
  // to Bronze 1 the text is only "Bronze 1", set now but hidden until EndReveal.
  if (previous.rankType == reached.rankType) {
    SetShown(box->labelInfoRank, true);
    if (rank) rank->text = RankText(previous) + std::string(kArrow) + RankText(reached);
    SetShown(box->aura, true);
    SetShown(box->topPanel, true);
    SetShown(box->btnBack, true);
    SetShown(box->tvRank, true);
    SetShown(box->lastRankImage, true);
    SetShown(box->newRankImage, true);
    return box;
  }
  SetShown(box->labelInfoRank, false);
  SetShown(box->aura, false);
  if (rank) rank->text = RankText(reached);
  SetShown(box->topPanel, false);
  SetShown(box->btnBack, false);
  SetShown(box->tvRank, false);
  SetShown(box->lastRankImage, true);
  SetShown(box->newRankImage, false);
  // Set before the call, as Step does nothing while step_ is negative.
  box->step_ = 0;
  box->Step();
  return box;
}

void RankUpPvPBox::Step() {
  if (step_ < 0) return;
  if (step_ >= static_cast<int>(std::size(kShake))) {
    EndReveal();
    return;
  }
  const int step = step_;
  const uint64_t reveal = reveal_;
  // Flashes alternate white and clear, the last shake ending white.
  const float alpha = step % 2 == 0 || step == 4 ? 1.0f : 0.0f;
  if (ui::Image* old = lastRankImage.get()) {
    engine::Object* statue = &old->object();
    engine::Tween::To(
        statue, [statue] { return statue->localRotation(); }, [statue](float z) { statue->SetLocalRotation(z); },
        kShake[step], kStepSeconds);
  }
  // Runs after the fade or the delay. By then the popup may be gone, set up anew or finished, and
  // each of these ends the chain here; otherwise it moves one step on and calls Step again.
  auto next = [self = RefAs<RankUpPvPBox>(), reveal] {
    RankUpPvPBox* popup = self.get();
    if (!popup || popup->reveal_ != reveal || popup->step_ < 0) return;
    ++popup->step_;
    popup->Step();
  };
  if (ui::Image* flash = blindPanel.get()) {
    // Only the alpha is faded, so the colour is made white first, with the present alpha kept so
    // that the flash does not jump.
    flash->color = engine::Color{1, 1, 1, flash->color.a};
    ui::UiTween::Fade(flash, alpha, kStepSeconds).OnComplete(next);
  } else {
    // Without the flash image a delay of the same length drives the steps, so the reveal still
    // reaches EndReveal and the button comes back.
    engine().scheduler().After(kStepSeconds, next, engine::TimeKind::kGame, object().ref());
  }
}

// Undoes the hiding in Setup: a part switched off there for the reveal has to be switched on here,
// or it stays missing.
void RankUpPvPBox::EndReveal() {
  step_ = -1;
  if (ui::Image* flash = blindPanel.get()) flash->color = engine::Color::Clear();
  SetShown(lastRankImage, false);
  SetShown(newRankImage, true);
  SetShown(aura, true);
  SetShown(topPanel, true);
  SetShown(btnBack, true);
  SetShown(tvRank, true);
  SetShown(labelInfoRank, true);
}

namespace {

using engine::Object;

Object* BuildRankUpPvPBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "RankUpPvPBox");
  shell::AddDimmedBackground(*root);
  Object* panel = ui::CreateUiObject(*root, "Panel", {0.5f, 0.5f}, {1000, 1300});
  Object* top = ui::CreateUiObject(*panel, "TopPanel", {0.5f, 1}, {900, 140}, {0, -90});
  ui::Text* title = ui::AddText(*top, shell::LocalizedText("s_rank_up"), 72, engine::Color::White(),
                                ui::TextAnchor::kMiddleCenter, true);
  title->raycastTarget = false;
  top->AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_rank_up"; });
  Object* auraHolder = ui::CreateUiObject(*panel, "Aura", {0.5f, 0.5f}, {620, 620}, {0, 80});
  for (int i = 0; i < 2; ++i) {
    Object* ring = ui::CreateStretched(*auraHolder, "Aura" + std::to_string(i), static_cast<float>(i * 60));
    // The sprite only holds the place until SetAura gives both rings that of the reached rung.
    ui::AddImage(*ring, "rank_aura_Egg", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  }
  // Has the size and place of NewRank below, so the swap in EndReveal happens on the spot.
  Object* oldObject = ui::CreateUiObject(*panel, "LastRank", {0.5f, 0.5f}, {420, 420}, {0, 80});
  ui::Image* old = ui::AddImage(*oldObject, "rank_statue_Egg", engine::Color::White(), ui::Image::Type::kSimple);
  old->raycastTarget = false;
  Object* newObject = ui::CreateUiObject(*panel, "NewRank", {0.5f, 0.5f}, {420, 420}, {0, 80});
  ui::Image* fresh = ui::AddImage(*newObject, "rank_statue_Egg", engine::Color::White(), ui::Image::Type::kSimple);
  fresh->raycastTarget = false;
  Object* info = ui::CreateUiObject(*panel, "LabelInfoRank", {0.5f, 0.5f}, {900, 120}, {0, -260});
  ui::AddImage(*info, "ribbon")->raycastTarget = false;
  // A sibling of the ribbon, not its child, so tvRank and labelInfoRank have to be switched
  // separately.
  Object* rankObject = ui::CreateUiObject(*panel, "Rank", {0.5f, 0.5f}, {900, 100}, {0, -260});
  ui::Text* rank = ui::AddText(*rankObject, "", 56, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
  rank->raycastTarget = false;
  ui::Button* back = ui::CreateButton(*panel, "BackButton", "button_green", "", {300, 130}, {0.5f, 0}, {0, 90});
  Object* backLabel = ui::CreateUiObject(back->object(), "Label", {0.5f, 0.5f}, {280, 100});
  ui::AddText(*backLabel, shell::LocalizedText("s_ok"), 48, engine::Color::White(), ui::TextAnchor::kMiddleCenter)
      ->raycastTarget = false;
  backLabel->AddComponentWith<shell::UILocalize>([](shell::UILocalize& l) { l.key = "s_ok"; });
  // Hangs from the root so that it reaches beyond the panel, and is no raycast target, so it does
  // not take taps meant for the button.
  Object* flashObject = ui::CreateStretched(*root, "BlindPanel");
  ui::Image* flash = ui::AddImage(*flashObject, "white", engine::Color::Clear(), ui::Image::Type::kSimple);
  flash->raycastTarget = false;
  root->AddComponentWith<RankUpPvPBox>([&](RankUpPvPBox& box) {
    box.isPopup = true;
    box.mainPanel = panel->ref();
    box.tvRank = rank->RefAs<ui::Text>();
    box.lastRankImage = old->RefAs<ui::Image>();
    box.newRankImage = fresh->RefAs<ui::Image>();
    box.aura = auraHolder->ref();
    box.btnBack = back->RefAs<ui::Button>();
    box.blindPanel = flash->RefAs<ui::Image>();
    box.topPanel = top->ref();
    box.labelInfoRank = info->ref();
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

// Ties the builder to the path Setup loads; the two must keep using the same template name.
void RegisterRankUpPvPBox(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::RANK_UP_PVP_BOX), BuildRankUpPvPBox);
}

}  // namespace pvp
