/*
 * Looks up display texts by key and offers the text helpers that go with them. Tables of
 * tab-separated lines are parsed, then merged into one map in which later entries replace earlier
 * ones; the first lookup loads the default table if no load was attempted before. The chosen
 * language is kept apart from the texts, cached here and stored in the prefs. Subscribers are told
 * to fetch their texts again only through LocalizeAll. The case helpers work on UTF-8 by code
 * point and copy rich-text tags unchanged.
 */
#include "shell/localization/localization.h"

#include <algorithm>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/storage/prefs.h"
#include "platform/engine/scene/resources.h"
#include "shell/profile/use_profile.h"

namespace shell {

using engine::Log;

// The match is exact, including upper and lower case.
bool IsSupportedLanguage(std::string_view name) {
  return std::find(kSupportedLanguages.begin(), kSupportedLanguages.end(), name) != kSupportedLanguages.end();
}

// ---- language tables ----

namespace {

// Undoes the table's escapes; nothing when an escape is not one of \n \t \\.
std::optional<std::string> Unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    // A backslash at the very end has nothing to escape; it is refused here before the next read
    // would go past the text.
    if (i + 1 == raw.size()) return std::nullopt;
    // Takes the escaped character along with its backslash, so two backslashes followed by n give
    // one backslash and the letter n, not a line break.
    switch (raw[++i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

// A malformed line costs only itself: it is noted in errors and parsing goes on with the next.
// Entries keep the order of the text, which decides who wins among repeated keys.
LanguageTable ParseLanguageTable(std::string_view text) {
  LanguageTable table;
  // Without this a leading byte order mark would become part of the first key.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::set<std::string, std::less<>> seen;
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // text.
    ++lineNumber;
    // Drops the carriage return of CRLF line ends, which would otherwise end up in the value.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // IsBlank goes first because it also catches the empty line, on which front() would be
    // undefined. A # starts a comment only in the first column.
    if (IsBlank(line) || line.front() == '#') continue;

    const auto problem = [&](std::string_view what) {
      table.errors.push_back(Log::Line("line ", lineNumber, ": ", what));
    };
    // Only the first tab separates; further tabs belong to the text. Nothing after the tab gives
    // an empty text, which is valid.
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      problem("no tab between key and text");
      continue;
    }
    const std::string_view key = line.substr(0, tab);
    if (key.empty() || key.find(' ') != std::string_view::npos) {
      problem("the key is empty or holds a space");
      continue;
    }
    std::optional<std::string> value = Unescape(line.substr(tab + 1));
    if (!value) {
      problem(Log::Line("\"", key, "\" has a backslash that is not \\n, \\t or \\\\"));
      continue;
    }
    // A repeated key is reported but still added, so the later text wins when the table is merged.
    if (!seen.insert(std::string(key)).second) problem(Log::Line("\"", key, "\" is given again"));
    table.entries.emplace_back(std::string(key), std::move(*value));
  }
  return table;
}

// ---- text helpers ----

namespace {

// The slot "{N}" starting at `pos`: its number and the position after it.
std::optional<std::pair<size_t, size_t>> SlotAt(std::string_view text, size_t pos) {
  if (text[pos] != '{') return std::nullopt;
  size_t i = pos + 1;
  size_t number = 0;
  // Six digits is far beyond any table and keeps the number from overflowing.
  while (i < text.size() && i - pos <= 6 && text[i] >= '0' && text[i] <= '9') {
    number = number * 10 + static_cast<size_t>(text[i] - '0');
    ++i;
  }
  // At least one digit and a closing brace are required. "{12}" at position 0 gives number 12 and
  // next position 4, while "{}" and a number of seven digits are no slots.
  if (i == pos + 1 || i >= text.size() || text[i] != '}') return std::nullopt;
  return std::pair{number, i + 1};
}

}  // namespace

// Inserted arguments are not scanned again, so braces inside them stay as they are. A slot without
// an argument is copied literally: "{0}/{2}" with "5" and "10" gives "5/{2}".
std::string FormatText(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  size_t i = 0;
  while (i < format.size()) {
    if (auto slot = SlotAt(format, i); slot && slot->first < args.size()) {
      out += args[slot->first];
      i = slot->second;
    } else {
      out += format[i++];
    }
  }
  return out;
}

// The set makes the result ascending and free of repeats: "{1} {0} {1}" gives 0 and 1.
std::vector<int> PlaceholdersOf(std::string_view text) {
  std::set<int> found;
  for (size_t i = 0; i < text.size(); ++i) {
    if (auto slot = SlotAt(text, i)) found.insert(static_cast<int>(slot->first));
  }
  return {found.begin(), found.end()};
}

namespace {

// Reads one code point at `pos`; a malformed sequence reads as its first byte
// alone (returned as a value above the Unicode range so no mapping touches it).
constexpr char32_t kRawByte = 0x110000;

char32_t Decode(std::string_view s, size_t pos, size_t& length) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  // Stays 1 until a whole sequence has been verified, so after a malformed lead byte the caller
  // resumes at the very next byte.
  length = 1;
  if (lead < 0x80) return lead;
  size_t extra = 0;
  char32_t cp = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kRawByte + lead;
  }
  // A sequence cut off by the end of the text counts as malformed, which keeps the loop below
  // within bounds.
  if (pos + extra >= s.size()) return kRawByte + lead;
  for (size_t k = 1; k <= extra; ++k) {
    if ((byte(pos + k) & 0xC0) != 0x80) return kRawByte + lead;
    // Each continuation byte adds six bits. For C3 A9 the lead leaves 3, and 3 * 64 + 0x29 gives
    // 0xE9.
    cp = (cp << 6) | (byte(pos + k) & 0x3F);
  }
  length = extra + 1;
  return cp;
}

void Encode(char32_t cp, std::string& out) {
  // A byte that Decode marked as raw goes back out as the same byte, so malformed input is not
  // altered by a case change.
  if (cp >= kRawByte) {
    out += static_cast<char>(cp - kRawByte);
  } else if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Splits the bits the way Decode joins them: 0xE9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool In(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }
bool Odd(char32_t c) { return (c & 1) != 0; }

// Maps one code point to one code point, so a letter whose capital would take two, such as U+00DF,
// stays as it is. Whatever no range covers is returned unchanged.
char32_t UpperOf(char32_t c) {
  if (In(c, 'a', 'z')) return c - 0x20;
  if (c < 0x80) return c;
  // 0xF7 is the division sign, which sits among the letters but has no case.
  if (In(c, 0xE0, 0xFE) && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  // Latin Extended-A: pairs, upper case first, with the odd runs shifted by one.
  if (In(c, 0x100, 0x12F) || In(c, 0x132, 0x137) || In(c, 0x14A, 0x177)) return Odd(c) ? c - 1 : c;
  // In these runs the capitals have the odd numbers: U+013A is even and becomes U+0139. In the
  // runs above, the capitals are the even ones.
  if (In(c, 0x139, 0x148) || In(c, 0x179, 0x17E)) return Odd(c) ? c : c - 1;
  if (c == 0x131) return 'I';
  if (c == 0x17F) return 'S';
  // Vietnamese horn letters and the pinyin tone vowels of Latin Extended-B.
  if (c == 0x1A1 || c == 0x1B0) return c - 1;
  if (In(c, 0x1CD, 0x1DC)) return Odd(c) ? c : c - 1;
  // Greek.
  if (In(c, 0x3B1, 0x3C9)) return c == 0x3C2 ? 0x3A3 : c - 0x20;
  if (c == 0x3AC) return 0x386;
  // The accented Greek letters do not share the offset of the plain ones: 0x3AD - 0x25 gives
  // 0x388.
  if (In(c, 0x3AD, 0x3AF)) return c - 0x25;
  if (c == 0x3CC) return 0x38C;
  if (In(c, 0x3CD, 0x3CE)) return c - 0x3F;
  // Cyrillic.
  if (In(c, 0x430, 0x44F)) return c - 0x20;
  if (In(c, 0x450, 0x45F)) return c - 0x50;
  if (In(c, 0x460, 0x481) || In(c, 0x48A, 0x4BF) || In(c, 0x4D0, 0x52F)) return Odd(c) ? c - 1 : c;
  if (In(c, 0x4C1, 0x4CE)) return Odd(c) ? c : c - 1;
  if (c == 0x4CF) return 0x4C0;
  // Latin Extended Additional (most of Vietnamese).
  if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) return Odd(c) ? c - 1 : c;
  // Full-width Latin.
  if (In(c, 0xFF41, 0xFF5A)) return c - 0x20;
  return c;
}

char32_t LowerOf(char32_t c) {
  if (In(c, 'A', 'Z')) return c + 0x20;
  if (c < 0x80) return c;
  if (In(c, 0xC0, 0xDE) && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  // The gaps between these ranges are code points that do not follow the pair pattern; 0x130 and
  // 0x178, for example, have lines of their own.
  if (In(c, 0x100, 0x12F) || In(c, 0x132, 0x137) || In(c, 0x14A, 0x177)) return Odd(c) ? c : c + 1;
  if (In(c, 0x139, 0x148) || In(c, 0x179, 0x17E)) return Odd(c) ? c + 1 : c;
  if (c == 0x130) return 'i';
  if (c == 0x1A0 || c == 0x1AF) return c + 1;
  if (In(c, 0x1CD, 0x1DC)) return Odd(c) ? c + 1 : c;
  if (c == 0x1E9E) return 0xDF;
  // 0x3A2 is unassigned, a hole in the row of capitals opposite the final sigma.
  if (In(c, 0x391, 0x3A9) && c != 0x3A2) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  if (In(c, 0x388, 0x38A)) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (In(c, 0x38E, 0x38F)) return c + 0x3F;
  if (In(c, 0x410, 0x42F)) return c + 0x20;
  if (In(c, 0x400, 0x40F)) return c + 0x50;
  if (In(c, 0x460, 0x481) || In(c, 0x48A, 0x4BF) || In(c, 0x4D0, 0x52F)) return Odd(c) ? c : c + 1;
  if (In(c, 0x4C1, 0x4CE)) return Odd(c) ? c + 1 : c;
  if (c == 0x4C0) return 0x4CF;
  if (In(c, 0x1E00, 0x1E95) || In(c, 0x1EA0, 0x1EFF)) return Odd(c) ? c : c + 1;
  if (In(c, 0xFF21, 0xFF3A)) return c + 0x20;
  return c;
}

// Length of a rich-text tag at `pos` ("<color=#fff>", "</b>"), or 0.
size_t TagLength(std::string_view s, size_t pos) {
  // A tag needs a letter or a slash right after the bracket, so the sign in "a < b" stays ordinary
  // text.
  if (s[pos] != '<' || pos + 1 >= s.size()) return 0;
  const char next = s[pos + 1];
  const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
  if (!letter && next != '/') return 0;
  // Meeting another opening bracket first means this one was never closed, and it is then treated
  // as text.
  const size_t close = s.find_first_of("<>", pos + 1);
  if (close == std::string_view::npos || s[close] != '>') return 0;
  return close - pos + 1;
}

// Maps every letter outside tags; `first` (when given) maps the first letter.
template <typename Map, typename FirstMap>
std::string MapText(std::string_view text, Map map, FirstMap first) {
  std::string out;
  out.reserve(text.size());
  bool atFirst = true;
  size_t i = 0;
  while (i < text.size()) {
    if (size_t tag = TagLength(text, i)) {
      out.append(text.substr(i, tag));
      i += tag;
      continue;
    }
    size_t length = 1;
    const char32_t cp = Decode(text, i, length);
    Encode(atFirst ? first(cp) : map(cp), out);
    // The first code point outside a tag uses up `first`, whether it is a letter or not; tags
    // before it do not count.
    atFirst = false;
    i += length;
  }
  return out;
}

}  // namespace

std::string ToUpperText(std::string_view text) { return MapText(text, UpperOf, UpperOf); }
std::string ToLowerText(std::string_view text) { return MapText(text, LowerOf, LowerOf); }
// The rest is lowered as well: "<b>hELLO</b>" becomes "<b>Hello</b>".
std::string FirstUpperText(std::string_view text) { return MapText(text, LowerOf, UpperOf); }

// ---- the module ----

Localization::Localization(engine::Engine& engine)
    : engine_(engine), loader_([&engine](std::string_view name) -> std::optional<std::string> {
        if (const std::string* text = engine.resources().LoadText(name)) return *text;
        return std::nullopt;
      }) {}

Localization& Localization::Current() { return engine::Engine::Current().Extension<Localization>(); }

void Localization::SetLoader(Loader loader) { loader_ = std::move(loader); }

bool Localization::LoadTable(std::string_view tableName) {
  // Set before the outcome is known: a missing table is not looked for again on every lookup, and
  // a table loaded explicitly beforehand keeps EnsureLoaded from bringing in the default one.
  loaded_ = true;
  std::optional<std::string> bytes = loader_ ? loader_(tableName) : std::nullopt;
  if (!bytes) {
    Log::Error(Log::Line("Localization: no table \"", tableName, "\""));
    return false;
  }
  MergeTable(*bytes, tableName);
  return true;
}

void Localization::MergeTable(std::string_view text, std::string_view source) {
  LanguageTable table = ParseLanguageTable(text);
  for (const std::string& error : table.errors) Log::Warning(Log::Line("Localization \"", source, "\" ", error));
  // Keys the new table lacks keep the text they had, so tables add up instead of replacing each
  // other.
  for (auto& [key, value] : table.entries) texts_.insert_or_assign(std::move(key), std::move(value));
}

void Localization::EnsureLoaded() {
  if (!loaded_) LoadTable(kDefaultTable);
}

// An unsupported stored value is answered with the default but left as it is in the prefs.
std::string Localization::StoredLanguage() const {
  std::string stored = engine_.prefs().GetString(StringHelper::LANGUAGE, kDefaultLanguage);
  return IsSupportedLanguage(stored) ? stored : std::string(kDefaultLanguage);
}

const std::string& Localization::language() {
  // Read from the prefs once; afterwards only SetLanguage changes the answer.
  if (!language_) language_ = StoredLanguage();
  return *language_;
}

// A refused name leaves both the cached and the stored language alone. Success changes only those
// two: no table is loaded and no subscriber is notified.
bool Localization::SetLanguage(std::string_view name) {
  if (!IsSupportedLanguage(name)) {
    Log::Warning(Log::Line("Localization: \"", name, "\" is not a supported language"));
    return false;
  }
  language_ = std::string(name);
  engine::Prefs& prefs = engine_.prefs();
  prefs.SetString(StringHelper::LANGUAGE, name);
  prefs.Save();
  return true;
}

std::string Localization::Get(std::string_view key) {
  if (key.empty()) return {};
  EnsureLoaded();
  if (auto it = texts_.find(key); it != texts_.end()) return it->second;
  // The insert succeeds only the first time, so a text that is asked for again and again is
  // reported once. The key itself then serves as the visible text.
  if (reportedMissing_.emplace(key).second) {
    engine::MissingNames::Of(engine_).Report(engine::NameKind::kText, key);
    Log::Warning(Log::Line("Localization: no text for \"", key, "\" in ", language()));
  }
  return std::string(key);
}

bool Localization::Has(std::string_view key) {
  EnsureLoaded();
  return texts_.find(key) != texts_.end();
}

// Call this after changing language or tables, since neither SetLanguage nor LoadTable does it.
void Localization::LocalizeAll() { relocalize_.OnNext(engine::Unit{}); }

engine::Subscription Localization::OnLocalize(std::function<void()> relocalize) {
  return relocalize_.Subscribe([relocalize = std::move(relocalize)](const engine::Unit&) { relocalize(); });
}

}  // namespace shell
