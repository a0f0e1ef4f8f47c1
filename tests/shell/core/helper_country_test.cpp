// The country lookup by network address, against a lookup service on this
// machine.
#include <gtest/gtest.h>

#include <string>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/scene_manager.h"
#include "shell/core/helper.h"
#include "shell/profile/use_profile.h"
#include "shell/remote_config/config.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace shell {
namespace {

// The flag address starts as "kept", so a lookup that writes anything at all shows up. Each case
// gets a server and an engine of its own, and nothing carries over.
TEST(HelperCountryTest, AKnownCountrySetsTheFlagAddressAndAnythingElseChangesNothing) {
  struct Case {
    const char* what;
    std::string answer;
    std::string flag;  // after the lookup
  };
  // The expected address is built from the configured pattern, cut off before its {0}, so the test
  // follows a change of address.
  const std::string vietnam(Config::FLAG_API.substr(0, Config::FLAG_API.find("{0}")));
  const Case cases[] = {
      {"a known code", R"({"ip":"203.0.113.9","city":"Hanoi","country":"VN"})", vietnam + "VN.png"},
      {"a code that is no country", R"({"country":"../../etc"})", "kept"},
      {"lower case", R"({"country":"vn"})", "kept"},
      {"not JSON", "<html>busy</html>", "kept"},
      {"no country", R"({"ip":"203.0.113.9"})", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::LogCapture log;
    // The log and the server are declared before the engine and are therefore destroyed after it.
    test_support::LoopbackServer lookup;
    lookup.routes().Get("/json", [&](const httplib::Request&, httplib::Response& response) {
      response.set_content(c.answer, "application/json");
    });
    lookup.Start();
    engine::HeadlessApp app;
    device::LocalDevice::InstallOn(app.engine());
    app.engine().scenes().Register("Scene", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Scene");
    UseProfile profile(app.engine().prefs());
    profile.SetFlagLink("kept");
    Helper::SetCountryLookupUrl(app.engine(), lookup.Url("/json"));
    Helper::GetCountryByIP();
    // Most cases leave the flag as it was, so the flag can't signal the end. The wait takes either
    // log line, and Settle follows before the result is read.
    ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return log.Has("================ json") || log.Has("failed"); }));
    ASSERT_TRUE(device::testing::Settle(app));
    EXPECT_EQ(profile.FlagLink(), c.flag);
    for (const std::string& line : log.lines()) {
      EXPECT_EQ(line.find("203.0.113.9"), std::string::npos) << "the player's address is not logged: " << line;
    }
  }
}

TEST(HelperCountryTest, AnAddressThatIsNotHttpsIsNotAsked) {
  test_support::LogCapture log;
  engine::HeadlessApp app;
  device::LocalDevice::InstallOn(app.engine());
  UseProfile(app.engine().prefs()).SetFlagLink("kept");
  Helper::SetCountryLookupUrl(app.engine(), "http://lookup.example/json");
  Helper::GetCountryByIP();
  app.Step(2);
  // An unchanged flag could also come from a request that failed; this line shows that the address
  // was refused.
  EXPECT_TRUE(log.Has("The country lookup needs an https address"));
  // A new profile on the same prefs reads what the first, temporary one stored.
  EXPECT_EQ(UseProfile(app.engine().prefs()).FlagLink(), "kept");
}

}  // namespace
}  // namespace shell
