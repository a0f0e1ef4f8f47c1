/*
 * Fills the puzzle's level-end table with factories for this module's popups, so that the puzzle
 * can open them without knowing their types. The templates are registered first, then the
 * factories and the features entry are set. The lambdas run later, when the puzzle calls its slot.
 */
#include "progression/leaderboard/iq_leaderboard.h"
#include "progression/progression_setup.h"

#include "platform/engine/core/engine.h"
#include "progression/features/feature_box.h"
#include "progression/features/feature_templates.h"
#include "progression/level_end/dialogue_rate.h"
#include "progression/level_end/level_end_templates.h"
#include "progression/level_end/lose_box.h"
#include "progression/level_end/win_box.h"
#include "progression/quests/quest_box.h"
#include "progression/settings/settings_templates.h"
#include "puzzle/play/gameplay_parts.h"
#include "puzzle/screen/game_scene.h"

namespace progression {

void RegisterProgression(engine::Engine& engine) {
  RegisterLevelEndTemplates(engine);
  RegisterFeatureTemplates(engine);
  RegisterLeaderboardTemplates(engine);
  RegisterSettingsTemplates(engine);
  RegisterQuestTemplates(engine);

  // A reference into the puzzle's own table: assigning here replaces whatever stood in the slot,
  // and no popup is built until the slot is called.
  puzzle::LevelEndPopups& popups = puzzle::LevelEnd();
  popups.winBox = [] { return WinBox::Setup(false, {}); };
  popups.loseBox = [] { return LoseBox::Setup(false, {}); };
  popups.rateBox = [] { return DialogueRate::Setup(); };
  popups.rateFeatureBox = [] { return DialogueRateFeature::Setup(); };
  PlugIQScorePart();
  // The gameplay screen's features button, and the root's request to open
  // the hub at a campaign start, both go through this entry.
  puzzle::ScreenEntries().openFeatureBox = [] { FeatureBox::Setup(); };
}

}  // namespace progression
