/*
 * Builds the IQ ranking popup in code and runs its two tabs. RegisterOnline ties the builder to
 * the popup's path, and Setup loads the box from that path, wiring it once and resetting it on
 * every opening. The reset leads into ShowWorld, which reloads the list when the device is online.
 * Both tab handlers share typeRankIQ to ignore a tap on the tab already shown, and Close hands
 * over to whatever LeaderBoardLinks holds.
 */
#include "online/leader_board_iq_box.h"

#include "online/leaderboard/laybel_leader_board.h"

#include <string>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/effects/money_effect_controller.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace online {

namespace {

using engine::Object;

// The key is captured by reference and moved inside the callback, so the callback has to run
// before this function returns.
void Localized(ui::Text& text, std::string key) {
  text.object().AddComponentWith<shell::UILocalize>([&](shell::UILocalize& l) { l.key = std::move(key); });
}

// The key is read for the first label text before it is moved into Localized; swapping the two
// would look up a moved-from string. Tabs start with the "off" sprite until ShowWorld or ShowLocal
// lights one.
ui::Button* AddTab(Object& parent, std::string name, std::string key, float x) {
  ui::Button* tab = ui::CreateButton(parent, std::move(name), "tab_off", shell::LocalizedText(key), {240, 110});
  ui::RectOf(tab->object()).SetAnchoredPosition({x, 0});
  if (ui::Text* label = tab->object().GetComponentInChildren<ui::Text>()) Localized(*label, std::move(key));
  return tab;
}

Object* BuildLeaderBoardIQBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LeaderBoardIQBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_iq_ranking"), {900, 1500});
  Localized(*parts.title, "s_iq_ranking");
  Object* tabs = ui::CreateUiObject(*parts.panel, "Tabs", {0.5f, 1}, {520, 110}, {0, -170});
  // The tabs sit 260 apart and are 240 wide, which leaves a gap of 20 between them.
  ui::Button* world = AddTab(*tabs, "WorldTab", "s_world", -130);
  ui::Button* local = AddTab(*tabs, "LocalTab", "s_local", 130);
  ui::Text* comingSoon = shell::AddBodyText(*parts.body, "ComingSoon", shell::LocalizedText("s_comingsoon"));
  Localized(*comingSoon, "s_comingsoon");
  comingSoon->object().SetActive(false);
  Object* content = ui::CreateUiObject(*parts.panel, "ScrollContent", {0.5f, 0.5f}, {840, 1180}, {0, -110});
  Object* list = nullptr;
  // The list template is looked up when the popup is built, so it must be registered by then.
  // Otherwise the popup is made without a list, leaderBoard stays empty, and Init and ShowWorld
  // skip it.
  if (e.resources().HasTemplate(IQLeaderboardBase::kTemplate)) list = e.resources().Instantiate(IQLeaderboardBase::kTemplate, content);
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  root->AddComponentWith<LeaderBoardIQBox>([&](LeaderBoardIQBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.closeBtn = close->RefAs<ui::Button>();
    box.worldBtn = world->RefAs<ui::Button>();
    box.localBtn = local->RefAs<ui::Button>();
    box.worldTabIcon = world->object().GetComponent<ui::Image>()->RefAs<ui::Image>();
    box.localTabIcon = local->object().GetComponent<ui::Image>()->RefAs<ui::Image>();
    // Replaces the button sprites that the header sets as defaults, to match the "tab_off" image
    // AddTab uses.
    box.activateTabIcon = "tab_on";
    box.deactivateTabIcon = "tab_off";
    box.comingSoonText = comingSoon->RefAs<ui::Text>();
    box.scrollContent = content->ref();
    if (IQLeaderboardBase* board = list ? list->GetComponent<IQLeaderboardBase>() : nullptr) {
      box.leaderBoard = board->RefAs<IQLeaderboardBase>();
    }
  });
  if (parent) root->SetParent(parent);
  return root;
}

}  // namespace

LeaderBoardLinks& LeaderBoardLinks::Of(engine::Engine& engine) { return engine.Extension<LeaderBoardLinks>(); }

LeaderBoardIQBox* LeaderBoardIQBox::instance() { return shell::BoxInstance<LeaderBoardIQBox>::Get(); }

// Init has to come before InitState, because InitState already drives the list that Init prepares.
// A reused box skips Init. Returns null when the box cannot be loaded, so callers must check.
LeaderBoardIQBox* LeaderBoardIQBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  LeaderBoardIQBox* box = shell::BoxInstance<LeaderBoardIQBox>::LoadOnce(shell::PathTemplates::LEADER_BOARD_IQ_BOX, made);
  if (!box) return nullptr;
  if (made) box->Init();
  box->InitState();
  return box;
}

// Old listeners are cleared before binding, so one tap runs a handler once. The listener holds a
// handle instead of a raw pointer and does nothing if the box is gone by the time it fires.
void LeaderBoardIQBox::Init() {
  auto bind = [this](engine::Ref<ui::Button>& button, void (LeaderBoardIQBox::*handler)()) {
    ui::Button* b = button.get();
    if (!b) return;
    b->onClick.RemoveAllListeners();
    Keep(b->onClick.AddListener([self = RefAs<LeaderBoardIQBox>(), handler] {
      if (LeaderBoardIQBox* box = self.get()) (box->*handler)();
    }));
  };
  bind(closeBtn, &LeaderBoardIQBox::Close);
  bind(worldBtn, &LeaderBoardIQBox::ShowWorld);
  bind(localBtn, &LeaderBoardIQBox::ShowLocal);
  if (IQLeaderboardBase* list = leaderBoard.get()) list->Init();
}

void LeaderBoardIQBox::InitState() {
  // Needed because the box is reused: if it was closed on the World tab, ShowWorld would see
  // World, return early and never reload the list.
  typeRankIQ = TypeRankIQ::None;
  if (ui::Text* text = comingSoonText.get()) text->object().SetActive(false);
  ShowWorld();
}

// The click sound comes before the repeat check, so a tap on the current tab still clicks, and so
// does every opening through InitState. The tab counts as selected even when offline, so the list
// is next asked for after a switch to Local and back, or a new opening.
void LeaderBoardIQBox::ShowWorld() {
  shell::PlayClickSound();
  if (typeRankIQ == TypeRankIQ::World) return;
  typeRankIQ = TypeRankIQ::World;
  if (ui::Text* text = comingSoonText.get()) text->object().SetActive(false);
  if (ui::Image* icon = worldTabIcon.get()) icon->sprite = activateTabIcon;
  if (ui::Image* icon = localTabIcon.get()) icon->sprite = deactivateTabIcon;
  Object* content = scrollContent.get();
  if (device::Device::Of(engine()).isOnline()) {
    if (IQLeaderboardBase* list = leaderBoard.get()) list->InitState();
    if (content) content->SetActive(true);
    return;
  }
  // The position is read for the floating message before the content is hidden; without content
  // the message starts at the origin.
  const engine::Vec3 where = content ? content->position() : engine::Vec3{0, 0, 0};
  shell::MoneyEffectController::Instance().SpawnEffectText_FlyUp(where, shell::Localize("s_please_connect_internet"));
  if (content) content->SetActive(false);
}

// Needs no connection and only hides the list. Going back to World while online resets it and
// shows it again.
void LeaderBoardIQBox::ShowLocal() {
  shell::PlayClickSound();
  if (typeRankIQ == TypeRankIQ::Local) return;
  typeRankIQ = TypeRankIQ::Local;
  if (ui::Text* text = comingSoonText.get()) text->object().SetActive(true);
  if (Object* content = scrollContent.get()) content->SetActive(false);
  if (ui::Image* icon = localTabIcon.get()) icon->sprite = activateTabIcon;
  if (ui::Image* icon = worldTabIcon.get()) icon->sprite = deactivateTabIcon;
}

void LeaderBoardIQBox::Close() {
  CloseInBase();
  shell::PlayClickSound();
  // The box is still used here after CloseInBase, so that call must not destroy it at once. With
  // no link set, the popup simply closes.
  if (const auto& open = LeaderBoardLinks::Of(engine()).openFeatureBox) open();
}

// Must run before the first Setup, which loads the box by this same path.
void RegisterOnline(engine::Engine& engine) {
  engine.resources().RegisterTemplate(std::string(shell::PathTemplates::LEADER_BOARD_IQ_BOX), BuildLeaderBoardIQBox);
  RegisterLeaderBoardTemplates(engine);
}

}  // namespace online
