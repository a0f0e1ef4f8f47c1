#pragma once

#include "services/publisher_sdk/core/vantrel_main.h"

namespace publisher_sdk {

// The core's start-up modules. The rest of the registry (vantrel_modules.cpp)
// belongs to the A/B configuration (config/), the counters (counters/) and
// the data-warehouse logging (dwh/).

// Priority -1, main thread: takes the engine's persistent data path and its
// built-in resources folder.
class DataSaveLoadModule final : public IVantrelInit {
 public:
  explicit DataSaveLoadModule(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return -1; }
  bool InitInMainThread() override { return true; }

 private:
  VantrelSdk& sdk_;
};

// Priority 0, worker: makes sure the store exists (it loads its file).
class VantrelDataModule final : public IVantrelInit {
 public:
  explicit VantrelDataModule(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return 0; }
  bool InitInMainThread() override { return false; }

 private:
  VantrelSdk& sdk_;
};

// Priority 30, main thread: reads the app's and the device's identity.
class VantrelInfoUtilsModule final : public IVantrelInit {
 public:
  explicit VantrelInfoUtilsModule(VantrelSdk& sdk) : sdk_(sdk) {}
  void Init() override;
  int GetPriority() override { return 30; }
  bool InitInMainThread() override { return true; }

 private:
  VantrelSdk& sdk_;
};

}  // namespace publisher_sdk
