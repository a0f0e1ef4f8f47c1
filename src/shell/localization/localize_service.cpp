/*
 * Supplies the localisation module with its tables and settles the language at start-up. Init
 * installs LoadFunction as the module's loader, then either keeps a supported stored language or
 * adopts the system's, with English as the fallback. A load turns the requested name into a
 * language and that into a fixed resource name.
 */
#include "shell/localization/localize_service.h"

#include <utility>

#include "platform/device/device.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "shell/profile/use_profile.h"

namespace shell {

using engine::Log;

namespace {

// Built from the list, never from a caller's text, so a stored preference can
// only ever name one of these resources.
constexpr std::array<std::string_view, 15> kTableNames = {
    "Localization",
    "Localization-Arabic",
    "Localization-Chinese",
    "Localization-French",
    "Localization-German",
    "Localization-Indonesian",
    "Localization-Italian",
    "Localization-Japanese",
    "Localization-Korean",
    "Localization-Portuguese",
    "Localization-Russian",
    "Localization-Spanish",
    "Localization-Thai",
    "Localization-Turkish",
    "Localization-Vietnamese",
};
// The two lists pair up by index, so a language must hold the same position in both: index 3 joins
// "French" to "Localization-French".
static_assert(kSupportedLanguages[0] == kDefaultLanguage);

std::string StoredLanguageOf(engine::Engine& engine) {
  return engine.prefs().GetString(StringHelper::LANGUAGE, kDefaultLanguage);
}

}  // namespace

LocalizeService::LocalizeService()
    : LocalizeService([] { return device::Device::Current().systemLanguage(); }) {}

LocalizeService::LocalizeService(SystemLanguageSource systemLanguage) : systemLanguage_(std::move(systemLanguage)) {}

std::optional<std::string_view> LocalizeService::TableNameOf(std::string_view language) {
  for (size_t i = 0; i < kSupportedLanguages.size(); ++i) {
    if (kSupportedLanguages[i] == language) return kTableNames[i];
  }
  return std::nullopt;
}

std::optional<std::string> LocalizeService::LoadFunction(std::string_view name) {
  return LoadFunction(engine::Engine::Current(), name);
}

std::optional<std::string> LocalizeService::LoadFunction(engine::Engine& engine, std::string_view name) {
  std::string language(name);
  if (name == Localization::kDefaultTable) {
    language = StoredLanguageOf(engine);
    if (!IsSupportedLanguage(language)) {
      Log::Warning(Log::Line("Localization: the stored language \"", language, "\" has no table; using ",
                             kDefaultLanguage));
      language = kDefaultLanguage;
    }
  }
  const std::optional<std::string_view> table = TableNameOf(language);
  if (!table) {
    Log::Warning(Log::Line("Localization: \"", language, "\" is not a supported language"));
    return std::nullopt;
  }
  // The text is copied out of the resource, so the caller owns its bytes.
  if (const std::string* text = engine.resources().LoadText(*table)) return *text;
  return std::nullopt;
}

void LocalizeService::Init() {
  engine::Engine& engine = engine::Engine::Current();
  Localization& module = engine.Extension<Localization>();
  // Holds on to this engine instead of asking for the current one at each load, so preferences and
  // resources come from the engine whose module this is.
  module.SetLoader([&engine](std::string_view name) { return LoadFunction(engine, name); });

  // HasKey is needed because a missing preference reads as English, which is supported and would
  // end the first run here. This return loads no table; the first lookup does that through the
  // default name.
  if (engine.prefs().HasKey(StringHelper::LANGUAGE) && IsSupportedLanguage(StoredLanguageOf(engine))) return;

  const std::string system = systemLanguage_ ? systemLanguage_() : std::string();
  const std::string_view language = IsSupportedLanguage(system) ? std::string_view(system) : kDefaultLanguage;
  module.LoadTable(language);
  // Storing the choice lets later runs take the early return above.
  module.SetLanguage(language);
}

}  // namespace shell
