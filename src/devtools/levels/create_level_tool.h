#pragma once

#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "puzzle/model/level_config.h"

namespace devtools {

// Turns branch and obstacle lists edited by a level designer into the text
// of a level file and writes it to the log. The Space key runs Create.
class CreateLevelTool : public engine::Component {
 public:
  // ---- designer values ----
  std::vector<puzzle::StandConfig> standConfig;
  std::vector<puzzle::ExtralPlayData> extralConfig;

  // Logs "json " and the level file's text; returns that text.
  std::string Create() const;

 protected:
  void OnFrame() override;
};

}  // namespace devtools
