#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/timing/tween.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/builders.h"
#include "puzzle/obstacles/extral_play_controller.h"
#include "puzzle/play/game_links.h"
#include "puzzle/play/game_play_controller.h"
#include "puzzle/screen/game_scene.h"
#include "puzzle/screen/game_scene_support.h"
#include "puzzle/play/level.h"
#include "puzzle/play/return_controller.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/popups/popup_builders.h"

// The obstacle removers of the gameplay screen: one button on a level with
// one obstacle kind; on a level with more, a combination button that spends
// every remover in stock at once, with a drop-down list of one button per kind.
namespace puzzle {

using namespace screen;
using ads_analytics::ActionWatchVideo;
using engine::Object;

namespace {

// A button that appears grows out of nothing.
constexpr float kGrowSeconds = 0.3f;
constexpr float kArrowTurnSeconds = 0.2f;
// Spacing of the kind icons on the combination button and of the list buttons.
constexpr float kCombinationIconStep = 104;
constexpr float kListStep = 200;
// Up to five kinds exist; the combination button has room for three, which
// is the most any level mixes.
constexpr int kListPositions = 5;
constexpr int kCombinationPositions = 3;

// The kind's picture: the sprite its remover icon object draws.
std::string IconSprite(const engine::ObjectRef& icon) {
  const Object* source = icon.get();
  const auto* picture = source ? source->GetComponentInChildren<render::SpriteRenderer>() : nullptr;
  return picture ? picture->sprite : std::string();
}

// An obstacle without a picture of its own keeps the button's designed icon.
void ShowIcon(const engine::Ref<ui::Image>& ref, const std::string& sprite, bool nativeSize) {
  ui::Image* image = ref.get();
  if (!image || sprite.empty()) return;
  image->SetSprite(sprite);
  if (nativeSize) image->SetNativeSize();
}

// A count that sits on a badge ("NumObj") shows and hides with it.
void SetCountShown(const engine::Ref<ui::Text>& ref, bool shown, int value) {
  ui::Text* text = ref.get();
  if (!text) return;
  text->SetText(std::to_string(value));
  Object* holder = &text->object();
  if (Object* badge = holder->parent(); badge && badge->name() == "NumObj") holder = badge;
  holder->SetActive(shown);
}

// Shown at scale 0 and grown to full size.
void Grow(Object& object) {
  object.engine().tweens().KillTarget(&object);
  object.SetActive(true);
  object.SetLocalScale(0.0f);
  engine::Tween::Scale(&object, 1.0f, kGrowSeconds);
}

// A button that appears while birds are still moving waits for the undo
// lock to let go, as the other boosters do.
bool UndoLockHeld() {
  GamePlayController* root = GamePlayController::Instance();
  const ReturnController* undo = root ? root->returnController.get() : nullptr;
  return undo && undo->IsLockReturn();
}

bool HasKind(const std::vector<HomeExtral>& list, ExtralPlayType kind) {
  return std::any_of(list.begin(), list.end(), [kind](const HomeExtral& e) { return e.type == kind; });
}

// An entry may already have left: a removal can finish its kind synchronously
// and the obstacle manager then drops it before the caller does.
void Leave(std::vector<HomeExtral>& list, ExtralPlayType kind) {
  auto found = std::find_if(list.begin(), list.end(), [kind](const HomeExtral& e) { return e.type == kind; });
  if (found != list.end()) list.erase(found);
}

}  // namespace

// While a handler of ours runs removals and refreshes the buttons itself
// afterwards, the manager's reports of finished kinds only update the list.
class GameScene::RefreshHold {
 public:
  explicit RefreshHold(GameScene& scene) : scene_(scene) { ++scene_.refreshHeld_; }
  ~RefreshHold() { --scene_.refreshHeld_; }
  RefreshHold(const RefreshHold&) = delete;
  RefreshHold& operator=(const RefreshHold&) = delete;

 private:
  GameScene& scene_;
};

void GameScene::InitExtralButtons() {
  numTypeExtralInGame = 0;
  if (GamePlayController* root = GamePlayController::Instance()) {
    if (const Level* level = root->level.get(); level && level->levelConfig) {
      std::vector<ExtralPlayType> kinds;
      for (const ExtralPlayData& record : level->levelConfig->extralsConfig) {
        // A record without a kind never reaches the board.
        if (record.type == ExtralPlayType::None) continue;
        if (std::find(kinds.begin(), kinds.end(), record.type) == kinds.end()) kinds.push_back(record.type);
      }
      numTypeExtralInGame = static_cast<int>(kinds.size());
    }
    if (ExtralPlayController* extrals = root->extralPlayController.get()) {
      auto self = RefAs<GameScene>();
      extrals->screen.initExtral = [self](ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal) {
        if (GameScene* scene = self.get()) scene->InitExtral(kind, std::move(icon), std::move(removal));
      };
      extrals->screen.handleCompleteExtral = [self](ExtralPlayType kind) {
        if (GameScene* scene = self.get()) scene->HandleCompleteExtral(kind);
      };
      extrals->screen.activeExtral = [self](bool on) {
        if (GameScene* scene = self.get()) scene->ActiveExtral(on);
      };
      extrals->screen.extralSuccess = [self] {
        if (GameScene* scene = self.get()) scene->isExtralSuccess = true;
      };
    }
  }
  listActiveExtrals.clear();
  listIngameExtrals.clear();
  toggleSubExtral = true;
  // The button of the level waits at scale 0 until its obstacles are set up.
  const bool one = numTypeExtralInGame == 1;
  const bool many = numTypeExtralInGame >= 2;
  if (ui::Button* b = extralBtn.get()) {
    b->object().SetActive(one);
    b->object().SetLocalScale(0.0f);
  }
  if (ui::Button* b = extralCombinationBtn.get()) {
    b->object().SetActive(many);
    b->object().SetLocalScale(0.0f);
    b->onClick.RemoveAllListeners();
    Keep(b->onClick.AddListener([this] { OnClickBuyExtralCombination(); }));
  }
  if (ui::Button* b = chooseExtralBtn.get()) {
    b->onClick.RemoveAllListeners();
    Keep(b->onClick.AddListener([this] { OnClickToggleChooseExtral(); }));
  }
  if (Object* arrow = chooseIcon.get()) arrow->SetLocalRotation(0);
  SetActive(subExtrals, false);
  SetActive(adIcon, false);
}

void GameScene::InitExtral(ExtralPlayType kind, engine::ObjectRef icon, std::function<void()> removal) {
  if (numTypeExtralInGame == 1) {
    if (!extralBtn) return;
    ShowSingleRemover(kind, IconSprite(icon), std::move(removal));
    UpdateNumRemoveExtral();
    return;
  }
  if (numTypeExtralInGame < 2 || HasKind(listIngameExtrals, kind)) return;
  HomeExtral entry{kind, RemoverStock(kind), IconSprite(icon), std::move(removal)};
  listActiveExtrals.push_back(entry);
  listIngameExtrals.push_back(std::move(entry));
  if (static_cast<int>(listActiveExtrals.size()) != numTypeExtralInGame) return;
  if (ui::Button* button = extralCombinationBtn.get()) Grow(button->object());
  ActiveExtral(!UndoLockHeld());
  SetupExtralIcons();
}

void GameScene::ShowSingleRemover(ExtralPlayType kind, const std::string& icon, std::function<void()> removal) {
  currentExtralType = kind;
  ShowIcon(iconExtralImg, icon, true);
  ui::Button* button = extralBtn.get();
  if (!button) return;
  Grow(button->object());
  ActiveExtral(!UndoLockHeld());
  button->onClick.RemoveAllListeners();
  Keep(button->onClick.AddListener([this, removal = std::move(removal)] { OnClickBuyExtral(removal); }));
}

void GameScene::HandleCompleteExtral(ExtralPlayType kind) {
  if (numTypeExtralInGame == 0) return;
  Leave(listActiveExtrals, kind);
  if (refreshHeld_ > 0) return;
  SetupExtralIcons();
  CheckExtrals();
}

void GameScene::ActiveExtral(bool active) {
  if (CurrentModeGame() != ModeGame::Campaign) return;
  const bool on = active && !isExtralSuccess;
  if (extralBtn && extralBtn->object().activeSelf()) SetInteractable(extralBtn, on);
  if (extralCombinationBtn && extralCombinationBtn->object().activeSelf()) SetInteractable(extralCombinationBtn, on);
}

void GameScene::UpdateNumRemoveExtral() {
  if (currentExtralType == ExtralPlayType::None) return;
  numOfExtral = RemoverStock(currentExtralType);
  SetActive(iconVideoRemoveExtral, numOfExtral <= 0);
  SetActive(numRemoveExtralObj, numOfExtral > 0);
  if (ui::Text* t = numExtralTxt.get()) t->SetText(std::to_string(numOfExtral));
}

void GameScene::SetupExtralIcons() {
  if (numTypeExtralInGame == 0) return;
  const size_t kinds = listIngameExtrals.size();
  for (size_t i = 0; i < kinds; ++i) {
    const HomeExtral& e = listIngameExtrals[i];
    const int stock = RemoverStock(e.type);
    if (i < extralCombinationIcons.size()) ShowIcon(extralCombinationIcons[i], e.icon, true);
    if (i < subExtralIcons.size()) ShowIcon(subExtralIcons[i], e.icon, false);
    if (i < subExtralBtns.size()) {
      if (ui::Button* b = subExtralBtns[i].get()) {
        b->object().SetActive(true);
        b->onClick.RemoveAllListeners();
        Keep(b->onClick.AddListener([this, e] { OnClickBuySubExtral(e); }));
        // A kind already removed keeps its place but cannot be bought again.
        b->interactable = !isExtralSuccess && HasKind(listActiveExtrals, e.type);
      }
    }
    if (i < subExtralAds.size()) SetActive(subExtralAds[i], stock < 1);
    if (i < extralCombinationTxts.size()) SetCountShown(extralCombinationTxts[i], stock >= 1, stock);
    if (i < subExtralTexts.size()) SetCountShown(subExtralTexts[i], stock >= 1, std::max(stock, 0));
  }
  // Positions without a kind in this level stay empty, and the kinds' icons
  // sit centred on the combination button.
  for (size_t i = kinds; i < subExtralBtns.size(); ++i) {
    if (ui::Button* b = subExtralBtns[i].get()) b->object().SetActive(false);
  }
  const size_t shown = std::min(kinds, extralCombinationIcons.size());
  for (size_t i = 0; i < extralCombinationIcons.size(); ++i) {
    ui::Image* icon = extralCombinationIcons[i].get();
    if (!icon) continue;
    icon->object().SetActive(i < shown);
    const float x = (static_cast<float>(i) - static_cast<float>(shown - 1) / 2) * kCombinationIconStep;
    icon->rectTransform().SetAnchoredPosition({x, 0});
  }
  // The combination's ad sign follows the kinds still to remove, whoever
  // refreshes (features granting removers call this alone).
  SetAdIcon();
}

void GameScene::SetAdIcon() {
  for (const HomeExtral& e : listActiveExtrals) {
    if (RemoverStock(e.type) > 0) continue;
    SetActive(adIcon, true);
    ShowIcon(extralAdIcon, e.icon, false);
    return;
  }
  SetActive(adIcon, false);
}

void GameScene::OnClickToggleChooseExtral() {
  SetActive(subExtrals, toggleSubExtral);
  toggleSubExtral = !toggleSubExtral;
  if (Object* arrow = chooseIcon.get()) {
    arrow->engine().tweens().KillTarget(arrow);
    engine::Tween::LocalRotate(arrow, toggleSubExtral ? 0.0f : 180.0f, kArrowTurnSeconds);
  }
}

void GameScene::CheckExtrals() {
  if (listActiveExtrals.size() == 1) {
    const HomeExtral entry = listActiveExtrals.front();
    ui::Button* single = extralBtn.get();
    // Told again for the same kind (every finished obstacle reports): the
    // single button already has it.
    const bool handedOver = single && single->object().activeSelf() && currentExtralType == entry.type;
    if (!handedOver) {
      SetActive(subExtrals, false);
      SetInteractable(chooseExtralBtn, false);
      if (ui::Button* combination = extralCombinationBtn.get()) combination->object().SetActive(false);
      ShowSingleRemover(entry.type, entry.icon, entry.actionExtralDone);
    }
  } else if (listActiveExtrals.empty()) {
    isExtralSuccess = true;
    SetInteractable(extralBtn, false);
    SetInteractable(extralCombinationBtn, false);
  }
  UpdateNumRemoveExtral();
}

void GameScene::OnClickBuyExtral(std::function<void()> removal) {
  shell::PlayClickSound();
  if (numOfExtral >= 1) {
    SetRemoverStock(currentExtralType, std::max(0, RemoverStock(currentExtralType) - 1));
    SetInteractable(extralBtn, false);
    isExtralSuccess = true;
    if (removal) removal();
    UpdateNumRemoveExtral();
    return;
  }
  ShowRewarded(
      [self = RefAs<GameScene>(), removal = std::move(removal)] {
        GameScene* scene = self.get();
        if (!scene) return;
        SetInteractable(scene->extralBtn, false);
        scene->isExtralSuccess = true;
        if (removal) removal();
      },
      extralBtn, ActionWatchVideo::BuyExtral, "Video_RemoveExtra");
}

void GameScene::BuyExtralWithVideo(const HomeExtral& entry) {
  ShowRewarded(
      [self = RefAs<GameScene>(), kind = entry.type, removal = entry.actionExtralDone] {
        GameScene* scene = self.get();
        if (!scene) return;
        {
          RefreshHold hold(*scene);
          if (removal) removal();
          Leave(scene->listActiveExtrals, kind);
        }
        scene->SetupExtralIcons();
        scene->CheckExtrals();
      },
      extralCombinationBtn, ActionWatchVideo::BuyExtral, "Video_RemoveExtra");
}

void GameScene::OnClickBuySubExtral(const HomeExtral& entry) {
  shell::PlayClickSound();
  // A kind already removed (or a level whose removers are done) has nothing
  // left to buy: a remover spent here would be lost.
  if (isExtralSuccess || !HasKind(listActiveExtrals, entry.type)) return;
  const int stock = RemoverStock(entry.type);
  if (stock > 0) {
    {
      RefreshHold hold(*this);
      SetRemoverStock(entry.type, stock - 1);
      if (entry.actionExtralDone) entry.actionExtralDone();
      Leave(listActiveExtrals, entry.type);
    }
  } else {
    BuyExtralWithVideo(entry);
  }
  SetupExtralIcons();
  CheckExtrals();
}

void GameScene::OnClickBuyExtralCombination() {
  shell::PlayClickSound();
  std::vector<HomeExtral> withoutStock;
  {
    RefreshHold hold(*this);
    // A copy: each removal can report its kind finished, which drops entries
    // from the live list while this walks it.
    const std::vector<HomeExtral> active = listActiveExtrals;
    std::vector<ExtralPlayType> spent;
    for (const HomeExtral& e : active) {
      // Finished meanwhile by an earlier removal: nothing to spend on.
      if (!HasKind(listActiveExtrals, e.type)) continue;
      const int stock = RemoverStock(e.type);
      if (stock <= 0) {
        withoutStock.push_back(e);
        continue;
      }
      if (e.actionExtralDone) e.actionExtralDone();
      SetRemoverStock(e.type, std::max(0, RemoverStock(e.type) - 1));
      spent.push_back(e.type);
    }
    for (ExtralPlayType kind : spent) Leave(listActiveExtrals, kind);
    // Entries without stock may have been finished by one of the removals.
    std::erase_if(withoutStock, [this](const HomeExtral& e) { return !HasKind(listActiveExtrals, e.type); });
  }
  // The combination button, the ad sign and the done state follow from the
  // list in the refreshes below; the toggle is this handler's own.
  if (listActiveExtrals.empty()) {
    SetInteractable(chooseExtralBtn, false);
  } else if (!withoutStock.empty()) {
    // One video buys the first kind without stock.
    BuyExtralWithVideo(withoutStock.front());
  }
  SetupExtralIcons();
  CheckExtrals();
}

void BuildExtralButtons(Object& canvas, GameScene& s) {
  // Above the bar on the right, clear of the board's columns.
  const BoosterButton remover = MakeBooster(canvas, "ExtralBtn", "icon_lock", {1, 0}, {-140, 440}, true);
  s.extralBtn = remover.button->RefAs<ui::Button>();
  if (auto* icon = remover.button->object().Find("Icon")) s.iconExtralImg = icon->GetComponent<ui::Image>()->RefAs<ui::Image>();
  s.iconVideoRemoveExtral = remover.video->ref();
  s.numRemoveExtralObj = remover.badge->ref();
  s.numExtralTxt = remover.count->RefAs<ui::Text>();

  // The combination button in the same place, wide enough for three kinds;
  // its toggle on the left and the list opening upwards are part of it, so
  // they appear, grow and hide with it.
  ui::Button* combination =
      ui::CreateButton(canvas, "ExtralCombinationBtn", "button_green", "", {340, 180}, {1, 0}, {-215, 440});
  Object& comb = combination->object();
  s.extralCombinationBtn = combination->RefAs<ui::Button>();
  for (int i = 0; i < kCombinationPositions; ++i) {
    Object* iconObj = ui::CreateUiObject(comb, "Icon" + std::to_string(i), {0.5f, 0.5f}, {96, 96});
    ui::Image* icon = ui::AddImage(*iconObj, "icon_lock", engine::Color::White(), ui::Image::Type::kSimple);
    icon->raycastTarget = false;
    icon->preserveAspect = true;
    s.extralCombinationIcons.push_back(icon->RefAs<ui::Image>());
    Object* countObj = ui::CreateUiObject(*iconObj, "Num", {1, 0}, {60, 50}, {-6, 4});
    ui::Text* count = ui::AddText(*countObj, "0", 40, engine::Color::White(), ui::TextAnchor::kMiddleCenter, true);
    count->raycastTarget = false;
    countObj->AddComponentWith<ui::Outline>([](ui::Outline& o) {
      o.effectColor = engine::Color(0.1f, 0.25f, 0.1f, 1);
      o.effectDistance = {3, 3};
    });
    s.extralCombinationTxts.push_back(count->RefAs<ui::Text>());
  }
  Object* ad = MakeVideoSign(comb, {1, 1}, {-48, -40});
  Object* adKind = ui::CreateUiObject(*ad, "Kind", {0, 0}, {40, 40}, {0, 0});
  ui::Image* adKindImg = ui::AddImage(*adKind, "icon_lock", engine::Color::White(), ui::Image::Type::kSimple);
  adKindImg->raycastTarget = false;
  adKindImg->preserveAspect = true;
  s.adIcon = ad->ref();
  s.extralAdIcon = adKindImg->RefAs<ui::Image>();

  ui::Button* toggle = ui::CreateButton(comb, "ChooseExtralBtn", "button_round_blue", "", {110, 110}, {0, 0.5f}, {-70, 0});
  s.chooseExtralBtn = toggle->RefAs<ui::Button>();
  // The arrow points where the list opens; it turns over while the list is open.
  Object* arrow = ui::CreateUiObject(toggle->object(), "Arrow", {0.5f, 0.5f}, {64, 64});
  Object* arrowPic = ui::CreateStretched(*arrow, "Icon");
  arrowPic->SetLocalRotation(90);
  ui::AddImage(*arrowPic, "icon_play", engine::Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  s.chooseIcon = arrow->ref();

  Object* list = ui::CreateUiObject(comb, "SubExtrals", {0.5f, 1}, {190, 10}, {0, 0});
  s.subExtrals = list->ref();
  for (int i = 0; i < kListPositions; ++i) {
    const BoosterButton item = MakeBooster(*list, "SubExtral" + std::to_string(i), "icon_lock", {0.5f, 0.5f},
                                           {0, 125 + kListStep * static_cast<float>(i)}, true);
    s.subExtralBtns.push_back(item.button->RefAs<ui::Button>());
    if (auto* icon = item.button->object().Find("Icon")) {
      auto* image = icon->GetComponent<ui::Image>();
      image->preserveAspect = true;
      s.subExtralIcons.push_back(image->RefAs<ui::Image>());
    }
    s.subExtralTexts.push_back(item.count->RefAs<ui::Text>());
    s.subExtralAds.push_back(item.video->ref());
  }
}

}  // namespace puzzle
