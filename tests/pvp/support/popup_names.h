#pragma once

// What a built popup names that the shipped tables do not hold (sprites,
// text keys, skeletons, skins, animations), one "kind \"name\"" line each,
// by the all-resources check. Header-only; the duel popup tests share it.

#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/missing_names.h"
#include "support/resolve_names.h"

namespace pvp::testing {

// Every name this engine has missed so far, the popup's looked up last; a
// name is noted once per engine, so a miss met before the popup was built
// still counts.
inline std::vector<std::string> Unresolved(engine::Engine& e, const engine::Object& root) {
  test_support::ResolveNames(e, root);
  std::vector<std::string> out;
  std::istringstream lines(engine::MissingNames::Of(e).Describe());
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

}  // namespace pvp::testing
