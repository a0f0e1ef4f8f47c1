/*
 * Holds five values that the exchange writes through the setters from Fields, and that ToJson and
 * the getters read under the same lock.
 */
#include "services/publisher_sdk/config/real_config.h"

namespace publisher_sdk {

// The setters point into this object and must not outlive it. The exchange compares these names
// exactly, letter case included.
std::vector<VantrelConfig::Field> RealConfig::Fields() {
  return {FieldOf("config1", &config1_), FieldOf("config2", &config2_), FieldOf("configFloat", &configFloat_),
          FieldOf("configTest2", &configTest2_), FieldOf("dayCalculationChange", &dayCalculationChange_)};
}

// One lock covers all five reads, but a reply is applied field by field, so a snapshot taken
// meanwhile may mix old and new values.
engine::OrderedJson RealConfig::ToJson() const {
  std::lock_guard lock(valuesMutex_);
  return engine::OrderedJson{{"config1", config1_},
                             {"config2", config2_},
                             {"configFloat", configFloat_},
                             {"configTest2", configTest2_},
                             {"dayCalculationChange", dayCalculationChange_}};
}

int RealConfig::config1() const {
  std::lock_guard lock(valuesMutex_);
  return config1_;
}

// The copy is made while the lock is held; a reference would be read after its release.
std::string RealConfig::config2() const {
  std::lock_guard lock(valuesMutex_);
  return config2_;
}

float RealConfig::configFloat() const {
  std::lock_guard lock(valuesMutex_);
  return configFloat_;
}

std::string RealConfig::configTest2() const {
  std::lock_guard lock(valuesMutex_);
  return configTest2_;
}

int RealConfig::dayCalculationChange() const {
  std::lock_guard lock(valuesMutex_);
  return dayCalculationChange_;
}

}  // namespace publisher_sdk
