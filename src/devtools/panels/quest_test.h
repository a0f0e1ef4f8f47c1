#pragma once

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/core/event_id.h"

namespace engine {
class Engine;
}

namespace progression {
class QuestController;
class QuestDatabase;
}  // namespace progression

namespace ui {
class InputField;
class Text;
}  // namespace ui

namespace devtools {

// The quest test panel: starts the dormant quest and achievement trackers,
// adds a quest from the quest table, posts the progress events 1001 to 1016
// (the only place in the game that does), claims what is finished, logs
// the clock and the quests, and opens the quest popup. Its scene is
// registered in development builds only.
class QuestTest : public engine::Component {
 public:
  static constexpr shell::EventID kFirstProgressEvent = shell::EventID::FEEDING_BIRD;
  static constexpr shell::EventID kLastProgressEvent = shell::EventID::UPDATE_HAPPY_POINT;

  // ---- designer values ----
  // Take the game's own tracker and table (AddReference).
  bool isDefaultValue = true;
  shell::EventID id = shell::EventID::FEEDING_BIRD;
  int eventTriggerNumber = 1;
  // A row index of the quest table.
  int questID = 0;
  engine::Ref<progression::QuestController> controller;
  const progression::QuestDatabase* questDB = nullptr;
  // The panel's fields (row, event id, count) and its one-line summary.
  engine::Ref<ui::InputField> rowField, eventField, countField;
  engine::Ref<ui::Text> status;

  // The typed row, event and count become the values above; a field left
  // empty or not a number keeps its value.
  void ReadFields();

  void AddReference();
  // Init of the two trackers; a started one is left as it is.
  void StartTrackers();
  // False (and logged) for a row outside the table.
  bool TakeQuest();
  // False (and logged) for an id that is no progress event.
  bool InvokeQuest();
  // Every quest finished now is claimed; a replacement drawn meanwhile is
  // not looked at.
  void ClaimQuest();
  void GetCurrentTime();
  void SerializeData();
  void OpenQuestBox();

 protected:
  void OnCreated() override { AddReference(); }
};

// The scene "DevToolsQuests", with the panel and its controls.
inline constexpr const char* kQuestTestScene = "DevToolsQuests";
void RegisterQuestTest(engine::Engine& engine);

}  // namespace devtools
