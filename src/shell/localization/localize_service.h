#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/localization/localization.h"
#include "shell/core/singleton_class.h"

namespace engine {
class Engine;
}

namespace shell {

// The start-up service of the language: it tells the localisation module
// where the tables come from and, on the first run, picks the language (the
// system language when a table exists for it, else English). Later runs keep
// the stored choice.
//
// A stored language is only trusted when it is one of SupportedLanguage: the
// preference is player-editable, and it must never reach a resource name.
class LocalizeService : public SingletonClass<LocalizeService> {
 public:
  static constexpr const std::array<std::string_view, 15>& SupportedLanguage = kSupportedLanguages;

  // The system language by its platform name ("German", "Unknown"); matched
  // exactly, so a "ChineseSimplified" would not get the "Chinese" table.
  using SystemLanguageSource = std::function<std::string()>;

  // The system language comes from the engine's device.
  LocalizeService();
  explicit LocalizeService(SystemLanguageSource systemLanguage);

  // Run once before the first scene, with the engine in place.
  void Init();

  // The bytes of a language table, as the module's loader. "Localization" (the
  // module's default) means the stored language. Nothing for a name that is
  // not a supported language.
  static std::optional<std::string> LoadFunction(std::string_view name);
  static std::optional<std::string> LoadFunction(engine::Engine& engine, std::string_view name);
  // The resource of a supported language's table ("Localization",
  // "Localization-French"), or nothing.
  static std::optional<std::string_view> TableNameOf(std::string_view language);

 private:
  SystemLanguageSource systemLanguage_;
};

}  // namespace shell
