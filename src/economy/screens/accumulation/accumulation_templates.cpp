/*
 * Builds in code the object trees for the win popup's accumulation bar and for the congratulation
 * popup, and wires them into the components that drive them. The bar is returned directly to its
 * caller, while the popup's builder is registered under a resource path and runs when that
 * template is loaded. Both use the same helpers for pictures, labels and confetti. Parts that
 * appear later, such as confetti, claimed marks and case panels, are built inactive, and the
 * controllers switch them on.
 */
#include "economy/screens/accumulation/accumulation_templates.h"

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "economy/screens/accumulation/accum_reward_controller.h"
#include "economy/screens/accumulation/reward_congratulation_box.h"
#include "platform/anim/skeleton_animation.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace economy {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// ---- the look (designer data) ----

constexpr Vec2 kBarSize{700, 200};
// The height is more than looks: the controller reads it back as the bar's full height and scales
// its offsets by it.
constexpr Vec2 kPreviewSize{176, 196};
constexpr Vec2 kFillSize{360, 44};
constexpr Vec2 kCellSize{280, 420};
// Measured from centre to centre: cells 280 wide leave a gap of 20, and three of them span 880 of
// the popup's 1000.
constexpr float kCellSpacing = 300;
// Tints the silhouette's pictures. It has no effect on the bird, which ShowBird blackens by
// itself.
const Color kShadow{0.12f, 0.1f, 0.16f, 0.55f};
const Color kConfetti[] = {Color::Bytes(255, 213, 74), Color::Bytes(255, 111, 168), Color::Bytes(63, 167, 214),
                           Color::Bytes(116, 217, 107)};

ui::Image* Picture(Object& parent, std::string name, std::string sprite, Vec2 anchor, Vec2 size, Vec2 position,
                   Color color = Color::White()) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, size, position);
  ui::Image* image = ui::AddImage(*o, std::move(sprite), color, ui::Image::Type::kSimple);
  image->preserveAspect = true;
  // Pictures take no taps, so one lying on a button, like the video icon, does not block it.
  image->raycastTarget = false;
  return image;
}

ui::Text* Label(Object& parent, std::string name, std::string text, int size, Color color, Vec2 anchor, Vec2 box,
                Vec2 position) {
  Object* o = ui::CreateUiObject(parent, std::move(name), anchor, box, position);
  ui::Text* label = ui::AddText(*o, std::move(text), size, color, ui::TextAnchor::kMiddleCenter, true);
  // `size` is the upper limit: a long or translated text shrinks to fit its box, down to 18.
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 18;
  label->resizeTextMaxSize = size;
  label->raycastTarget = false;
  return label;
}

// A burst of stars, shown when a skin is won.
Object* Confetti(Object& parent, Vec2 size) {
  Object* burst = ui::CreateStretched(parent, "Confetti");
  // Fractions of `size`, measured from the centre, so one pattern serves both the small preview
  // and the large cell. At a width of 176 the first star stands at x = -0.38 × 176, about -67.
  const Vec2 places[] = {{-0.38f, 0.36f}, {0.34f, 0.42f}, {-0.3f, -0.1f}, {0.4f, 0.02f}, {-0.05f, 0.46f}, {0.1f, -0.2f}};
  for (size_t i = 0; i < std::size(places); ++i) {
    // There are six stars and four colours, so the index wraps round: Star4 takes the first colour
    // again and Star5 the second.
    Picture(*burst, "Star" + std::to_string(i), "icon_star", {0.5f, 0.5f}, {44, 44},
            {places[i].x * size.x, places[i].y * size.y}, kConfetti[i % std::size(kConfetti)]);
  }
  // Built hidden; the controller or the claimed cell shows it at the moment of the win.
  burst->SetActive(false);
  return burst;
}

// ---- the bar ----

// One layer of previews: the theme's picture behind, the branch, the bird.
struct PreviewLayer {
  ui::Image* background = nullptr;
  ui::Image* branch = nullptr;
  // An empty holder and not a picture: the bird is spawned under it when the skin is known.
  Object* bird = nullptr;
};

// Called once for the silhouette and once for the colours. Both get the same places and sizes,
// which is what makes the two layers coincide.
PreviewLayer CreatePreviewLayer(Object& parent, Color tint) {
  PreviewLayer layer;
  // Anchored at the bottom, so the colour layer's shrinking top uncovers them
  // without moving them.
  layer.background = Picture(parent, "Background", "", {0.5f, 0}, {150, 150}, {0, 98}, tint);
  layer.branch = Picture(parent, "Branch", "", {0.5f, 0}, {160, 54}, {0, 40}, tint);
  layer.bird = ui::CreateUiObject(parent, "Bird", {0.5f, 0}, {110, 110}, {0, 92});
  // The scale sits on the holder, so any bird spawned under it is shrunk without changing the bird
  // itself.
  layer.bird->SetLocalScale(0.55f);
  return layer;
}

}  // namespace

Object* BuildAccumulationBar(Object& parent, Vec2 anchor, Vec2 position) {
  Object* root = ui::CreateUiObject(parent, "AccumulationReward", anchor, kBarSize, position);
  // Anchored to the left edge; half the width plus 10 puts the centre at x = 98.
  Object* panel = ui::CreateUiObject(*root, "ParentProgress", {0, 0.5f}, kPreviewSize, {kPreviewSize.x * 0.5f + 10, 0});
  ui::AddImage(*panel, "card", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // Made before the colour layer, so that the silhouette lies beneath it.
  const PreviewLayer shadow = CreatePreviewLayer(*panel, kShadow);
  Object* colour = ui::CreateStretched(*panel, "ProgressUI");
  // The mask clips the lit previews to this rectangle. As the controller lowers or raises its top
  // edge they are cut off there and not squeezed.
  colour->AddComponent<ui::RectMask2D>();
  const PreviewLayer lit = CreatePreviewLayer(*colour, Color::White());
  Object* confetti = Confetti(*panel, kPreviewSize);

  Object* right = ui::CreateUiObject(*root, "Progress", {1, 0.5f}, {440, 190}, {-230, 0});
  ui::Text* percent = Label(*right, "ProgressTxt", "0%", 70, Color::Bytes(242, 140, 30), {0.5f, 1}, {400, 90}, {0, -50});
  Object* track = ui::CreateUiObject(*right, "Track", {0.5f, 0}, kFillSize, {-30, 50});
  ui::AddImage(*track, "progress_bg", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  Object* fillObject = ui::CreateStretched(*track, "Fill", 4);
  // The filled type with a horizontal method is what lets the controller's SetFillAmount show a
  // part of the width.
  ui::Image* fill = ui::AddImage(*fillObject, "progress_fill", Color::White(), ui::Image::Type::kFilled);
  fill->fillMethod = ui::Image::FillMethod::kHorizontal;
  fill->raycastTarget = false;
  ui::Image* gift = Picture(*right, "GiftIcon", "icon_gift", {1, 0}, {84, 84}, {-30, 50});

  // Runs after the whole tree is built, since it takes references to parts of both halves.
  auto* bar = root->AddComponentWith<AccumRewardController>([&](AccumRewardController& c) {
    c.accumClip = "accum";
    c.congratulationClip = "congratulation";
    c.confettiFx = confetti->ref();
    c.parentProgress = panel->ref();
    c.progressUI = ui::RectOf(*colour).RefAs<ui::RectTransform>();
    c.progressTxt = percent->RefAs<ui::Text>();
    c.progressBar = fill->RefAs<ui::Image>();
    // The darkened layer goes to the shadow fields and the lit one to the plain fields. Swapped,
    // the silhouette would be the part that grows with the percentage.
    c.shadowBackground = shadow.background->RefAs<ui::Image>();
    c.shadowBranch = shadow.branch->RefAs<ui::Image>();
    c.parentShadowBird = shadow.bird->ref();
    c.background = lit.background->RefAs<ui::Image>();
    c.branch = lit.branch->RefAs<ui::Image>();
    c.parentBird = lit.bird->ref();
    c.giftIcon = gift->object().ref();
  });
  return &bar->object();
}

namespace {

// ---- the congratulation popup ----

AccumRewardItem* CreateRewardCell(Object& panel, std::string name, float x) {
  // Each cell carries a bird holder, a branch picture and a theme picture, whatever its kind; the
  // reward put into it later decides which of them is used.
  Object* cell = ui::CreateUiObject(panel, std::move(name), {0.5f, 0.5f}, kCellSize, {x, 0});
  ui::AddImage(*cell, "card", Color::White(), ui::Image::Type::kSliced)->raycastTarget = false;
  // Half transparent at rest; the flash after a claim returns to about this alpha (128 of 255).
  ui::Image* aura = Picture(*cell, "Aura", "aura_glow", {0.5f, 0.5f}, {260, 260}, {0, 50}, Color(1, 1, 1, 0.5f));
  ui::Text* nameTxt = Label(*cell, "NameTxt", "", 34, ui::kInk, {0.5f, 1}, {250, 60}, {0, -44});
  Object* preview = ui::CreateUiObject(*cell, "AnimParent", {0.5f, 0.5f}, {200, 200}, {0, 50});
  ui::Image* branch = Picture(*cell, "BranchIcon", "", {0.5f, 0.5f}, {240, 84}, {0, 40});
  ui::Image* theme = Picture(*cell, "ThemeIcon", "", {0.5f, 0.5f}, {190, 190}, {0, 50});
  // Neither picture has a sprite yet, so both stay hidden until SetBranchIcon or SetThemeIcon
  // gives them one.
  branch->object().SetActive(false);
  theme->object().SetActive(false);
  ui::Button* claim = ui::CreateButton(*cell, "ClaimButton", "button_orange", "", {240, 96}, {0.5f, 0}, {0, 70});
  Picture(claim->object(), "VideoIcon", "icon_video", {0, 0.5f}, {58, 44}, {46, 4});
  Label(claim->object(), "Text", shell::LocalizedText("s_claimnow"), 34, Color::White(), {0.5f, 0.5f}, {150, 70}, {26, 4});
  // Stands at the same spot as the claim button, because a successful claim hides the button and
  // shows this in its place.
  Object* claimed = &Picture(*cell, "ClaimedIcon", "icon_check", {0.5f, 0}, {90, 90}, {0, 70})->object();
  claimed->SetActive(false);
  Object* confetti = Confetti(*cell, kCellSize);
  return cell->AddComponentWith<AccumRewardItem>([&](AccumRewardItem& item) {
    item.claimButton = claim->RefAs<ui::Button>();
    item.aura = aura->RefAs<ui::Image>();
    item.claimedIcon = claimed->ref();
    item.animParent = preview->ref();
    item.branchIcon = branch->RefAs<ui::Image>();
    item.themeIcon = theme->RefAs<ui::Image>();
    item.nameTxt = nameTxt->RefAs<ui::Text>();
    item.confetti = confetti->ref();
  });
}

// A layout: where each of the three cells stands (nullopt: no cell).
AccumRewardCasePanel* CreateCasePanel(Object& body, std::string name, std::optional<float> birdX,
                                      std::optional<float> branchX, std::optional<float> themeX) {
  Object* panel = ui::CreateStretched(body, std::move(name));
  // The index is the kind: 0 bird, 1 branch, 2 theme. AccumRewardCasePanel::InitState relies on
  // that order, and a kind left out keeps an empty reference there.
  std::array<engine::Ref<AccumRewardItem>, 3> cells;
  // This tests whether a position was given, not its value, so 0.0f still makes a cell in the
  // middle.
  if (birdX) cells[0] = CreateRewardCell(*panel, "BirdReward", *birdX)->RefAs<AccumRewardItem>();
  if (branchX) cells[1] = CreateRewardCell(*panel, "BranchReward", *branchX)->RefAs<AccumRewardItem>();
  if (themeX) cells[2] = CreateRewardCell(*panel, "ThemeReward", *themeX)->RefAs<AccumRewardItem>();
  auto* layout = panel->AddComponentWith<AccumRewardCasePanel>([&](AccumRewardCasePanel& p) { p.rewards = cells; });
  // The case panels overlap in the same body, so each starts hidden and the box activates the one
  // that fits the skins.
  panel->SetActive(false);
  return layout;
}

Object* BuildRewardCongratulationBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "RewardCongratulationBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_congratulations"), {1000, 1000});
  // Made before the case panels so that the burst lies behind the cells; scaled by 2.4, its 300
  // units cover 720.
  Object* burst = ui::CreateUiObject(*parts.body, "Burst", {0.5f, 0.5f}, {300, 300}, {0, 40});
  burst->SetLocalScale(2.4f);
  auto* skeleton = burst->AddComponentWith<anim::SkeletonGraphic>(
      [](anim::SkeletonGraphic& s) { s.skeletonDataName = "congratulation"; });
  const float step = kCellSpacing;
  AccumRewardCasePanel* full = CreateCasePanel(*parts.body, "FullReward", -step, 0.0f, step);
  // The bird stands at -150, and branch and theme share +150. This layout is chosen when just one
  // of those two comes with the bird, so the shared place never shows both.
  AccumRewardCasePanel* birdAnother = CreateCasePanel(*parts.body, "BirdAnotherReward", -step * 0.5f, step * 0.5f,
                                                       step * 0.5f);
  AccumRewardCasePanel* branchTheme = CreateCasePanel(*parts.body, "BranchThemeReward", std::nullopt, -step * 0.5f,
                                                       step * 0.5f);
  // All three cells stand in the middle, since this layout is meant for a single skin of whatever
  // kind.
  AccumRewardCasePanel* only = CreateCasePanel(*parts.body, "OnlyOneReward", 0.0f, 0.0f, 0.0f);
  ui::Button* next = shell::AddRowButton(*parts.buttons, "NextLevelBtn", "button_green", "\u25B6");
  root->AddComponentWith<RewardCongratulationBox>([&](RewardCongratulationBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.fullReward = full->RefAs<AccumRewardCasePanel>();
    box.birdAnotherReward = birdAnother->RefAs<AccumRewardCasePanel>();
    box.branchThemeReward = branchTheme->RefAs<AccumRewardCasePanel>();
    box.onlyOneReward = only->RefAs<AccumRewardCasePanel>();
    box.skeletonGraphic = skeleton->RefAs<anim::SkeletonAnimation>();
    box.nextLevelBtn = next->RefAs<ui::Button>();
    box.titleTxt = parts.title->RefAs<ui::Text>();
    box.collectRewardClip = "collectReward";
    box.nextShowLevelClip = "nextShowLevel";
  });
  // Without a parent the root stays where CreatePopupRoot put it.
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

void RegisterAccumulationTemplates(engine::Engine& engine) {
  // The path must be the one RewardCongratulationBox::Setup loads, and it must be registered
  // before the first Setup call.
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::REWARD_CONGRATULATION_BOX),
                                      BuildRewardCongratulationBox);
}

}  // namespace economy
