/*
 * Checks a registry that finds services by type, holding components by reference and plain records
 * by shared pointer. The single test takes one registry through its states in order: empty,
 * filled, a record replaced, a component destroyed, so later checks rest on earlier installs.
 */
#include "shell/startup/root_services.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/core/component.h"
#include "platform/engine/core/headless_app.h"
#include "platform/engine/core/object.h"

namespace shell {
namespace {

// Stand-ins for services of subsystems the shell does not know.
class FarService : public engine::Component {};
// Not installed at any point, so looking it up must give null even while another component type is
// registered.
class OtherService : public engine::Component {};
struct FarRecord {
  int value = 0;
};

TEST(RootServices, EachServiceIsFoundByItsOwnTypeAndOnlyWhileItLives) {
  engine::HeadlessApp app;
  engine::Object* root = app.engine().CreateObject("Root");
  auto* service = root->AddComponent<FarService>();
  RootServices services;
  EXPECT_EQ(services.Find<FarService>(), nullptr) << "nothing installed yet";

  services.Install(service->RefAs<FarService>());
  auto record = std::make_shared<FarRecord>();
  record->value = 7;
  services.Install(record);
  EXPECT_EQ(services.Find<FarService>(), service);
  EXPECT_EQ(services.Find<OtherService>(), nullptr);
  EXPECT_EQ(services.Find<FarRecord>(), record.get());
  EXPECT_EQ(services.Shared<FarRecord>(), record);
  EXPECT_EQ(services.Shared<FarService>(), nullptr) << "a component is no shared record";

  // A second record of the type replaces the first; the root keeps it alive.
  services.Install(std::make_shared<FarRecord>());
  EXPECT_EQ(services.Find<FarRecord>()->value, 0);
  // Both temporary shared pointers are gone after this statement, so the weak one stays valid only
  // if the registry itself owns the record.
  std::weak_ptr<FarRecord> kept = services.Shared<FarRecord>();
  EXPECT_FALSE(kept.expired());

  root->Destroy();
  // The lookup comes a frame after Destroy, so null is not demanded within the same frame.
  app.Step();
  EXPECT_EQ(services.Find<FarService>(), nullptr) << "a removed component is gone";
}

}  // namespace
}  // namespace shell
