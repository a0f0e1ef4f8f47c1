/*
 * Looks on each frame whether the exchange has ended, well or not, then logs the RealConfig values
 * once, or "null" when no such record was made.
 */
#include "services/publisher_sdk/config/vantrel_ab_config.h"

#include "services/publisher_sdk/config/real_config.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

void VantrelAbConfig::OnFrame() {
  if (shown_) return;
  VantrelSdk& sdk = VantrelSdk::Of(engine());
  if (!sdk.configs().UpdatedFromNet()) return;
  shown_ = true;
  const std::shared_ptr<RealConfig> record = sdk.configs().Instance<RealConfig>();
  sdk.log().Info(record ? record->ToJson().dump() : "null", kDwhColor);
  SetEnabled(false);
}

}  // namespace publisher_sdk
