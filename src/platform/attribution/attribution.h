#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Engine;
}

namespace attribution {

// Why a call was refused.
struct AttributionError {
  int code = 0;
  std::string message;
};

// The mediation an ad's revenue came through.
enum class MediationNetwork { kIronSource, kGoogleAdMob, kCustom };
std::string_view MediationNetworkName(MediationNetwork network);

// One impression's revenue for the ad-revenue module.
struct AdRevenueData {
  std::string monetizationNetwork;
  MediationNetwork mediationNetwork = MediationNetwork::kCustom;
  std::string currencyIso4217Code;
  double eventRevenue = 0;
};

using Values = std::map<std::string, std::string>;

// The attribution service: in-app events with their values, and ad revenue.
// A call answers at once whether the service took it; the service sends
// what it took later by itself (also after the network comes back).
//
// Access: one per engine, `Attribution::Of(engine)` (the local one, made on
// first use, destroyed with the engine); tests put another in its place with
// `Install`. Main thread only.
class Attribution {
 public:
  virtual ~Attribution() = default;

  virtual std::optional<AttributionError> SendEvent(std::string_view name, const Values& values) = 0;
  virtual std::optional<AttributionError> LogAdRevenue(const AdRevenueData& data, const Values& additionalParameters) = 0;

  static Attribution& Of(engine::Engine& engine);
  static void Install(engine::Engine& engine, std::unique_ptr<Attribution> service);
};

}  // namespace attribution
