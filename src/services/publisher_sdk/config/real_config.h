#pragma once

#include <string>
#include <vector>

#include "services/publisher_sdk/config/vantrel_config.h"

namespace publisher_sdk {

// The SDK's demonstration record: what the exchange sets, shown by
// VantrelAbConfig. Nothing in the game reads it.
class RealConfig final : public VantrelConfig {
 public:
  using VantrelConfig::VantrelConfig;

  std::vector<Field> Fields() override;
  engine::OrderedJson ToJson() const override;

  int config1() const;
  std::string config2() const;
  float configFloat() const;
  std::string configTest2() const;
  int dayCalculationChange() const;

 private:
  int config1_ = 0;
  std::string config2_ = "ashdgauig";
  float configFloat_ = 1;
  std::string configTest2_;
  int dayCalculationChange_ = 0;
};

}  // namespace publisher_sdk
