/*
 * Keeps tutorial progress as integers in the preference store. The getters of both controllers
 * read with a default of false or 0, so an untouched store means nothing is done, and the setters
 * end in WriteRaw, which saves on every call. The controllers hold nothing but a pointer to the
 * store, so the store must outlive them.
 */
#include "puzzle/tutorial/tutorial_flags.h"

#include <array>

#include "platform/engine/core/engine.h"
#include "shell/profile/versioned_prefs.h"

namespace puzzle {
namespace {

using shell::VersionedPrefs;
using shell::WriteMode;

bool ReadFlag(engine::Prefs& store, std::string_view key) { return VersionedPrefs(store).GetBool(key, false); }

void WriteRaw(engine::Prefs& store, std::string_view key, int value) {
  VersionedPrefs prefs(store);
  prefs.Write(WriteMode::kRaw, key, value);
  prefs.Save();
}

// The order is the order of the steps: ExactlyFirst compares by index, so moving an entry changes
// the answer of the Step tests.
constexpr std::array<std::string_view, 6> kHomeDecorSteps = {
    TutorialHomeDecorController::KEY_TUT_OPEN_HOME_DECOR, TutorialHomeDecorController::KEY_TUT_FEED_BIRD,
    TutorialHomeDecorController::KEY_TUT_UPDATE_BIRD,     TutorialHomeDecorController::KEY_TUT_UNLOCK_TABLE,
    TutorialHomeDecorController::KEY_TUT_UNLOCK_SOFA,     TutorialHomeDecorController::KEY_TUT_RANK_HAPPY_SCORE,
};

}  // namespace

TutorialPvPController TutorialPvPController::Current() {
  return TutorialPvPController(engine::Engine::Current().prefs());
}

bool TutorialPvPController::CompleteTutPvP() const { return ReadFlag(*store_, KEY_TUT_PVP); }

void TutorialPvPController::SetCompleteTutPvP(bool value) { WriteRaw(*store_, KEY_TUT_PVP, value ? 1 : 0); }

void TutorialPvPController::CompleteTutPVP() { SetCompleteTutPvP(true); }

int TutorialPvPController::CountShowTutPvP() const {
  return VersionedPrefs(*store_).GetInt(KEY_COUNT_SHOW_TUT_PVP, 0);
}

void TutorialPvPController::SetCountShowTutPvP(int value) { WriteRaw(*store_, KEY_COUNT_SHOW_TUT_PVP, value); }

TutorialHomeDecorController TutorialHomeDecorController::Current() {
  return TutorialHomeDecorController(engine::Engine::Current().prefs());
}

bool TutorialHomeDecorController::Flag(std::string_view key) const { return ReadFlag(*store_, key); }

void TutorialHomeDecorController::SetFlag(std::string_view key, bool value) { WriteRaw(*store_, key, value ? 1 : 0); }

// Flags at indexes below `steps` must be set and the rest clear. For steps = 2 the flags must read
// 1,1,0,0,0,0; with 1,0,1,0,0,0 the loop stops at index 1.
bool TutorialHomeDecorController::ExactlyFirst(int steps) const {
  for (int i = 0; i < static_cast<int>(kHomeDecorSteps.size()); ++i) {
    if (Flag(kHomeDecorSteps[static_cast<size_t>(i)]) != (i < steps)) return false;
  }
  return true;
}

}  // namespace puzzle
