/*
 * Turns typed text into the player's duel score: the profile takes it first, then it is posted,
 * and the lobby scene is loaded from the post's callback. The label is refreshed from the profile
 * on its own.
 */
#include "devtools/pvp/pvp_test.h"

#include <optional>
#include <string>

#include "devtools/sheets/record_schema.h"
#include "online/n_connection.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "puzzle/play/game_links.h"
#include "shell/core/bind_click.h"
#include "shell/profile/use_profile.h"
#include "shell/startup/scene_name.h"

namespace devtools {

void PVPTest::OnCreated() {
  shell::BindClick(setScoreButton, *this, [](PVPTest& panel) { panel.SetScore(); });
}

void PVPTest::SetScore() {
  const ui::InputField* field = setScoreField.get();
  const std::optional<int> typed = field ? ParseInvariantInt(field->text()) : std::nullopt;
  // A missing field, empty text or text such as "12a" stops here, before the profile or the board
  // is touched.
  if (!typed) return;
  shell::UseProfile::Current().SetScorePvP(*typed);
  online::NConnection::UpdatePvPScore(*typed, [] { puzzle::LoadScene(shell::SceneName::HOME_SCENE_PVP); });
}

void PVPTest::OnFrame() {
  if (ui::Text* text = nowScore.get()) text->text = std::to_string(shell::UseProfile::Current().ScorePvP());
}

}  // namespace devtools
