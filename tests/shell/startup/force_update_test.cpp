/*
 * Checks when the update prompt appears and in which form. A test publishes a JSON record with
 * SetRecord, supplies a country directly or through a local lookup server, then triggers the check
 * and inspects the box that Shown() returns. The record and the country are both needed before a
 * prompt can come up. Time stands on a settable clock, so the delay between soft prompts can be
 * stepped through exactly.
 */
#include "shell/startup/force_update_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/device/device.h"
#include "platform/device/support/pump.h"
#include "platform/device/unbiased_clock.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/net/http_client.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/box_controller.h"
#include "shell/remote_config/config.h"
#include "shell/startup/force_update_box.h"
#include "shell/remote_config/remote_config_controller.h"
#include "shell/popups/shell_templates.h"
#include "shell/startup/startup_templates.h"
#include "support/log_capture.h"
#include "support/loopback_server.h"

namespace shell {
namespace {

using test_support::LogCapture;

// The remote record's JSON text.
std::string Record(bool isOn, int min, int target, const std::string& countrys, int delay = 0) {
  // countrys is pasted in as raw JSON, so the caller passes a complete array such as ["US","VN"].
  // An empty argument leaves the field out altogether instead of writing an empty list.
  return "{\"isOn\":" + std::string(isOn ? "true" : "false") + ",\"min_version_and\":" + std::to_string(min) +
         ",\"target_version_and\":" + std::to_string(target) + ",\"time_delay_show\":" + std::to_string(delay) +
         (countrys.empty() ? "" : ",\"countrys\":" + countrys) + "}";
}

// A headless game with the update prompt's template and a persistent
// controller; the remote record is published straight into the values the
// getters read.
class ForceUpdateTest : public ::testing::Test {
 protected:
  ForceUpdateTest() : app(Options()) {
    device = &device::LocalDevice::InstallOn(app.engine());
    // The templates are registered before the game boots, since the prompt is built from them.
    RegisterShellTemplates(app.engine());
    RegisterStartupTemplates(app.engine());
    app.engine().scenes().Register("GamePlay", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("GamePlay");
    engine::Object* holder = app.engine().CreateObject("Root");
    // Keeps the controller's object alive across scene loads.
    holder->DontDestroyOnLoad();
    controller = holder->AddComponent<ForceUpdateController>();
    // Cleared before the first frame runs, so that the component cannot start a lookup in it.
    controller->ipInfoUrl = "";  // no lookup unless a test serves one
    app.Step();
  }
  static engine::HeadlessOptions Options() {
    engine::HeadlessOptions options;
    options.resourcesDir = PERCHLINE_RESOURCES_DIR;
    return options;
  }

  void SetRecord(const std::string& json) {
    // Replaces the config by a changed copy, because readers may still hold the old snapshot. The
    // key is added in the same Update so that key set and values keep matching.
    RemoteConfigController::Values(app.engine())->Update([&](RemoteValues& v) {
      auto config = std::make_shared<remote::ConfigSnapshot>(*v.config);
      config->values["force_update_config"] = json;
      v.config = config;
      v.keys.insert("force_update_config");
    });
  }
  // The box object can outlast its closing, so existing is not enough: it counts as shown only
  // while active in the hierarchy.
  ForceUpdateBox* Shown() {
    ForceUpdateBox* box = ForceUpdateBox::instance();
    return box && box->object().activeInHierarchy() ? box : nullptr;
  }

  // The clock comes before the app, so it is in place while the app is built and until after the
  // app is destroyed.
  LogCapture log;
  device::SettableClock clock{device::DateTime::FromCivil(2025, 5, 1, 9, 0, 0, 0, device::DateTimeKind::kUtc)};
  device::ScopedClock useClock{clock};
  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  ForceUpdateController* controller = nullptr;
};

// The cases are written relative to the build's own version code, so they hold when that number is
// raised.
constexpr int v = Config::versionCode;

struct PromptCase {
  const char* name;
  std::string country;
  std::string record;
  enum { kNone, kSoft, kBlocking } expect;
};

class PromptTest : public ForceUpdateTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, CountryAndVersionDecideThePrompt) {
  const PromptCase& c = GetParam();
  SetRecord(c.record);
  ForceUpdateController::SetCountryForTesting(c.country);
  controller->InitHome();
  app.Step(2);
  ForceUpdateBox* box = Shown();
  ASSERT_EQ(box != nullptr, c.expect != PromptCase::kNone) << c.name;
  // Without a prompt there is nothing further to check, and the lines below would dereference
  // null.
  if (!box) return;
  EXPECT_EQ(box->blocking(), c.expect == PromptCase::kBlocking);
  // The two forms are opposites: a soft prompt offers the "no thanks" button and leaves escape
  // working, a blocking one hides the button and locks escape.
  EXPECT_EQ(box->noThanksBtn->object().activeSelf(), c.expect == PromptCase::kSoft);
  EXPECT_EQ(BoxController::Instance().isLockEscape, c.expect == PromptCase::kBlocking);
  EXPECT_EQ(box->forceUpdateTxt->text,
            std::string(c.expect == PromptCase::kSoft ? ForceUpdateBox::kSoftText : ForceUpdateBox::kBlockingText));
}

// A target above the build (v + 1 against v) blocks; a minimum above it, with the target at v,
// only gives the soft prompt. Equal versions give none, so both comparisons are strict. Without a
// country list no country matches; "ALL" matches each one.
INSTANTIATE_TEST_SUITE_P(
    Records, PromptTest,
    ::testing::Values(
        PromptCase{"target_above_build_in_country", "VN", Record(true, 0, v + 1, R"(["US","VN"])"),
                   PromptCase::kBlocking},
        PromptCase{"all_countries", "BR", Record(true, 0, v + 1, R"(["ALL"])"), PromptCase::kBlocking},
        PromptCase{"other_country", "BR", Record(true, 0, v + 1, R"(["VN"])"), PromptCase::kNone},
        PromptCase{"codes_are_case_sensitive", "VN", Record(true, 0, v + 1, R"(["vn"])"),
                   PromptCase::kNone},
        PromptCase{"switched_off", "VN", Record(false, 0, v + 1, R"(["ALL"])"), PromptCase::kNone},
        PromptCase{"no_country_list", "VN", Record(true, 0, v + 1, ""), PromptCase::kNone},
        PromptCase{"build_is_current", "VN", Record(true, v, v, R"(["ALL"])"), PromptCase::kNone},
        PromptCase{"minimum_above_build", "VN", Record(true, v + 1, v, R"(["ALL"])"),
                   PromptCase::kSoft},
        PromptCase{"malformed_record", "VN", R"({"isOn":true,"countrys":)", PromptCase::kNone}),
    [](const ::testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

TEST_F(ForceUpdateTest, SoftPromptWaitsItsDelayByTheStoredTimeAcrossRestarts) {
  // 86400 seconds are 24 hours. The first check shows the prompt and stores the time; 23 hours
  // later (82800 seconds) it must stay away, and one more hour brings it to exactly 86400, which
  // is already enough.
  SetRecord(Record(true, v + 1, v, R"(["ALL"])", 86400));
  ForceUpdateController::SetCountryForTesting("VN");
  controller->CheckShowForceUpdate();  // a missing last time reads as a day ago: shown
  ASSERT_NE(Shown(), nullptr);
  Shown()->NoThanks();
  app.Step(2);
  ASSERT_EQ(Shown(), nullptr);
  clock.Advance(device::Ticks(23 * device::DateTime::kTicksPerHour));
  controller->CheckShowForceUpdate();
  EXPECT_EQ(Shown(), nullptr);
  clock.Advance(device::Ticks(1 * device::DateTime::kTicksPerHour));
  controller->CheckShowForceUpdate();
  EXPECT_NE(Shown(), nullptr);
}

TEST_F(ForceUpdateTest, UpdateButtonOpensTheStorePage) {
  SetRecord(Record(true, 0, v + 1, R"(["ALL"])"));
  ForceUpdateController::SetCountryForTesting("VN");
  controller->CheckShowForceUpdate();
  ASSERT_NE(Shown(), nullptr);
  // Pressed through the button's own event, so the wiring is tested too; the device records the
  // address.
  Shown()->forceUpdateBtn->onClick.Invoke();
  ASSERT_EQ(device->openedUrls().size(), 1u);
  EXPECT_EQ(device->openedUrls()[0], Config::OPEN_LINK_RATE);
  EXPECT_NE(Shown(), nullptr);  // blocking: the update button does not close it
}

TEST_F(ForceUpdateTest, WaitRoutinesStartedBeforeTheCountryAllCheckOnceItArrives) {
  SetRecord(Record(true, v + 1, v, R"(["ALL"])", 86400));
  // Called twice on purpose: each call leaves a routine waiting for the country.
  controller->InitHome();
  controller->InitHome();
  // Some frames without a country: the waiting routines must not show anything yet.
  app.Step(5);
  EXPECT_EQ(Shown(), nullptr);
  ForceUpdateController::SetCountryForTesting("VN");
  app.Step(2);
  // Both checked; the soft prompt shows once since the first showing stored its time.
  ASSERT_NE(Shown(), nullptr);
  // The 24-hour delay in the record turns the second check away, so just one box is on the stack.
  EXPECT_EQ(BoxController::Instance().BoxStack().size(), 1u);
}

// The country lookup against a local IP-information server.
class CountryLookupTest : public ForceUpdateTest {
 protected:
  // The base constructor has already run a frame with no address set; the lookup address is filled
  // in only once the server is listening.
  CountryLookupTest() {
    server.routes().Get("/json", [this](const httplib::Request&, httplib::Response& res) {
      ++hits;
      // The game's client outlives this server in the fixture: no connection
      // is kept open for it.
      res.set_header("Connection", "close");
      res.status = status.load();
      res.set_content(reply, "application/json");
    });
    server.Start();
    controller->ipInfoUrl = server.Url("/json");
  }
  // Handled replies that were refused (each logs one warning).
  int Failures() const { return log.Count("Country lookup", engine::Log::Level::kWarning); }
  // hits is never reset, so the expected count is a running total for the test. True means the
  // transfers are over, not that the main thread has handled the reply, so callers wait for that
  // separately.
  bool Settled(int expectedHits) {
    return device::testing::PumpUntil(
        app, [&] { return hits.load() >= expectedHits && net::HttpClient::Of(app.engine()).activeCount() == 0; });
  }
  test_support::LoopbackServer server;
  // A plain string read by the server's handler: change it only when no request is under way, as
  // the tests do after Settled.
  std::string reply = R"({"ip":"203.0.113.9","country":"VN"})";
  std::atomic<int> status{200};
  std::atomic<int> hits{0};
};

TEST_F(CountryLookupTest, ReplyCountryIsTakenWhenItIsAKnownCode) {
  controller->Init();
  ASSERT_TRUE(Settled(1));
  // The reply reaches the main thread through the posted queue.
  EXPECT_TRUE(device::testing::PumpUntil(app, [] { return ForceUpdateController::country() == "VN"; }));
}

TEST_F(CountryLookupTest, BadRepliesLeaveTheCountryEmptyAndTheNextSceneTriesAgain) {
  // A code with a blank in it, a path in place of a code, text that is no JSON, and a JSON array
  // where a record is expected.
  for (const char* bad : {R"({"country":"V N"})", R"({"country":"../../x"})", "not json", R"(["VN"])"}) {
    reply = bad;
    ForceUpdateController::SetCountryForTesting("");
    const int before = hits.load();
    // Remembered for each round, so the wait below ends on this reply's warning and not on an
    // earlier one.
    const int failures = Failures();
    controller->InitHome();
    ASSERT_TRUE(Settled(before + 1));
    // Wait for the reply to be handled, not only received.
    ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return Failures() > failures; })) << bad;
    EXPECT_EQ(ForceUpdateController::country(), "") << bad;
  }
  reply = R"({"country":"VN"})";
  // The body is valid this time, so it must be the status alone that gets the reply refused.
  status = 500;
  const int failures = Failures();
  controller->InitHome();
  // Four bad replies and this one make five requests; the successful retry below is the sixth.
  ASSERT_TRUE(Settled(5));
  ASSERT_TRUE(device::testing::PumpUntil(app, [&] { return Failures() > failures; }));
  EXPECT_EQ(ForceUpdateController::country(), "");
  status = 200;
  controller->InitHome();
  ASSERT_TRUE(Settled(6));
  EXPECT_TRUE(device::testing::PumpUntil(app, [] { return ForceUpdateController::country() == "VN"; }));
}

TEST_F(CountryLookupTest, PlainHttpToAnotherHostIsNeverSent) {
  // Plain http is accepted for the local server in the tests above, but not for another host.
  controller->ipInfoUrl = "http://ipinfo.example/json";
  controller->Init();
  app.Step(3);
  // No transfer is open after three frames, and the logged message shows that the lookup was
  // refused and not merely late.
  EXPECT_EQ(net::HttpClient::Of(app.engine()).activeCount(), 0u);
  EXPECT_EQ(hits.load(), 0);
  EXPECT_TRUE(log.Has("The country lookup needs an https address"));
}

}  // namespace
}  // namespace shell
