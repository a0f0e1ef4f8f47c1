// The window's purchase confirmation: the shared confirm popup with the
// product's title and price; Buy completes the purchase, Cancel or any other
// close cancels it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_setup.h"
#include "platform/device/device.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/store/local_store.h"
#include "platform/ui/builders.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/popups/confirm_box.h"
#include "shell/popups/shell_templates.h"
#include "support/log_capture.h"

namespace app {
namespace {

// Runs purchases through the real confirm popup in a headless engine that has a one-product table
// and a local store. The constructor registers the templates, scene and product table before it
// boots, then initializes the store with callbacks that append to bought and failed. Asked starts
// a purchase and hands a test the visible box; the test presses a button or the back key, steps a
// few frames and reads the outcome from those two lists.
class StoreConfirmTest : public ::testing::Test {
 protected:
  StoreConfirmTest() {
    engine::Engine& e = headless.engine();
    shell::RegisterShellTemplates(e);
    e.scenes().Register("Scene", [](engine::Engine& engine) {
      engine.CreateObject("Main Camera");
      ui::CreateCanvas(engine, "Canvas", ui::RenderMode::kScreenSpaceCamera);
    });
    device::LocalDevice::InstallOn(e);
    // The store is initialized with only the id and type, so the title and price the box shows
    // come from this table: "100 Gems" and "$0.99" become "100 Gems\n$0.99".
    e.resources().SetText("tables/StoreProducts",
                          R"({"products": [{"id": "com.test.gems", "title": "100 Gems", "price": "$0.99"}]})");
    store = &store::LocalStore::InstallOn(e);
    ConfirmPurchasesInPopups(e);
    headless.Boot("Scene");
    store->Initialize({{"com.test.gems", store::ProductType::Consumable}},
                      store::StoreListener{{}, {}, [this](const store::Purchase& p) { bought.push_back(p.productId); },
                                           [this](const store::PurchaseFailure& f) { failed.push_back(f.reason); }});
    headless.Step();
  }
  // Gives null both when no box exists and when the box is inactive, so a test must assert on the
  // result before it uses the buttons. The 40 frames give the popup time to appear.
  shell::ConfirmBox* Asked() {
    store->Purchase("com.test.gems");
    headless.Step(40);
    shell::ConfirmBox* box = shell::ConfirmBox::instance();
    return box && box->object().activeInHierarchy() ? box : nullptr;
  }

  test_support::LogCapture log;
  engine::HeadlessApp headless;
  store::LocalStore* store = nullptr;
  std::vector<std::string> bought;
  std::vector<store::PurchaseFailureReason> failed;
};

TEST_F(StoreConfirmTest, BuyCompletesThePurchase) {
  shell::ConfirmBox* box = Asked();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->messegerText->text, "100 Gems\n$0.99");
  // An open box must not have completed anything yet; only the click on Buy does.
  EXPECT_TRUE(bought.empty());
  box->yesBtn->Click();
  headless.Step(3);
  EXPECT_EQ(bought, std::vector<std::string>{"com.test.gems"});
  EXPECT_TRUE(failed.empty());
}

TEST_F(StoreConfirmTest, CancelOrTheBackKeyCancels) {
  shell::ConfirmBox* box = Asked();
  ASSERT_NE(box, nullptr);
  box->noBtn->Click();
  headless.Step(3);
  // Asking again also proves that the first cancel closed its purchase, and it opens the box that
  // the back key then closes.
  ASSERT_NE(Asked(), nullptr) << "the store takes the next purchase";
  headless.PressBack();
  headless.Step(3);
  EXPECT_TRUE(bought.empty());
  // One failure for each way of closing: the first from the Cancel button, the second from the
  // back key.
  EXPECT_EQ(failed, (std::vector<store::PurchaseFailureReason>{store::PurchaseFailureReason::UserCancelled,
                                                               store::PurchaseFailureReason::UserCancelled}));
}

}  // namespace
}  // namespace app
