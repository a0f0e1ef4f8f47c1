#pragma once

#include <string_view>

namespace engine {
class Engine;
}

namespace progression {

// One language's button of the picker.
inline constexpr std::string_view kLanguageItemTemplate = "UI/Popups/LanguageBox/LanguageItem";

// The templates of the settings and of the popups beside it: "SettingBox",
// "LanguageBox" and its button, "CreditBox", "PrivacyBox", "TrackingBox".
void RegisterSettingsTemplates(engine::Engine& engine);

}  // namespace progression
