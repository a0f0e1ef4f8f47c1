#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/data/json.h"
#include "services/publisher_sdk/config/config_payloads.h"
#include "services/publisher_sdk/config/value_conversion.h"
#include "services/publisher_sdk/core/vantrel_main.h"

namespace publisher_sdk {

class VantrelSdk;

// A configuration record the A/B gateway may set, and the start-up module
// (priority 60, worker) that runs the exchange. A record names the fields a
// reply may set, each with its type: a reply never reaches any other field,
// nor a field of the SDK itself. Its values are read and written under the
// record's own lock, so a reader on any thread sees whole values.
class VantrelConfig : public IVantrelInit {
 public:
  static constexpr const char* Config = "VANTREL_CONFIG";

  // A field a reply may set: false when the value does not convert.
  struct Field {
    std::string name;
    std::function<bool(const engine::Json&)> set;
  };

  explicit VantrelConfig(VantrelSdk& sdk) : sdk_(sdk) {}

  void Init() override;
  int GetPriority() override { return 60; }
  bool InitInMainThread() override { return false; }

  virtual std::vector<Field> Fields() = 0;
  virtual engine::OrderedJson ToJson() const = 0;

 protected:
  // A field of type int, float, bool or std::string held at `target`.
  template <typename T>
  Field FieldOf(std::string name, T* target);

  VantrelSdk& sdk_;
  mutable std::mutex valuesMutex_;
};

// A record class the exchange makes one instance of.
struct ConfigRecordClass {
  std::string fullName;
  std::function<std::shared_ptr<VantrelConfig>(VantrelSdk&)> create;
};

// The A/B exchange of one SDK: once per start, it applies the reply stored
// by the last start, reports the device's facts to the gateway, applies the
// reply to every record and stores it. Any thread; the exchange itself runs
// on a worker and holds its lock throughout (the gateway may take up to 100
// seconds); nothing a reader calls takes that lock.
class VantrelConfigs {
 public:
  explicit VantrelConfigs(VantrelSdk& sdk) : sdk_(sdk) {}

  // The record classes of the system.
  static std::vector<ConfigRecordClass> RecordClasses();
  // Others in their place (tests); before the start-up.
  void UseRecordClasses(std::vector<ConfigRecordClass> classes);

  // The once-per-start exchange; later calls return at once.
  void Init();
  void UpdateFromWeb();
  void UpdateFromReceivedConfigObjList(const std::vector<ReceiveConfigObject>& list);

  // This start's exchange has ended, well or not; the records' values are
  // in place once it reads true.
  bool UpdatedFromNet() const { return updatedFromNet_.load(std::memory_order_acquire); }
  bool inited() const { return inited_.load(std::memory_order_acquire); }
  // The running test's name: empty when none is stored, absent when the
  // gateway sent none.
  std::optional<std::string> RunningAbTesting() const;
  std::vector<ConfigObject> TestingConfigs() const;
  // The tested values as "name:value" joined by "_" (invariant numbers).
  std::string TestingValueText() const;

  // The records made by the exchange, in order.
  std::vector<std::shared_ptr<VantrelConfig>> Configs() const;
  // The record whose class is exactly T, or null.
  template <typename T>
  std::shared_ptr<T> Instance() const {
    for (const auto& record : Configs()) {
      if (!record) continue;
      const VantrelConfig& held = *record;
      if (typeid(held) == typeid(T)) return std::static_pointer_cast<T>(record);
    }
    return nullptr;
  }

 private:
  void SetRunningAbTesting(std::optional<std::string> name);

  VantrelSdk& sdk_;
  // Held by the exchange for its whole run.
  std::mutex exchangeMutex_;
  std::atomic<bool> inited_{false};
  std::atomic<bool> updatedFromNet_{false};

  mutable std::mutex stateMutex_;
  std::optional<std::vector<ConfigRecordClass>> classes_;
  std::vector<std::shared_ptr<VantrelConfig>> configs_;
  std::optional<std::string> runningAbTesting_ = std::string();
  std::vector<ConfigObject> testingConfigs_;
};

template <typename T>
VantrelConfig::Field VantrelConfig::FieldOf(std::string name, T* target) {
  return Field{std::move(name), [this, target](const engine::Json& value) {
                 std::optional<T> converted;
                 if constexpr (std::is_same_v<T, int>) {
                   converted = ToInt32(value);
                 } else if constexpr (std::is_same_v<T, float>) {
                   converted = ToFloat(value);
                 } else if constexpr (std::is_same_v<T, bool>) {
                   converted = ToBool(value);
                 } else {
                   converted = ToText(value);
                 }
                 if (!converted) return false;
                 std::lock_guard lock(valuesMutex_);
                 *target = std::move(*converted);
                 return true;
               }};
}

}  // namespace publisher_sdk
