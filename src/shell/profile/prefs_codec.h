#pragma once

#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/device/unbiased_clock.h"
#include "platform/engine/data/json.h"
#include "shell/profile/pref_key.h"
#include "shell/profile/versioned_prefs.h"

namespace shell {

// How the game's saved values are spelled in the preference store. The
// spellings are a persisted format shared with every earlier build and with
// the cloud copies of the profile, so they never change.

// --- Tick dates --------------------------------------------------------------
// A signed 64-bit number in decimal text: the low 62 bits count ticks, the top
// two give the kind (00 unspecified, 01 UTC, 10 local). A local value stores
// the UTC ticks of its moment, so it reads back as the same moment in
// whatever zone the device is in then.

int64_t ToBinary(const device::DateTime& time);
// Nothing when the ticks lie outside the calendar.
std::optional<device::DateTime> FromBinary(int64_t data);

std::string EncodeTickDate(const device::DateTime& time);
// Decimal text with optional surrounding blanks and sign; nothing when the
// text is not such a number or not a date.
std::optional<device::DateTime> DecodeTickDate(std::string_view text);

// --- Invariant date text -----------------------------------------------------
// "MM/dd/yyyy HH:mm:ss" (02/29/2024 13:05:09), read back in exactly that form
// as an unspecified value.

std::string FormatInvariantDate(const device::DateTime& time);
std::optional<device::DateTime> ParseInvariantDate(std::string_view text);

// --- Dates under a key -------------------------------------------------------

// The tick date under `key`. A missing key is filled on first read with the
// clock's local now minus `daysBack` days, written in `mode` and flushed, and
// that value is returned as it will read back. A key whose text is no tick
// date is reported and filled the same way.
device::DateTime ReadTickDate(VersionedPrefs& prefs, std::string_view key, int daysBack, WriteMode mode,
                              const device::UnbiasedClock& clock);
// Writes the encoded value in `mode`; the caller flushes.
void WriteTickDate(VersionedPrefs& prefs, std::string_view key, const device::DateTime& time, WriteMode mode);

// The invariant date under `key`, or `fallback` when the key is missing. Text
// that does not parse reads as `fallback` (strict) or the minimum date
// (lenient), and is reported.
device::DateTime ReadInvariantDate(const VersionedPrefs& prefs, std::string_view key,
                                   const device::DateTime& fallback, DateParse parse);
void WriteInvariantDate(VersionedPrefs& prefs, std::string_view key, const device::DateTime& time,
                        WriteMode mode);

// --- JSON text ---------------------------------------------------------------
// Records keep their fields in declaration order and are written without
// blanks: [{"idBird":1,"idSkin":0}].

using Json = engine::OrderedJson;

std::string DumpJson(const Json& value);

// The JSON under `key` as stored text. Empty text (nothing stored yet) is
// nothing, silently; text that is not JSON is nothing and reported.
std::optional<Json> ParseStoredJson(std::string_view key, std::string_view text);

// Whether a JSON number fits a T (anything else does: its reading fails or
// succeeds on its own). A fraction fits when cutting it toward zero does.
template <typename T>
bool JsonNumberFits(const Json& json) {
  if (json.is_number_unsigned()) {
    return json.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
  }
  if (json.is_number_integer()) {
    const auto value = json.get<int64_t>();
    return value >= static_cast<int64_t>(std::numeric_limits<T>::min()) &&
           (value <= 0 || static_cast<uint64_t>(value) <= static_cast<uint64_t>(std::numeric_limits<T>::max()));
  }
  if (json.is_number_float()) {
    const double value = json.get<double>();
    // Compared as doubles: every int32 bound is exact there.
    return value > static_cast<double>(std::numeric_limits<T>::min()) - 1.0 &&
           value < static_cast<double>(std::numeric_limits<T>::max()) + 1.0;
  }
  return true;
}

// Whole-number fields refuse numbers they cannot hold (a stored or
// downloaded 1e308 would otherwise be an out-of-range conversion); a
// fraction within range is cut toward zero, as the library does.
template <typename T>
void ReadJsonNumber(const Json& json, T& out) {
  if (!JsonNumberFits<T>(json)) throw std::out_of_range("a number beyond the field's range");
  json.get_to(out);  // within range the library's cast; otherwise its type error
}

template <typename T>
void ReadJsonField(const Json& json, T& out) {
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4) {
    ReadJsonNumber(json, out);
  } else if constexpr (std::is_same_v<T, std::vector<int>>) {
    if (!json.is_array()) throw std::invalid_argument("a list field is not a list");
    std::vector<int> values(json.size());
    for (size_t i = 0; i < json.size(); ++i) ReadJsonNumber(json[i], values[i]);
    out = std::move(values);
  } else {
    json.get_to(out);
  }
}

// A stored list of records (T converts from JSON, for instance through
// SHELL_JSON_RECORD). Empty text is an empty list; text that is not a list of
// such records reads as an empty list and is reported, whatever part of it
// was readable.
template <typename T>
std::vector<T> ReadJsonList(std::string_view key, std::string_view text) {
  std::optional<Json> json = ParseStoredJson(key, text);
  if (!json) return {};
  if (!json->is_array()) {
    VersionedPrefs::ReportBadValue(key, "holds JSON that is not a list");
    return {};
  }
  try {
    std::vector<T> list;
    ReadJsonField(*json, list);
    return list;
  } catch (const std::exception& error) {
    VersionedPrefs::ReportBadValue(key, std::string("holds a list with an unreadable entry (") + error.what() + ")");
    return {};
  }
}

template <typename T>
std::string WriteJsonList(const std::vector<T>& list) {
  return DumpJson(Json(list));
}

// Declares how a plain record converts, inside the record's namespace:
//
//   struct BirdSkin { int idBird = 0; int idSkin = 0; };
//   SHELL_JSON_RECORD(BirdSkin, idBird, idSkin)
//
// Fields are written in the order named; reading matches fields by name,
// ignores unknown ones and leaves missing ones at their initial values. A
// field of the wrong type, or an entry that is not a record, fails the read.
#define SHELL_JSON_FIELD_OUT(field) json_out[#field] = record_in.field;
#define SHELL_JSON_FIELD_IF_PRESENT(field) \
  if (auto found = json_in.find(#field); found != json_in.end()) ::shell::ReadJsonField(*found, record_out.field);
#define SHELL_JSON_RECORD(Type, ...)                                                             \
  inline void to_json(::shell::Json& json_out, const Type& record_in) {                          \
    ENGINE_JSON_FOR_EACH(SHELL_JSON_FIELD_OUT, __VA_ARGS__)                                      \
  }                                                                                              \
  inline void from_json(const ::shell::Json& json_in, Type& record_out) {                        \
    if (!json_in.is_object()) throw std::invalid_argument("an entry is not a record");           \
    ENGINE_JSON_FOR_EACH(SHELL_JSON_FIELD_IF_PRESENT, __VA_ARGS__)                               \
  }

}  // namespace shell
