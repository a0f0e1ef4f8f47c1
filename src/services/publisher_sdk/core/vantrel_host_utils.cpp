/*
 * Connects the engine's component callbacks to the SDK's VantrelHost. Instance finds or makes the
 * component and attaches it; after that, frames, pause, quit and removal are passed on to the
 * host. Those callbacks look the SDK up with Find and do nothing when the engine has none.
 */
#include "services/publisher_sdk/core/vantrel_host_utils.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

VantrelHostUtils& VantrelHostUtils::Instance(engine::Engine& engine) {
  VantrelHost& host = VantrelSdk::Of(engine).host();
  if (VantrelHostUtils* live = host.instance()) return *live;
  engine::Object* object = engine.Find(kObjectName);
  // A found object that is already removed counts as absent, and a new one is made.
  if (!object || object->removed()) object = engine.CreateObject(kObjectName);
  VantrelHostUtils* component = object->GetComponent<VantrelHostUtils>();
  if (!component) component = object->AddComponent<VantrelHostUtils>();
  // A component made by an earlier SDK of this engine serves the new one.
  if (host.instance() != component) host.Attach(*component);
  component->SetEnabled(true);
  return *component;
}

void VantrelHostUtils::OnCreated() {
  VantrelSdk& sdk = VantrelSdk::Of(engine());
  VantrelHost& host = sdk.host();
  try {
    if (VantrelHostUtils* live = host.instance(); live && live != this) {
      // Set before Destroy, so that OnFrame, OnAppPause and OnAppQuit pass nothing on twice for
      // this component.
      duplicate_ = true;
      Destroy();
      return;
    }
    host.Attach(*this);
    if (!object().parent()) object().DontDestroyOnLoad();
  } catch (...) {
    sdk.log().Error(std::current_exception(), kCoreColor);
  }
}

void VantrelHostUtils::OnFrame() {
  if (duplicate_) return;
  if (VantrelSdk* sdk = VantrelSdk::Find(engine())) sdk->host().RunOneWaitingAction();
}

// Runs for a duplicate too, so Detach can receive a component other than the attached one.
void VantrelHostUtils::OnRemoved() {
  if (VantrelSdk* sdk = VantrelSdk::Find(engine())) sdk->host().Detach(*this);
}

void VantrelHostUtils::OnAppPause(bool paused) {
  if (duplicate_) return;
  if (VantrelSdk* sdk = VantrelSdk::Find(engine())) sdk->host().ApplicationPause(paused);
}

void VantrelHostUtils::OnAppQuit() {
  if (duplicate_) return;
  if (VantrelSdk* sdk = VantrelSdk::Find(engine())) sdk->host().ApplicationQuit();
}

}  // namespace publisher_sdk
