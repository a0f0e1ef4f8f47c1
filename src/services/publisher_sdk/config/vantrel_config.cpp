/*
 * Runs the A/B exchange: makes the records, applies the stored reply, then asks the gateway,
 * applies its answer and stores it. The stored reply comes first because it gives the records
 * values while the gateway is awaited, and because the new request reports its test name and
 * tested values. exchangeMutex_ keeps a second exchange out, while stateMutex_ is held only for
 * short copies and swaps, so readers do not wait for the network.
 */
#include "services/publisher_sdk/config/vantrel_config.h"

#include <utility>

#include "services/publisher_sdk/config/real_config.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/dwh/log_redaction.h"
#include "services/publisher_sdk/store/vantrel_data.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

// Each record forwards to the one shared exchange, which does its work on the first call only.
void VantrelConfig::Init() { sdk_.configs().Init(); }

std::vector<ConfigRecordClass> VantrelConfigs::RecordClasses() {
  return {ConfigRecordClass{"publisher_sdk::RealConfig",
                            [](VantrelSdk& sdk) { return std::make_shared<RealConfig>(sdk); }}};
}

void VantrelConfigs::UseRecordClasses(std::vector<ConfigRecordClass> classes) {
  std::lock_guard lock(stateMutex_);
  classes_ = std::move(classes);
}

void VantrelConfigs::Init() {
  std::lock_guard exchange(exchangeMutex_);
  // Tested under the lock, so a call made during the exchange waits for its end and then returns
  // without a second one.
  if (inited()) return;
  const VantrelLogUtils& log = sdk_.log();
  try {
    std::vector<ConfigRecordClass> classes;
    {
      std::lock_guard lock(stateMutex_);
      testingConfigs_.clear();
      // The list is copied so that the factories run without stateMutex_, which is not recursive
      // and which the public getters take.
      classes = classes_ ? *classes_ : RecordClasses();
    }
    for (const ConfigRecordClass& recordClass : classes) {
      // A class that fails is logged and skipped; the others still get their records.
      try {
        std::shared_ptr<VantrelConfig> record = recordClass.create(sdk_);
        if (!record) throw std::runtime_error(recordClass.fullName + " cannot be created");
        std::lock_guard lock(stateMutex_);
        configs_.push_back(std::move(record));
      } catch (...) {
        log.Error(std::current_exception(), kDwhColor);
      }
    }
    sdk_.data().Compute<ReceiveConfig>(
        VantrelConfig::Config,
        [&](ReceiveConfig stored) {
          SetRunningAbTesting(stored.RunningAbTesting);
          if (!stored.Configs) throw std::runtime_error("The stored A/B reply has no values");
          UpdateFromReceivedConfigObjList(*stored.Configs);
        },
        [&] { SetRunningAbTesting(std::string()); });
  } catch (...) {
    log.Error(std::current_exception(), kDwhColor);
  }
  // Stands outside the try, so a stored reply that cannot be applied does not keep the gateway
  // from being asked.
  UpdateFromWeb();
  inited_.store(true, std::memory_order_release);
}

void VantrelConfigs::UpdateFromWeb() {
  try {
    const SendConfig request(sdk_);
    ReceiveConfig reply = request.Connect();
    SetRunningAbTesting(reply.RunningAbTesting);
    if (!reply.Configs) throw std::runtime_error("The A/B reply has no values");
    UpdateFromReceivedConfigObjList(*reply.Configs);
    // Readers go by this flag: it turns only once the values are in place.
    updatedFromNet_.store(true, std::memory_order_release);
    // Saved after the flag turns, so a failed write is logged but does not hold the new values
    // back from readers.
    sdk_.data().Save<ReceiveConfig>(VantrelConfig::Config, reply);
  } catch (...) {
    sdk_.log().Error(FailureForLog(std::current_exception()), kDwhColor);
    // Set on failure too, or those waiting for the flag would never go on; they then read stored
    // values or defaults.
    updatedFromNet_.store(true, std::memory_order_release);
  }
  sdk_.changes().Notify();
}

// For a name that occurs twice the later convertible value wins: 1 then 2 leaves 2. The tested
// list is replaced as a whole and also keeps items that match no field.
void VantrelConfigs::UpdateFromReceivedConfigObjList(const std::vector<ReceiveConfigObject>& list) {
  std::vector<ConfigObject> testing;
  for (const std::shared_ptr<VantrelConfig>& record : Configs()) {
    const std::vector<VantrelConfig::Field> fields = record->Fields();
    for (const ReceiveConfigObject& item : list) {
      for (const VantrelConfig::Field& field : fields) {
        if (field.name != item.Name) continue;
        // A value that does not convert leaves the field as it was.
        field.set(item.Value);
      }
    }
  }
  for (const ReceiveConfigObject& item : list) {
    if (item.AbTesting) testing.push_back(ConfigObject{item.Name, item.Value});
  }
  std::lock_guard lock(stateMutex_);
  testingConfigs_ = std::move(testing);
}

void VantrelConfigs::SetRunningAbTesting(std::optional<std::string> name) {
  std::lock_guard lock(stateMutex_);
  runningAbTesting_ = std::move(name);
}

std::optional<std::string> VantrelConfigs::RunningAbTesting() const {
  std::lock_guard lock(stateMutex_);
  return runningAbTesting_;
}

std::vector<ConfigObject> VantrelConfigs::TestingConfigs() const {
  std::lock_guard lock(stateMutex_);
  return testingConfigs_;
}

// A tested "speed" of 2.5 and "hard" of true give "speed:2.5_hard:True".
std::string VantrelConfigs::TestingValueText() const {
  std::string text;
  for (const ConfigObject& item : TestingConfigs()) {
    if (!text.empty()) text += '_';
    text += item.Name + ":" + InvariantText(item.Value);
  }
  return text;
}

std::vector<std::shared_ptr<VantrelConfig>> VantrelConfigs::Configs() const {
  std::lock_guard lock(stateMutex_);
  return configs_;
}

}  // namespace publisher_sdk
