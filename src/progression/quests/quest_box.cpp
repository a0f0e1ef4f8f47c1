/*
 * Shows the quest controller's list and passes the player's choices back to it. A claim or a
 * finished video changes the controller's list; that posts QUEST_UPDATE, and the popup answers by
 * throwing its rows away and building them anew. Rows therefore hold their quest weakly, and
 * callbacks look up their row or popup when they run, since either can vanish while a video plays.
 * Setup binds the buttons and starts the countdown once per popup, Show fills the list and Close
 * empties it.
 */
#include "progression/quests/quest_box.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/colors.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/progression_support.h"
#include "services/ads_analytics/admob_ads.h"
#include "shell/localization/localization.h"
#include "shell/popups/popup_builders.h"
#include "shell/profile/time_manager.h"
#include "shell/profile/use_profile.h"

namespace progression {
namespace {

void SetShown(const engine::ObjectRef& object, bool shown) {
  if (engine::Object* o = object.get()) o->SetActive(shown);
}
template <typename T>
void SetShown(const engine::Ref<T>& component, bool shown) {
  if (T* c = component.get()) c->object().SetActive(shown);
}

// Old listeners go first, so binding again does not make one click run the handler twice. The
// listener looks its owner up at the click and does nothing once the owner is gone.
template <typename Box>
void Bind(Box& owner, const engine::Ref<ui::Button>& button, void (Box::*handler)()) {
  ui::Button* b = button.get();
  if (!b) return;
  b->onClick.RemoveAllListeners();
  owner.Keep(b->onClick.AddListener([self = owner.template RefAs<Box>(), handler] {
    if (Box* live = self.get()) (live->*handler)();
  }));
}

std::string LevelText() { return std::to_string(shell::UseProfile::Current().CurrentLevelPlay()); }

}  // namespace

// ---- QuestRewardItem ----

void QuestRewardItem::Init(const QuestController::QuestRewardRuntime& reward) {
  Init(std::to_string(reward.amount), reward.Icon);
}

void QuestRewardItem::Init(const std::string& amountText, const std::string& sprite) {
  if (ui::Text* label = text.get()) label->text = amountText;
  if (ui::Image* picture = icon.get()) picture->sprite = sprite;
}

// ---- QuestItem ----

void QuestItem::OnCreated() {
  Bind(*this, skipButton, &QuestItem::SkipButtonHandle);
  Bind(*this, claimButton, &QuestItem::ClaimButtonHandle);
}

// A null quest clears the link and leaves the widgets as they were; a claim from such a row does
// nothing.
void QuestItem::Init(const QuestController::Quest& quest) {
  _questData = quest;
  if (!quest) return;
  if (ui::Image* picture = icon.get()) picture->sprite = quest->Icon;
  const int remaining = quest->Remaining();
  const int target = quest->Target();
  if (ui::Text* text = description.get()) {
    text->text = shell::FormatText(shell::Localize(quest->textDescription), {std::to_string(target)});
  }
  if (ui::Text* text = progressText.get()) {
    // The amounts count down while the text counts up: a target of 10 with 3 remaining reads
    // "7/10".
    text->text = std::to_string(target - remaining) + "/" + std::to_string(target);
    text->color = *ui::ParseColor(remaining > 0 ? kColorRemaining : kColorFinished);
  }
  SetShown(skipButton, remaining > 0);
  SetShown(claimButton, remaining <= 0);
  // All cells are hidden first, so a quest with fewer rewards leaves none of the former ones
  // showing. Rewards beyond the last cell are logged and not drawn, yet a claim still pays them,
  // as it reads the quest and not the cells.
  for (const engine::Ref<QuestRewardItem>& cell : allReward) SetShown(cell, false);
  for (size_t i = 0; i < quest->questRewards.size(); ++i) {
    QuestRewardItem* cell = i < allReward.size() ? allReward[i].get() : nullptr;
    if (!cell) {
      engine::Log::Error(engine::Log::Line("QuestItem: no cell for reward ", i + 1, " of quest ",
                                           QuestIDName(quest->questID)));
      break;
    }
    cell->object().SetActive(true);
    cell->Init(quest->questRewards[i]);
  }
}

void QuestItem::SkipButtonHandle() {
  shell::PlayClickSound();
  const engine::Ref<QuestItem> self = RefAs<QuestItem>();
  // Held weakly: if the quest is claimed or expires during the video, either the lock fails or
  // DeleteQuest finds it missing from the list, and no other quest is skipped in its place.
  const std::weak_ptr<QuestController::QuestDataRuntime> skipped = _questData;
  auto notLoaded = [self] {
    if (QuestItem* live = self.get()) {
      ui::Button* button = live->skipButton.get();
      ToastAt(button ? &button->object() : &live->object(), shell::LocalizationKey::NOADS_MOMENT);
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  // The quest goes whatever became of the row while the video played.
  ads->ShowVideoReward(
      [skipped] {
        QuestController* quests = QuestController::Instance();
        if (const QuestController::Quest quest = skipped.lock(); quest && quests) quests->DeleteQuest(*quest, true);
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::SkipQuest, LevelText(), std::string(kSkipPlacement));
}

void QuestItem::ClaimButtonHandle() {
  shell::PlayClickSound();
  // The strong reference must last through the call: claiming drops the quest from the list and
  // can mark this very row for destruction, so nothing of the row is used afterwards.
  if (const QuestController::Quest claimed = _questData.lock()) claimed->ClaimQuest();
}

// ---- QuestBox ----

QuestBox* QuestBox::instance() { return shell::BoxInstance<QuestBox>::Get(); }

QuestBox* QuestBox::Setup() {
  bool made = false;
  QuestBox* box = shell::BoxInstance<QuestBox>::LoadOnce(kTemplate, made);
  // A popup that already lives keeps its bindings, listener and timer; Init runs for a fresh one.
  if (box && made) box->Init();
  return box;
}

void QuestBox::SetIsOnDaily(bool daily) {
  _isDaily = daily;
  // The current tab's button is switched off, so tapping it again cannot rebuild the list.
  if (ui::Button* button = dailyButton.get()) button->interactable = !daily;
  if (ui::Button* button = achievementButton.get()) button->interactable = daily;
}

void QuestBox::Init() {
  SetIsOnDaily(true);
  Bind(*this, closeButton, &QuestBox::CloseButtonHandle);
  _timerIntervalObservable.Cancel();
  TimeLeftUpdateHandle();
  // Runs on real time, like the clock it is compared with. Each tick reads that clock afresh, so a
  // late tick still shows the right time and no error adds up.
  _timerIntervalObservable = engine().scheduler().Every(
      1,
      [self = RefAs<QuestBox>()] {
        if (QuestBox* live = self.get()) live->TimeLeftUpdateHandle();
      },
      engine::TimeKind::kReal, object().ref());
  Bind(*this, resetNowButton, &QuestBox::ResetNowButtonHandle);
  Bind(*this, dailyButton, &QuestBox::DailyButtonHandle);
  Bind(*this, achievementButton, &QuestBox::AchievementButtonHandle);
  Keep(shell::EventDispatcher::Instance().RegisterListener(shell::EventID::QUEST_UPDATE,
                                                           {this, &QuestBox::OnUpdateQuest}));
}

void QuestBox::Show() {
  InitQuestList();
  BaseBox::Show();
  // At once, not a second later: the text was hidden when last written.
  TimeLeftUpdateHandle();
}

void QuestBox::Close() {
  ClearQuestList();
  BaseBox::Close();
}

void QuestBox::CloseButtonHandle() {
  shell::PlayClickSound();
  Close();
}

void QuestBox::OnRemoved() {
  _timerIntervalObservable.Cancel();
  BaseBox::OnRemoved();
}

std::string QuestBox::ResetText(const device::DateTime& now) {
  const device::DateTime next = shell::TimeManager::ParseTimeStartDay(now.AddDays(1));
  // At 18:56:51 the gap to midnight is 18189 seconds: 18189 / 3600 = 5 hours, 303 % 60 = 3 minutes
  // and 18189 % 60 = 9 seconds, giving "05:03:09".
  const int64_t seconds = std::max<int64_t>(0, (next - now).count() / device::DateTime::kTicksPerSecond);
  char text[48];
  std::snprintf(text, sizeof text, "Reset in: %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600 % 24),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

void QuestBox::TimeLeftUpdateHandle() {
  ui::Text* text = timeLeftText.get();
  // A hidden text is left alone, so code that reveals it has to call this after the reveal, as
  // Show and DailyButtonHandle do.
  if (!text || !text->object().activeInHierarchy()) return;
  text->text = ResetText(device::UnbiasedClock::Current().Now());
}

void QuestBox::DailyButtonHandle() {
  // The flag must change before the list is rebuilt, because InitQuestList reads it to decide
  // whether to list anything.
  SetIsOnDaily(true);
  SetShown(dailyDeactivate, false);
  SetShown(achievementDeactivate, true);
  if (ui::Text* text = dailyText.get()) text->color = kTabActive;
  if (ui::Text* text = achievementText.get()) text->color = kTabInactive;
  SetShown(timeLeftTransform, true);
  if (ui::RectTransform* frame = questShowParent.get()) frame->SetSizeWithCurrentAnchors(1, kDailyHeight);
  ClearQuestList();
  InitQuestList();
  TimeLeftUpdateHandle();
}

void QuestBox::AchievementButtonHandle() {
  SetIsOnDaily(false);
  SetShown(dailyDeactivate, true);
  SetShown(achievementDeactivate, false);
  if (ui::Text* text = dailyText.get()) text->color = kTabInactive;
  if (ui::Text* text = achievementText.get()) text->color = kTabActive;
  SetShown(timeLeftTransform, false);
  if (ui::RectTransform* frame = questShowParent.get()) frame->SetSizeWithCurrentAnchors(1, kAchievementHeight);
  ClearQuestList();
  InitQuestList();
}

// The loop walks a copy of the children, so rows leaving the list cannot upset it. Rows waiting to
// be destroyed may still be children, which is why rows() skips them.
void QuestBox::ClearQuestList() {
  engine::Object* list = questShowTransform.get();
  if (!list) return;
  // Out of the layout at once; gone at the end of the frame.
  for (engine::Object* row : std::vector<engine::Object*>(list->children())) {
    row->SetActive(false);
    row->Destroy();
  }
}

// Adds rows without clearing, so the tab handlers and OnUpdateQuest clear first; otherwise the
// quests would be listed twice.
void QuestBox::InitQuestList() {
  if (!_isDaily) return;
  engine::Object* list = questShowTransform.get();
  QuestController* quests = QuestController::Instance();
  if (!list || !quests) return;
  for (const QuestController::Quest& quest : quests->allActiveQuests) {
    engine::Object* row = engine().resources().Instantiate(questItem, list);
    QuestItem* item = row ? row->GetComponent<QuestItem>() : nullptr;
    if (!item) {
      engine::Log::Error(engine::Log::Line("QuestBox: the row template \"", questItem, "\" has no quest row"));
      if (row) row->Destroy();
      // Stops at the first failure, since the other rows share the template and would fail alike.
      return;
    }
    item->Init(quest);
  }
}

void QuestBox::OnUpdateQuest() {
  ClearQuestList();
  InitQuestList();
}

void QuestBox::ResetNowButtonHandle() {
  shell::PlayClickSound();
  const engine::Ref<QuestBox> self = RefAs<QuestBox>();
  auto notLoaded = [self] {
    if (QuestBox* live = self.get()) {
      ui::Button* button = live->resetNowButton.get();
      ToastAt(button ? &button->object() : nullptr, shell::LocalizationKey::NOADS_MOMENT);
    }
  };
  ads_analytics::AdmobAds* ads = RootAds(engine());
  if (!ads) {
    notLoaded();
    return;
  }
  ads->ShowVideoReward(
      [] {
        // Goes through the controller and not the popup, so a watched video still counts when the
        // popup has closed meanwhile.
        if (QuestController* quests = QuestController::Instance()) quests->ReplaceAllQuest();
      },
      notLoaded, nullptr, ads_analytics::ActionWatchVideo::SkipAllQuest, LevelText(), std::string(kResetPlacement));
}

std::vector<QuestItem*> QuestBox::rows() const {
  std::vector<QuestItem*> out;
  engine::Object* list = questShowTransform.get();
  if (!list) return out;
  for (engine::Object* row : list->children()) {
    if (row->destroying()) continue;
    if (QuestItem* item = row->GetComponent<QuestItem>()) out.push_back(item);
  }
  return out;
}

}  // namespace progression
