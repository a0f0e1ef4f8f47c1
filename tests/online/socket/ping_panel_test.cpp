/*
 * Runs PingPanel on a headless engine whose pinger is replaced by one that records targets and
 * leaves its pings open. A test adds a panel, advances the clock past the half-second wait, then
 * answers the ping or takes the device offline, and reads the label, the static PingMs and the
 * pinger's count. The panel is a single instance that outlives scene loads, and a socket login
 * restarts it after an offline stop.
 */
#include "online/socket/ping_panel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "online/n_socket.h"
#include "online/socket/n_error.h"
#include "platform/device/device.h"
#include "platform/device/ping.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/text.h"
#include "shell/remote_config/config.h"

namespace online {
namespace {

// Pings answered when the test says.
class ScriptedPinger final : public device::Pinger {
 public:
  std::shared_ptr<device::Ping> Start(const std::string& address) override {
    targets.push_back(address);
    pings.push_back(std::make_shared<device::Ping>());
    return pings.back();
  }
  std::vector<std::string> targets;
  std::vector<std::shared_ptr<device::Ping>> pings;
};

class PingPanelTest : public ::testing::Test {
 protected:
  PingPanelTest() {
    device = &device::LocalDevice::InstallOn(app.engine());
    auto scripted = std::make_unique<ScriptedPinger>();
    // Taken before the move empties `scripted`; the engine owns the pinger from Install on.
    pinger = scripted.get();
    device::Pinger::Install(app.engine(), std::move(scripted));
    app.engine().scenes().Register("Home", [](engine::Engine& e) { e.CreateObject("Main Camera"); });
    app.Boot("Home");
  }
  PingPanel* AddPanel(const char* name) {
    engine::Object* object = app.engine().CreateObject(name);
    auto* text = object->AddComponent<ui::Text>();
    auto* panel = object->AddComponent<PingPanel>();
    // The panel writes its label here, so it is wired before the first step.
    panel->infoText = text->RefAs<ui::Text>();
    return panel;
  }
  // With version code 7, Label(35) is "35 ms-A.7.-3"; Label(-1) is the text shown when offline.
  std::string Label(int ms) const {
    return std::to_string(ms) + " ms-A." + std::to_string(shell::Config::versionCode) + ".-3";
  }

  engine::HeadlessApp app;
  device::LocalDevice* device = nullptr;
  ScriptedPinger* pinger = nullptr;
};

TEST_F(PingPanelTest, MeasuresTwiceASecondAndShowsTheTime) {
  PingPanel* panel = AddPanel("Ping");
  EXPECT_EQ(PingPanel::PingMs(), 0);
  // 0.6 s covers one half-second wait but not two, so one ping is out and still open.
  app.Advance(0.6);
  ASSERT_EQ(pinger->pings.size(), 1u);
  EXPECT_EQ(pinger->targets[0], "8.8.8.8");
  EXPECT_EQ(PingPanel::PingMs(), -1);
  // An error text made while the ping is awaited ends in -1.
  EXPECT_EQ(TolvekErrorCodes::GetErrorCode(61, CantConnectCode::KestleIO_NoInternet), " 61&2&1&-1");
  pinger->pings[0]->Answer(35);
  app.Step(2);
  EXPECT_EQ(panel->infoText->text, Label(35));
  EXPECT_EQ(PingPanel::PingMs(), 35);
  app.Advance(0.6);
  EXPECT_EQ(pinger->pings.size(), 2u);
}

TEST_F(PingPanelTest, SecondPanelDestroysItselfAndTheFirstKeepsMeasuring) {
  PingPanel* first = AddPanel("Ping");
  AddPanel("Ping again");
  app.Step(2);
  EXPECT_EQ(PingPanel::instance(), first);
  EXPECT_EQ(app.engine().Find("Ping again"), nullptr);
  // The first panel must outlive a scene load: it stays the instance and goes on measuring.
  app.engine().scenes().LoadScene("Home");
  app.Advance(0.6);
  EXPECT_EQ(PingPanel::instance(), first);
  EXPECT_TRUE(first->measuring());
  EXPECT_EQ(pinger->pings.size(), 1u);
}

TEST_F(PingPanelTest, OfflineWhileAwaitedStopsUntilTheNextLogin) {
  PingPanel* panel = AddPanel("Ping");
  app.Advance(0.6);
  ASSERT_EQ(pinger->pings.size(), 1u);
  device->SetOnline(false);
  app.Step(2);
  EXPECT_EQ(panel->infoText->text, Label(-1));
  EXPECT_EQ(PingPanel::PingMs(), -1);
  EXPECT_FALSE(panel->measuring());
  device->SetOnline(true);
  // Two seconds would hold several waits; the count staying at one shows that being online again
  // restarts nothing.
  app.Advance(2);
  EXPECT_EQ(pinger->pings.size(), 1u);

  // A socket login starts it again, after its half-second wait.
  NSocket::Instance().OnLoginSucess(MessageResponse());
  // True as soon as the login call returns, though the next ping comes only after the wait.
  EXPECT_TRUE(panel->measuring());
  app.Advance(0.6);
  EXPECT_EQ(pinger->pings.size(), 2u);
}

}  // namespace
}  // namespace online
