/*
 * Turns a locale name into an English language name by cutting off its language code, lowercasing
 * it and scanning a fixed table. The environment lookup feeds the same conversion, so a process
 * with no locale variable set gets the fallback name.
 */
#include "platform/device/system_language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace device {
namespace {

// ISO 639-1 codes (and the old "iw", "in" and "no" spellings) with the
// English names a phone reports for them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kLanguages{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},     {"de", "German"},
    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},    {"et", "Estonian"},
    {"eu", "Basque"},     {"fi", "Finnish"},    {"fo", "Faroese"},    {"fr", "French"},
    {"he", "Hebrew"},     {"hi", "Hindi"},      {"hr", "SerboCroatian"}, {"hu", "Hungarian"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"is", "Icelandic"},  {"it", "Italian"},
    {"iw", "Hebrew"},     {"ja", "Japanese"},   {"ko", "Korean"},     {"lt", "Lithuanian"},
    {"lv", "Latvian"},    {"nb", "Norwegian"},  {"nl", "Dutch"},      {"nn", "Norwegian"},
    {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},
    {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sk", "Slovak"},  {"sl", "Slovenian"},
    {"sr", "SerboCroatian"}, {"sv", "Swedish"}, {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"}, {"zh", "Chinese"},
}};

}  // namespace

std::string LanguageFromLocale(std::string_view locale) {
  // The language is the part before the territory, the code set and the modifier.
  const size_t end = locale.find_first_of("_.@-");
  // "pt_BR" is cut at index 2 to "pt". With no separator, find_first_of returns npos and substr
  // keeps the whole name, so "C" becomes "c" below and matches no row.
  std::string code(locale.substr(0, end));
  // tolower is undefined for negative values other than EOF, so each byte goes in as an unsigned
  // char.
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [iso, name] : kLanguages) {
    if (code == iso) return std::string(name);
  }
  return "Unknown";
}

std::string SystemLocaleFromEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset, so an empty LC_ALL does not hide LANG.
    if (value && *value) return value;
  }
  return "";
}

std::string SystemLanguageFromEnvironment() { return LanguageFromLocale(SystemLocaleFromEnvironment()); }

}  // namespace device
