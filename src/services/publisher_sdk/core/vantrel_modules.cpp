/*
 * Defines the core's start-up modules and the registry that VantrelMain::Init reads. The order of
 * the table only decides between modules of equal priority.
 */
#include "services/publisher_sdk/core/vantrel_modules.h"

#include "services/publisher_sdk/config/real_config.h"
#include "services/publisher_sdk/core/vantrel_info_utils.h"
#include "services/publisher_sdk/counters/play_time_counter.h"
#include "services/publisher_sdk/counters/retention_counter.h"
#include "services/publisher_sdk/dwh/dwh_log.h"
#include "services/publisher_sdk/dwh/dwh_message.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {
namespace {

// T must derive from IVantrelInit and be constructible from a VantrelSdk&. Nothing is made until
// `create` is called.
template <typename T>
ModuleClass Entry(const char* fullName) {
  return ModuleClass{fullName,
                     [](VantrelSdk& sdk) -> std::unique_ptr<IVantrelInit> { return std::make_unique<T>(sdk); }};
}

}  // namespace

// VantrelMain::Init has already resolved the paths by now, because module constructors may read
// the store.
void DataSaveLoadModule::Init() { sdk_.ResolvePaths(); }

void VantrelDataModule::Init() { sdk_.data(); }

// Returns at once if a main-thread read has already filled the snapshot.
void VantrelInfoUtilsModule::Init() { sdk_.info().Init(); }

std::vector<ModuleClass> VantrelMain::Registry() {
  return {
      Entry<DataSaveLoadModule>("publisher_sdk::DataSaveLoad"),
      Entry<VantrelDataModule>("publisher_sdk::VantrelData"),
      Entry<VantrelInfoUtilsModule>("publisher_sdk::VantrelInfoUtils"),
      Entry<RealConfig>("publisher_sdk::RealConfig"),
      Entry<PlayTimeCounterModule>("publisher_sdk::PlayTimeCounter"),
      Entry<RetentionCounterModule>("publisher_sdk::RetentionCounter"),
      Entry<VantrelMessageInit>("publisher_sdk::DwhMessage.VantrelMessageInit"),
      Entry<DWHLogModule>("publisher_sdk::DWHLog"),
  };
}

}  // namespace publisher_sdk
