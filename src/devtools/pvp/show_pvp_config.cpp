/*
 * Serializes the attached duel record to JSON for the log, and can write a fixed row of plus signs
 * as a marker.
 */
#include "devtools/pvp/show_pvp_config.h"

#include "platform/engine/logging/log.h"
#include "shell/profile/prefs_codec.h"

namespace devtools {

void ShowPvPConfig::TestShowPvPConfigFireBase() const {
  engine::Log::Error("-" + shell::DumpJson(shell::Json(pvPConfigFireBase)) + "-");
}

void ShowPvPConfig::ShowTest() const { engine::Log::Error("+++++++++++++++++++++++++++++++++"); }

}  // namespace devtools
