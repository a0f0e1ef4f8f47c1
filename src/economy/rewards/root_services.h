#pragma once

#include <string>

#include <functional>

#include <string_view>

#include "platform/engine/core/math.h"

namespace engine {
class Engine;
}
namespace ads_analytics {
class AdmobAds;
}

// The application root's services as the economy uses them; each call
// copes with a root that is not there (tools, tests of one feature).
namespace economy {

// The ads facade of the root, or nullptr.
ads_analytics::AdmobAds* RootAds(engine::Engine& engine);
// An interstitial at `placement` when the gating lets one show (not
// forced); `onClose` runs exactly once, at once when there is no ad service.
void ShowInterstitial(engine::Engine& engine, std::string placement, std::function<void()> onClose);
// Hides the bottom banner (remove-ads claims).
void DestroyBanner(engine::Engine& engine);
// The white fly-up toast with the text of `key` at a world point.
void ToastAt(engine::Vec3 world, std::string_view key);
// The same at the world position of the last touch.
void ToastAtLastTouch(engine::Engine& engine, std::string_view key);

}  // namespace economy
