#pragma once

#include "platform/engine/core/component.h"
#include "pvp/ranking/pvp_config_controller.h"

namespace devtools {

// Logs the duel configuration a designer attached, to compare it with what
// the remote configuration delivers.
class ShowPvPConfig : public engine::Component {
 public:
  // ---- designer values ----
  pvp::PvPConfigFireBase pvPConfigFireBase;

  // "-", the record's JSON and "-", as one error-level line.
  void TestShowPvPConfigFireBase() const;
  void ShowTest() const;
};

}  // namespace devtools
