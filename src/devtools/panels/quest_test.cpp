/*
 * Builds a developer screen that drives the quest and achievement trackers by hand: start them,
 * add a quest from the table, post a progress event, claim what is finished, and log the state.
 * All but the Back button read the number fields into the panel first and then call one action, so
 * the actions work on plain members instead of on the widgets. AddReference supplies the
 * controller and the table those actions share; without a controller the quest actions stop early.
 * Outcomes appear in the status line, some also in the log.
 */
#include "devtools/panels/quest_test.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devtools/sheets/record_schema.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "progression/achievements/achievement_controller.h"
#include "progression/quests/quest_box.h"
#include "progression/quests/quest_controller.h"
#include "progression/quests/quest_database.h"
#include "platform/engine/core/engine.h"
#include "shell/core/event_dispatcher.h"

namespace devtools {
namespace {

using engine::Log;
using engine::Object;
using ui::Vec2;

const engine::Color kWhite = engine::Color::White();

// An empty handle and text that is no number both give nullopt, which lets ReadFields treat them
// alike.
std::optional<int> NumberIn(const engine::Ref<ui::InputField>& field) {
  return field ? ParseInvariantInt(field->text()) : std::nullopt;
}

void SetStatus(const engine::Ref<ui::Text>& text, std::string line) {
  if (ui::Text* t = text.get()) t->text = std::move(line);
}

ui::Text* Label(Object& parent, std::string name, std::string text, Vec2 size, Vec2 position, int fontSize = 36) {
  Object* o = ui::CreateUiObject(parent, std::move(name), {0.5f, 1}, size, position);
  ui::Text* label = ui::AddText(*o, std::move(text), fontSize, kWhite, ui::TextAnchor::kMiddleLeft, true);
  label->raycastTarget = false;
  return label;
}

ui::InputField* Field(Object& parent, std::string name, std::string placeholder, Vec2 position) {
  ui::InputField* field = ui::CreateInputField(parent, std::move(name), std::move(placeholder), {300, 84},
                                               {0.5f, 1}, position);
  // Restricts typing to whole numbers, though the field can still be empty, so NumberIn has to
  // cope with that.
  field->contentType = ui::InputField::ContentType::kIntegerNumber;
  return field;
}

// Three buttons in a row are placed 330 apart and are 300 wide, which leaves gaps of 30.
ui::Button* Button(Object& parent, std::string name, std::string label, const char* sprite, Vec2 position) {
  return ui::CreateButton(parent, std::move(name), sprite, std::move(label), {300, 90}, {0.5f, 1}, position);
}

void BuildQuestTestScene(engine::Engine& e) {
  e.CreateObject("Main Camera");
  Object* canvas = ui::CreateCanvas(e, "QuestTestUI", ui::RenderMode::kScreenSpaceCamera, "Default", 0);
  ui::AddImage(*ui::CreateStretched(*canvas, "Backdrop"), "panel_dark");
  Label(*canvas, "Title", "Quest test", {560, 90}, {-200, -70}, 54);
  ui::Button* back = Button(*canvas, "BackBtn", "Back", "button_grey", {340, -70});

  Label(*canvas, "TrackersCaption", "Trackers", {1000, 60}, {0, -170});
  ui::Button* start = Button(*canvas, "StartBtn", "Start both", "button_green", {-330, -250});
  ui::Button* popup = Button(*canvas, "PopupBtn", "Quest popup", "button_blue", {0, -250});
  ui::Button* claim = Button(*canvas, "ClaimBtn", "Claim done", "button_orange", {330, -250});

  Label(*canvas, "TakeCaption", "Add the quest of a table row", {1000, 60}, {0, -360});
  ui::InputField* row = Field(*canvas, "RowField", "row", {-330, -440});
  ui::Button* take = Button(*canvas, "TakeBtn", "Add", "button_green", {0, -440});

  Label(*canvas, "PostCaption", "Post progress (1001 to 1016) with a count", {1000, 60}, {0, -550});
  ui::InputField* event = Field(*canvas, "EventField", "event id", {-330, -630});
  ui::InputField* count = Field(*canvas, "CountField", "count", {0, -630});
  ui::Button* post = Button(*canvas, "PostBtn", "Post", "button_purple", {330, -630});

  ui::Button* time = Button(*canvas, "TimeBtn", "Log time", "button_grey", {-170, -760});
  ui::Button* log = Button(*canvas, "LogBtn", "Log quests", "button_grey", {170, -760});
  ui::Text* status = Label(*canvas, "Status", "", {1000, 60}, {0, -860}, 32);

  // The widgets are created before the panel because its handles are taken from them.
  auto* panel = canvas->AddComponentWith<QuestTest>([&](QuestTest& p) {
    p.rowField = row->RefAs<ui::InputField>();
    p.eventField = event->RefAs<ui::InputField>();
    p.countField = count->RefAs<ui::InputField>();
    p.status = status->RefAs<ui::Text>();
  });
  const engine::Ref<QuestTest> self = panel->RefAs<QuestTest>();
  const auto on = [&](ui::Button* button, auto action) {
    panel->Keep(button->onClick.AddPersistentListener([self, action] {
      if (QuestTest* p = self.get()) {
        // Reading on each click means the action sees the text now on screen, with no change
        // listeners on the fields.
        p->ReadFields();
        action(*p);
      }
    }));
  };
  on(start, [](QuestTest& p) { p.StartTrackers(); });
  on(popup, [](QuestTest& p) { p.OpenQuestBox(); });
  on(claim, [](QuestTest& p) { p.ClaimQuest(); });
  on(take, [](QuestTest& p) { p.TakeQuest(); });
  on(post, [](QuestTest& p) { p.InvokeQuest(); });
  on(time, [](QuestTest& p) { p.GetCurrentTime(); });
  on(log, [](QuestTest& p) { p.SerializeData(); });
  // Back needs neither the fields nor the panel, so it bypasses the helper above and finds the
  // engine at click time.
  panel->Keep(back->onClick.AddPersistentListener([] { engine::Engine::Current().scenes().LoadScene("DevTools"); }));
}

}  // namespace

void QuestTest::AddReference() {
  // With the flag off, the controller and table already assigned stay as they are.
  if (!isDefaultValue) return;
  // Without a live controller the handle keeps its earlier value, while the table below is still
  // set.
  if (progression::QuestController* quests = progression::QuestController::Instance()) {
    controller = quests->RefAs<progression::QuestController>();
  }
  questDB = &progression::QuestDatabase::Of(engine());
}

// A field without a valid number keeps the member's last value: type 7, clear the field, and the
// next click still uses row 7. The cast accepts any number as an event id; InvokeQuest does the
// range check.
void QuestTest::ReadFields() {
  if (const std::optional<int> value = NumberIn(rowField)) questID = *value;
  if (const std::optional<int> value = NumberIn(eventField)) id = static_cast<shell::EventID>(*value);
  if (const std::optional<int> value = NumberIn(countField)) eventTriggerNumber = *value;
}

void QuestTest::StartTrackers() {
  progression::QuestController* quests = controller.get();
  // Init is skipped for a tracker that is already initialized, so a second click does not set it
  // up twice. The status tells which trackers exist, not which were started by this click.
  if (quests && !quests->initialized()) quests->Init();
  progression::AchievementController* achievements = progression::AchievementController::Instance();
  if (achievements && !achievements->initialized()) achievements->Init();
  SetStatus(status, std::string(quests ? "Quests started" : "No quest tracker") +
                        (achievements ? ", achievements started" : ", no achievement tracker"));
}

bool QuestTest::TakeQuest() {
  progression::QuestController* quests = controller.get();
  // A missing table counts as zero rows, so the range check below refuses every row and the table
  // is not dereferenced.
  const size_t rows = questDB ? questDB->listQuest.size() : 0;
  // Rows count from 0: with 20 rows, 0 to 19 pass and 20 is refused. The sign is tested before the
  // cast to size_t, which would turn -1 into a huge number. A missing controller takes this same
  // exit.
  if (!quests || questID < 0 || static_cast<size_t>(questID) >= rows) {
    Log::Error(Log::Line("QuestTest: no quest row ", questID, " (the table has ", rows, ")"));
    SetStatus(status, "No row " + std::to_string(questID));
    return false;
  }
  quests->TakeQuest(questDB->listQuest[static_cast<size_t>(questID)]);
  SetStatus(status, std::to_string(quests->allActiveQuests.size()) + " quests active");
  return true;
}

bool QuestTest::InvokeQuest() {
  const int value = static_cast<int>(id);
  // Both ends belong to the range. The check keeps a mistyped number from being posted as some
  // other kind of event to whoever listens for it.
  if (value < static_cast<int>(kFirstProgressEvent) || value > static_cast<int>(kLastProgressEvent)) {
    Log::Error(Log::Line("QuestTest: ", value, " is no progress event"));
    SetStatus(status, std::to_string(value) + " is no progress event");
    return false;
  }
  // The count travels as the event's argument in a single post; the event is not repeated that
  // many times.
  shell::EventDispatcher::Instance().PostEvent(id, eventTriggerNumber);
  SetStatus(status, "Posted " + std::to_string(value) + " x " + std::to_string(eventTriggerNumber));
  return true;
}

void QuestTest::ClaimQuest() {
  progression::QuestController* quests = controller.get();
  if (!quests) return;
  int claimed = 0;
  // Loops over a copy of the list, so a claim that changes allActiveQuests cannot invalidate the
  // iteration. Given a vector, std::vector(...) copies it instead of wrapping it in another one,
  // and the temporary lives until the loop ends.
  for (const progression::QuestController::Quest& quest : std::vector(quests->allActiveQuests)) {
    // Unfinished quests are passed over, so the number shown counts claims made, not quests
    // active.
    if (!quest->CheckFinishQuest()) continue;
    quest->ClaimQuest();
    ++claimed;
  }
  SetStatus(status, std::to_string(claimed) + " claimed");
}

void QuestTest::GetCurrentTime() {
  const device::DateTime now = device::UnbiasedClock::Current().Now();
  // The pattern fills 19 characters for a four-digit year, plus the terminator; snprintf cuts off
  // anything beyond the buffer.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year(), now.month(), now.day(), now.hour(),
                now.minute(), now.second());
  Log::Info(Log::Line("QuestTest: now ", text));
  SetStatus(status, text);
}

void QuestTest::SerializeData() {
  progression::QuestController* quests = controller.get();
  if (!quests) return;
  // The full state goes to the log because it would not fit the one-line status, which gets the
  // count.
  Log::Info(Log::Line("QuestTest: ", quests->ToJson()));
  SetStatus(status, std::to_string(quests->allActiveQuests.size()) + " quests (see the log)");
}

void QuestTest::OpenQuestBox() {
  // Setup may give null, in which case the click does nothing.
  if (progression::QuestBox* box = progression::QuestBox::Setup()) box->Show();
}

// Passes the builder function itself; no widget is created at this point.
void RegisterQuestTest(engine::Engine& engine) { engine.scenes().Register(kQuestTestScene, BuildQuestTestScene); }

}  // namespace devtools
