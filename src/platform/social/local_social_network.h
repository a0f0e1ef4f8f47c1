#pragma once

#include <string>
#include <vector>

#include "platform/social/social_network.h"

namespace social {

// What the local client took, in order.
struct AppEventRecord {
  enum class Kind { kAppEvent, kPurchase };
  Kind kind = Kind::kAppEvent;
  std::string name;  // a purchase: its currency
  std::optional<double> value;  // the value to sum, or a purchase's amount
  Parameters parameters;
};

// The social network's client of a local run and of tests: initialised from
// the start unless a test says otherwise, it keeps every call it takes.
class LocalSocialNetwork final : public SocialNetwork {
 public:
  LocalSocialNetwork() = default;

  static LocalSocialNetwork& InstallOn(engine::Engine& engine);
  static LocalSocialNetwork* Find(engine::Engine& engine);

  bool IsInitialized() const override { return initialized_; }
  void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const Parameters& parameters) override;
  void LogPurchase(double amount, std::string_view currency, const Parameters& parameters) override;

  void SetInitialized(bool initialized) { initialized_ = initialized; }
  const std::vector<AppEventRecord>& records() const { return records_; }
  int Count(std::string_view name) const;

 private:
  bool initialized_ = true;
  std::vector<AppEventRecord> records_;
};

}  // namespace social
