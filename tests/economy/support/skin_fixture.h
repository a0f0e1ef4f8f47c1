/*
 * Gives each test its own engine booted into an empty scene. Engine log lines go to logLines
 * instead of being echoed, so a test can check both the profile and what was logged.
 */
#pragma once

// An engine with the shipped resources and a fresh in-memory profile, for the
// skin catalogues' tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/headless_app.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/profile/use_profile.h"

namespace economy::testing {

class SkinFixture : public ::testing::Test {
 protected:
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }
  SkinFixture() : app(Options()) {
    engine::Log::SetEcho(false);
    engine::Log::SetSink([this](engine::Log::Level, std::string_view line) { logLines.emplace_back(line); });
    app.engine().scenes().Register("Scene", [](engine::Engine&) {});
    app.Boot("Scene");
  }
  ~SkinFixture() override {
    // The sink holds this, and logLines is destroyed before app, so a sink left in place could
    // append to a dead vector during the engine's teardown.
    engine::Log::SetSink(nullptr);
    engine::Log::SetEcho(true);
  }

  shell::UseProfile profile() { return shell::UseProfile(app.engine().prefs()); }
  int version() { return profile().VersionData(); }

  engine::HeadlessApp app;
  std::vector<std::string> logLines;
};

}  // namespace economy::testing
