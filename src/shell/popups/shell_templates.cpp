/*
 * Builds the object trees of the shell's popups, reward cells and effects in code and registers
 * each builder under its template path. A builder creates the objects, attaches the component that
 * drives them and fills that component's handles, so the component need not search for its parts
 * by name. Each one takes an optional parent and returns the top object it made. The reward popup
 * is built in two steps, parts first and box second, and its cells are separate templates that the
 * popup instantiates by path when shown.
 */
#include "shell/popups/shell_templates.h"

#include "shell/effects/effect_controller.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/timing/tween.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "shell/popups/confirm_box.h"
#include "shell/effects/money_effect.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"
#include "shell/popups/popup_reward_base.h"
#include "shell/popups/reward_element.h"
#include "shell/popups/waiting_box.h"

namespace shell {
namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// The two cell paths are used twice, for registration and in SetRewardPopupParts; the popup finds
// its cells only while both sides agree.
constexpr std::string_view kRewardCell = "UI/Cells/RewardElement";
constexpr std::string_view kSmallRewardCell = "UI/Cells/RewardIAPElement";
constexpr std::string_view kMoneyEffect = "UI/Effects/MoneyEffect";
// The waiting overlay covers every popup of the stack.
constexpr int kWaitingSortingOrder = 400;

// Gives null when there is no child named "Label" or it has no Text. BuildConfirmBox uses the
// result unchecked, so its row buttons must have such a child.
ui::Text* LabelOf(ui::Button* button) {
  Object* label = button->object().Find("Label");
  return label ? label->GetComponent<ui::Text>() : nullptr;
}

void Adopt(Object* top, Object* parent) {
  if (parent) top->SetParent(parent);
}

// The message starts blank and the yes and no buttons get no action here; they are only handed to
// the ConfirmBox. The close button alone is wired in this builder.
Object* BuildConfirmBox(engine::Engine& e, Object* parent) {
  Object* root = CreatePopupRoot(e, "ConfirmBox");
  ui::Button* background = AddDimmedBackground(*root);
  PanelParts parts = CreatePanel(*root, LocalizedText("s_notification_lower"), {900, 660});
  ui::Text* message = AddBodyText(*parts.body, "Message", "");
  ui::Button* no = AddRowButton(*parts.buttons, "NoButton", "button_red", LocalizedText("s_no"));
  ui::Button* yes = AddRowButton(*parts.buttons, "YesButton", "button_green", LocalizedText("s_yes"));
  ui::Button* close = AddCloseButton(*parts.panel);
  auto* confirm = root->AddComponentWith<ConfirmBox>([&](ConfirmBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.backgroundButton = background->RefAs<ui::Button>();
    box.titleText = parts.title->RefAs<ui::Text>();
    box.messegerText = message->RefAs<ui::Text>();
    box.yesBtn = yes->RefAs<ui::Button>();
    box.textYes = LabelOf(yes)->RefAs<ui::Text>();
    box.noBtn = no->RefAs<ui::Button>();
    box.textNo = LabelOf(no)->RefAs<ui::Text>();
    box.closeBtn = close->RefAs<ui::Button>();
  });
  // The listener holds a Ref instead of a pointer and looks the box up at each press, so a press
  // after the box is gone does nothing.
  confirm->Keep(close->onClick.AddPersistentListener([ref = confirm->RefAs<ConfirmBox>()] {
    if (ConfirmBox* box = ref.get()) box->Close();
  }));
  Adopt(root, parent);
  return root;
}

// Holds two alternative views, a large tint with a spinner and a small strip near the bottom. The
// large one starts active and the strip inactive, and the WaitingBox receives handles to both.
Object* BuildWaitingBox(engine::Engine& e, Object* parent) {
  Object* root = CreatePopupRoot(e, "WaitingBox");
  root->GetComponent<ui::Canvas>()->sortingOrder = kWaitingSortingOrder;

  Object* full = ui::CreateStretched(*root, "Main");
  // On a stretched rect the size delta is added to the parent's size, so the tint reaches 400
  // units past each edge of the canvas.
  ui::RectOf(*full).SetSizeDelta({800, 800});
  ui::AddImage(*full, "white", Color{0.04f, 0.05f, 0.10f, 0.55f}, ui::Image::Type::kSimple);
  CreateSpinner(*full, "Spinner", 180, {0.5f, 0.5f}, {0, 70});

  Object* small = ui::CreateUiObject(*root, "Minimise", {0.5f, 0}, {680, 130}, {0, 250});
  ui::AddImage(*small, "panel_dark", Color::White(), ui::Image::Type::kSliced);
  CreateSpinner(*small, "Spinner", 84, {0, 0.5f}, {70, 0});
  small->SetActive(false);

  // The text and the cancel button hang from the root, not from either view, so switching a view
  // off does not hide them.
  Object* textObject = ui::CreateUiObject(*root, "Text", {0.5f, 0.5f}, {900, 120}, {0, -110});
  ui::Text* text = ui::AddText(*textObject, "", 48, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  textObject->AddComponentWith<ui::Outline>([](ui::Outline& o) {
    o.effectColor = Color{0, 0, 0, 0.5f};
    o.effectDistance = {3, 3};
  });

  ui::Button* cancel = ui::CreateButton(*root, "CancelButton", "icon_close", "", {120, 120}, {0.5f, 0.5f}, {0, -280});
  cancel->object().SetActive(false);

  root->AddComponentWith<WaitingBox>([&](WaitingBox& box) {
    box.msgText = text->RefAs<ui::Text>();
    box.cancelButton = cancel->RefAs<ui::Button>();
    box.main = full->ref();
    box.minimise = small->ref();
  });
  Adopt(root, parent);
  return root;
}

// The parts and their assignment are separate functions, so a subclass of PopupRewardBase can be
// given the same look by calling the same pair with its own box.
Object* BuildPopupRewardBase(engine::Engine& e, Object* parent) {
  RewardPopupParts parts = CreateRewardPopup(e, "PopupRewardBase");
  parts.root->AddComponentWith<PopupRewardBase>([&](PopupRewardBase& box) { SetRewardPopupParts(box, parts); });
  Adopt(parts.root, parent);
  return parts.root;
}

// Builds either size of cell; the Cell type decides which component drives it. Under a parent the
// cell itself is returned, and it must be, because GetRewardElement looks for the component on the
// returned object. Without a parent the result is the holder canvas, so that the caller owns the
// whole tree.
template <typename Cell>
Object* BuildRewardCell(engine::Engine& e, Object* parent, Vec2 size) {
  // A cell lives under the popup's grid; on its own it gets a holder.
  Object* holder = parent ? parent : ui::CreateCanvas(e, "RewardCellHolder");
  RewardCellParts parts = CreateRewardCell(*holder, "RewardElement", size);
  parts.cell->AddComponentWith<Cell>([&](Cell& cell) {
    cell.animParent = parts.animParent->ref();
    cell.iconImg = parts.icon->template RefAs<ui::Image>();
    cell.valueTxt = parts.value->template RefAs<ui::Text>();
    cell.rotateObj = parts.rotateObj->ref();
    cell.aura = parts.aura->ref();
  });
  return parent ? parts.cell : holder;
}

// Follows the same rule as the reward cells: the view is returned under a parent, the holder
// canvas without one. The tree carries both a centred message and an icon with a value beside it,
// and the MoneyEffect gets handles to both sets.
Object* BuildMoneyEffect(engine::Engine& e, Object* parent) {
  Object* holder = parent ? parent : ui::CreateCanvas(e, "MoneyEffectHolder");
  Object* view = ui::CreateUiObject(*holder, "MoneyEffect", {0.5f, 0.5f}, {900, 140});
  auto* group = view->AddComponent<ui::CanvasGroup>();
  Object* child = ui::CreateStretched(*view, "Child");

  // Created before the message and the icon, so that it is drawn behind them. It starts hidden.
  Object* plateObject = ui::CreateUiObject(*child, "Plate", {0.5f, 0.5f}, {400, 100});
  ui::Image* plate = ui::AddImage(*plateObject, "toast_plate", Color::White(), ui::Image::Type::kSliced);
  plate->raycastTarget = false;
  plateObject->SetActive(false);

  Object* message = ui::CreateStretched(*child, "Text", 20);
  ui::Text* text = ui::AddText(*message, "", 52, Color::White(), ui::TextAnchor::kMiddleCenter, true);
  message->AddComponentWith<ui::Outline>([](ui::Outline& o) {
    o.effectColor = Color::Bytes(60, 38, 20, 220);
    o.effectDistance = {4, 4};
  });

  // The icon is 96 wide around x = -70 and so ends at -22; the value is 220 wide around 100 and
  // starts at -10, which leaves a gap of 12 between them.
  Object* icon = ui::CreateUiObject(*child, "Icon", {0.5f, 0.5f}, {96, 96}, {-70, 0});
  ui::Image* iconImage = ui::AddImage(*icon, "", Color::White(), ui::Image::Type::kSimple);
  iconImage->preserveAspect = true;
  iconImage->raycastTarget = false;

  Object* value = ui::CreateUiObject(*child, "Value", {0.5f, 0.5f}, {220, 100}, {100, 0});
  ui::Text* valueText = ui::AddText(*value, "", 56, Color::White(), ui::TextAnchor::kMiddleLeft, true);
  // A long amount runs on past the 220 units of its box instead of wrapping to a second line.
  valueText->horizontalOverflow = ui::Text::Overflow::kOverflow;
  value->AddComponentWith<ui::Outline>([](ui::Outline& o) {
    o.effectColor = Color::Bytes(60, 38, 20, 220);
    o.effectDistance = {4, 4};
  });

  view->AddComponentWith<MoneyEffect>([&](MoneyEffect& effect) {
    effect.canvasGroup = group->RefAs<ui::CanvasGroup>();
    effect.iconItem = iconImage->RefAs<ui::Image>();
    effect.addValueTxt = valueText->RefAs<ui::Text>();
    effect.textContent = text->RefAs<ui::Text>();
    effect.plate = plate->RefAs<ui::Image>();
    effect.childObj = child->ref();
  });
  return parent ? view : holder;
}

// A heart of the happy-score flight: a world object whose canvas holds the
// picture at two world units across, so the flight's 0.25 makes it half a
// unit.
Object* BuildHeart(engine::Engine& e, Object* parent) {
  Object* heart = e.CreateObject("Heart", parent);
  Object* canvas = ui::CreateCanvas(e, "HeartCanvas", ui::RenderMode::kWorldSpace, "FX", 10);
  canvas->SetParent(heart);
  canvas->SetLocalPosition({});
  // The shrinking is done on the canvas, 200 x 0.01 = 2 world units, which leaves the heart's own
  // scale free: at 0.25 it shows 0.5 units across. This follows SetParent because the position and
  // scale are relative to the heart.
  canvas->SetLocalScale(0.01f);
  ui::RectOf(*canvas).SetSizeDelta({200, 190});
  canvas->GetComponent<ui::Canvas>()->overrideSorting = true;
  Object* picture = ui::CreateStretched(*canvas, "Picture");
  ui::AddImage(*picture, "icon_heart", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  return heart;
}

}  // namespace

// Makes the objects of a reward popup but attaches no box; the caller adds one to the root and
// passes it to SetRewardPopupParts. The sparkles and the cells each get their own canvas, because
// Show gives them sorting orders of their own above the popup's.
RewardPopupParts CreateRewardPopup(engine::Engine& e, std::string name) {
  RewardPopupParts parts;
  parts.root = CreatePopupRoot(e, std::move(name));
  parts.background = AddDimmedBackground(*parts.root);
  parts.panel = CreatePanel(*parts.root, "", {920, 820});
  // Parented to the title strip, found as the parent of the title text, so the icon moves with the
  // strip.
  Object* gift = ui::CreateUiObject(*parts.panel.title->object().parent(), "TitleIcon", {0.5f, 0.5f}, {110, 110}, {0, 8});
  ui::AddImage(*gift, "icon_gift", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;

  // Sparkles between the panel and the cells.
  Object* sparkles = ui::CreateStretched(*parts.panel.panel, "Sparkles");
  parts.sparkles = sparkles->AddComponentWith<ui::Canvas>([](ui::Canvas& c) {
    c.overrideSorting = true;
    c.sortingLayerName = "Popup";
  });
  struct Spot {
    Vec2 anchor;
    float size;
    float alpha;
  };
  // Anchors are fractions of the panel, so the stars keep their relative places if its size
  // changes. On the 920x820 panel the first one sits about 74 units from the left and 640 from the
  // bottom.
  constexpr Spot kSpots[] = {{{0.08f, 0.78f}, 54, 0.9f}, {{0.93f, 0.7f}, 44, 0.8f}, {{0.12f, 0.3f}, 36, 0.7f},
                             {{0.9f, 0.34f}, 58, 0.9f},  {{0.5f, 0.86f}, 30, 0.6f}, {{0.72f, 0.8f}, 26, 0.6f}};
  int n = 0;
  for (const Spot& spot : kSpots) {
    Object* star = ui::CreateUiObject(*sparkles, "Star " + std::to_string(++n), spot.anchor, {spot.size, spot.size});
    ui::AddImage(*star, "icon_star", Color{1, 1, 1, spot.alpha}, ui::Image::Type::kSimple)->raycastTarget = false;
  }

  Object* cellsArea = ui::CreateStretched(*parts.panel.panel, "RewardContent");
  // Keeps the cells clear of the button row below and the title strip above. The 920x820 panel
  // leaves an area of 840x490, wide enough for three 240 cells with gaps of 28, which need 776.
  ui::RectOf(*cellsArea).SetOffsetMin({40, 220});
  ui::RectOf(*cellsArea).SetOffsetMax({-40, -110});
  parts.cells = cellsArea->AddComponentWith<ui::Canvas>([](ui::Canvas& c) {
    c.overrideSorting = true;
    c.sortingLayerName = "Popup";
  });
  parts.content = ui::CreateStretched(*cellsArea, "Content");
  // These are the values PopupRewardBase::OnAwake records and returns to after a long list, so a
  // change here also changes the layout of each short list.
  parts.content->AddComponentWith<ui::GridLayoutGroup>([](ui::GridLayoutGroup& grid) {
    grid.cellSize = {240, 280};
    grid.spacing = {28, 28};
    grid.childAlignment = ui::TextAnchor::kMiddleCenter;
  });

  parts.claim = AddRowButton(*parts.panel.buttons, "ClaimButton", "button_green", LocalizedText("s_claimnow"),
                             {400, 140});
  return parts;
}

// Connects a box to the parts made by CreateRewardPopup. The parts hold plain pointers, so this
// stores handles, which the popup checks before use. The cells are given as template paths, not
// objects, since the popup makes them on demand.
void SetRewardPopupParts(PopupRewardBase& box, const RewardPopupParts& parts) {
  box.isPopup = true;
  box.mainPanel = parts.panel.panel->ref();
  box.titleText = parts.panel.title->RefAs<ui::Text>();
  box.rewardTemplate = std::string(kRewardCell);
  box.smallRewardTemplate = std::string(kSmallRewardCell);
  box.contentPool = parts.content->ref();
  box.claimBtn = parts.claim->RefAs<ui::Button>();
  box.parslayer = {parts.sparkles->RefAs<ui::Canvas>()};
  box.canvasRewardContent = parts.cells->RefAs<ui::Canvas>();
  box.rewardClip = "collectReward";
}

// Only stores the builders; no object is made until a path is instantiated. It therefore has to
// run before the first box or cell is requested.
void RegisterShellTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(PathTemplates::CONFIRM_POPUP), BuildConfirmBox);
  resources.RegisterTemplate(std::string(PathTemplates::WAITING_BOX), BuildWaitingBox);
  resources.RegisterTemplate(std::string(PathTemplates::POPUP_REWARD_BASE), BuildPopupRewardBase);
  // The lambda fixes the cell type and size, because a registered builder receives only the engine
  // and the parent.
  resources.RegisterTemplate(std::string(kRewardCell), [](engine::Engine& e, Object* parent) {
    return BuildRewardCell<RewardElement>(e, parent, {240, 280});
  });
  resources.RegisterTemplate(std::string(kSmallRewardCell), [](engine::Engine& e, Object* parent) {
    return BuildRewardCell<RewardIAPElement>(e, parent, {200, 230});
  });
  resources.RegisterTemplate(std::string(kMoneyEffect), BuildMoneyEffect);
  resources.RegisterTemplate(std::string(EffectController::kHeartTemplate), BuildHeart);
}

}  // namespace shell
