#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/core/math.h"
#include "platform/engine/timing/scheduler.h"
#include "progression/quests/quest_controller.h"
#include "shell/popups/base_box.h"

namespace engine {
class Engine;
}

namespace ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace ui

namespace progression {

// One reward of a quest row.
class QuestRewardItem : public engine::Component {
 public:
  engine::Ref<ui::Image> icon;
  engine::Ref<ui::Text> text;

  void Init(const QuestController::QuestRewardRuntime& reward);
  void Init(const std::string& amountText, const std::string& sprite);
};

// One active quest: what it asks, how far it is, its rewards, and a skip
// (after a rewarded video) or a claim once it is done.
class QuestItem : public engine::Component {
 public:
  static constexpr std::string_view kColorRemaining = "#FF002A";
  static constexpr std::string_view kColorFinished = "#A63502";
  // Names the video of a skip to the ad services.
  static constexpr std::string_view kSkipPlacement = "Video_SkipQuest";

  // ---- designer values ----
  std::vector<engine::Ref<QuestRewardItem>> allReward;
  engine::Ref<ui::Image> icon;
  engine::Ref<ui::Text> description;
  engine::Ref<ui::Text> progressText;
  engine::Ref<ui::Button> skipButton;
  engine::Ref<ui::Button> claimButton;

  void Init(const QuestController::Quest& quest);
  void SkipButtonHandle();
  void ClaimButtonHandle();
  QuestController::Quest quest() const { return _questData.lock(); }

 protected:
  void OnCreated() override;

 private:
  std::weak_ptr<QuestController::QuestDataRuntime> _questData;
};

// The daily quests' popup: one row per active quest, the time to the next
// local midnight, a reset of every quest after a rewarded video, and the
// achievements tab (which lists nothing here). Rebuilt whenever the quests
// change. Dormant: only the developer tools open it.
class QuestBox : public shell::BaseBox {
 public:
  static constexpr std::string_view kTemplate = "UI/Popups/Quest/QuestBox";
  static constexpr std::string_view kRowTemplate = "UI/Popups/Quest/QuestItem";
  static constexpr std::string_view kResetPlacement = "Video_SkipAllQuest";
  static constexpr float kDailyHeight = 1080;
  static constexpr float kAchievementHeight = 1180;
  static constexpr engine::Color kTabActive = engine::Color::Bytes(255, 193, 77);
  static constexpr engine::Color kTabInactive = engine::Color::Bytes(214, 136, 79);

  // ---- designer values ----
  std::string questItem{kRowTemplate};
  engine::ObjectRef questShowTransform;
  engine::Ref<ui::Button> closeButton;
  engine::Ref<ui::Text> timeLeftText;
  engine::Ref<ui::RectTransform> questShowParent;
  engine::ObjectRef timeLeftTransform;
  engine::Ref<ui::Button> resetNowButton;
  engine::Ref<ui::Button> dailyButton;
  engine::Ref<ui::Button> achievementButton;
  engine::ObjectRef dailyDeactivate;
  engine::ObjectRef achievementDeactivate;
  engine::Ref<ui::Text> dailyText;
  engine::Ref<ui::Text> achievementText;

  static QuestBox* instance();
  // The live popup, or one made from the template; the caller shows it.
  static QuestBox* Setup();

  bool IsOnDaily() const { return _isDaily; }
  void SetIsOnDaily(bool daily);

  void Init();
  void InitState() {}
  void Show() override;
  void Close() override;

  void TimeLeftUpdateHandle();
  void DailyButtonHandle();
  void AchievementButtonHandle();
  void ClearQuestList();
  void InitQuestList();
  void OnUpdateQuest();
  void ResetNowButtonHandle();
  void CloseButtonHandle();

  // The rows now listed (the ones not on their way out), in order.
  std::vector<QuestItem*> rows() const;
  // "Reset in: 05:03:09": the countdown from `now` to the next local midnight.
  static std::string ResetText(const device::DateTime& now);

 protected:
  void OnRemoved() override;

 private:
  bool _isDaily = true;
  engine::TimerHandle _timerIntervalObservable;
};

void RegisterQuestTemplates(engine::Engine& engine);

}  // namespace progression
