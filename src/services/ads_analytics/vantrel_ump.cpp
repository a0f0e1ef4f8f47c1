/*
 * Asks the consent platform, reached through the current engine, to show its privacy-options form;
 * the callback logs the text when an error is passed and otherwise does nothing.
 */
#include "services/ads_analytics/vantrel_ump.h"

#include <optional>

#include "platform/consent/consent_information.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"

namespace ads_analytics {

void VantrelUMP::ShowPrivacyOptionsForm() {
  consent::ConsentInformation::Of(engine::Engine::Current())
      .ShowPrivacyOptionsForm([](std::optional<consent::FormError> error) {
        if (error) engine::Log::Error("VantrelUMP > ShowPrivacyOptionsForm === Error: " + error->message);
      });
}

}  // namespace ads_analytics
