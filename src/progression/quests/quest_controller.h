#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "economy/rewards/gift_type.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"
#include "platform/engine/timing/scheduler.h"
#include "progression/quests/quest_database.h"
#include "shell/core/event_dispatcher.h"

namespace progression {

// The daily quests: five active quests drawn from the quest table, counted
// down by the progress events 1001 to 1011 (an int count each), each living
// until a local midnight of the unbiased clock and then replaced. A finished
// quest waits for its claim, which grants its rewards and draws a
// replacement. Every change posts QUEST_UPDATE, which stores the list under
// "daily_quest".
//
// A component of the application root, dormant: nothing in the game calls
// Init or posts the progress events; the developer tools and tests do. The
// event bus belongs to the scene, so a started tracker listens again after
// every scene load.
class QuestController : public engine::Component {
 public:
  static constexpr int kActiveQuests = 5;
  // How often (real time) a quest's timer looks at the clock.
  static constexpr double kExpiryCheckSeconds = 1;

  class QuestDataRuntime;

  class QuestConditionRuntime {
   public:
    QuestConditionId questConditionId = QuestConditionId::Feeding;
    // What remains to do, and the target.
    int amount = 0;
    int startAmount = 0;

    // Takes the count off what remains, never below 0 (a negative count
    // changes nothing), then posts QUEST_UPDATE.
    void DoQuest(const shell::EventPayload& payload);
    shell::EventID GetEventID() const { return QuestConditionToEventId(questConditionId); }

   private:
    friend class QuestDataRuntime;
    engine::Subscription listener_;
  };

  class QuestRewardRuntime {
   public:
    economy::GiftType giftType = economy::GiftType::None;
    // From the reward table; not stored.
    std::string Icon;
    std::string RewardAnim;
    int amount = 0;

    void InitIconAndAnimFromDB();
    // Grants it, with no cloud push of its own.
    void Claim() const;
  };

  class QuestDataRuntime : public std::enable_shared_from_this<QuestDataRuntime> {
   public:
    QuestID questID = QuestID::Feeding;
    // From the quest table; not stored.
    std::string Icon;
    std::string textDescription;
    device::DateTime timeExpire;
    std::vector<QuestConditionRuntime> questConditions;
    std::vector<QuestRewardRuntime> questRewards;

    // Alive while the unbiased now is not past timeExpire. An expired quest
    // answers false, and with isOnlyCheck is first deleted and replaced.
    bool CheckExpire(bool isOnlyCheck);
    // Each condition starts listening, while the quest has not expired.
    void RegisterListener();
    void RemoveListeners();
    bool CheckFinishQuest() const;
    // Grants the rewards of a finished quest; an unfinished one does nothing.
    void ClaimQuest();
    void ClaimReward();
    // Deleted and replaced.
    void DeleteQuest();
    void InitAfterParse();
    void InitIconFromDB();

    // What remains of all conditions, and their whole target.
    int Remaining() const;
    int Target() const;
    bool timerRunning() const { return _dispose.active(); }

   private:
    friend class QuestController;
    void StartExpiryTimer();

    engine::Ref<QuestController> owner_;
    engine::TimerHandle _dispose;
  };

  using Quest = std::shared_ptr<QuestDataRuntime>;

  // ---- run time ----
  std::vector<Quest> allActiveQuests;

  // The root's tracker, or nullptr.
  static QuestController* Instance();

  // Resumes the stored quests (an expired one is replaced), then draws up to
  // five. A stored list that cannot be read is reported once and the quests
  // are drawn afresh.
  void Init();
  bool initialized() const { return initialized_; }

  // A row drawn at random; unless isDuplicate, only among rows whose quest
  // is not active, and nothing when every row's quest is.
  void TakeQuestRandom(bool isDuplicate);
  // Builds a quest from the row and starts it.
  void TakeQuest(const QuestData& row);
  void OnQuestUpdate();
  bool IsActive(const QuestDataRuntime& quest) const;
  // A quest no longer active is left alone.
  void DeleteQuest(const QuestDataRuntime& quest, bool isAddNewQuestAfterDelete);
  void DeleteAllQuest();
  void ReplaceAllQuest();

  // The stored form of the active list, and a stored text read back
  // (nothing for text that is not such a list).
  std::string ToJson() const;
  static std::optional<std::vector<Quest>> Parse(std::string_view text, std::string* error = nullptr);
  // The local midnight at which a quest drawn `now` from the row expires.
  static device::DateTime ExpiryOf(const QuestData& row, const device::DateTime& now);

 protected:
  void OnRemoved() override;

 private:
  Quest Build(const QuestData& row);
  void Start(const Quest& quest);
  void ListenToBus();

  const std::vector<QuestData>* _questDatabase = nullptr;
  bool initialized_ = false;
  engine::Subscription questUpdate_;
  engine::Subscription sceneLoaded_;
};

}  // namespace progression
