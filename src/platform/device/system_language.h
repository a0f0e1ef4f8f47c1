#pragma once

#include <string>
#include <string_view>

namespace device {

// The language of a POSIX locale name ("vi_VN.UTF-8", "pt_BR", "zh_TW@x")
// by the English name the game's language tables use: "English", "Arabic",
// "Chinese", "French", "German", "Indonesian", "Italian", "Japanese",
// "Korean", "Portuguese", "Russian", "Spanish", "Thai", "Turkish",
// "Vietnamese", and the other languages a phone may report ("Dutch",
// "Polish", ...). "Unknown" for "C", "POSIX", an empty name and any language
// not in the table. Every kind of Chinese is "Chinese".
std::string LanguageFromLocale(std::string_view locale);

// The process's locale name as set ("fa_IR.UTF-8"): the first non-empty one
// of LC_ALL, LC_MESSAGES and LANG; empty when none is set.
std::string SystemLocaleFromEnvironment();

// The language of that locale (LanguageFromLocale).
std::string SystemLanguageFromEnvironment();

}  // namespace device
