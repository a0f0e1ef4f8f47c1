#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "services/publisher_sdk/core/vantrel_time_utils.h"

namespace publisher_sdk {

// How a typed value is kept in the SDK's store: as JSON text. Decode throws
// (std::runtime_error) when the text is not a value of the type. Other
// types (the logger's queue, the A/B records) give their own
// specialisation with the same two functions.
template <typename T>
struct StoreCodec;

template <>
struct StoreCodec<int> {
  static std::string Encode(int value);
  static int Decode(std::string_view json);
};

template <>
struct StoreCodec<int64_t> {
  static std::string Encode(int64_t value);
  static int64_t Decode(std::string_view json);
};

template <>
struct StoreCodec<bool> {
  static std::string Encode(bool value);
  static bool Decode(std::string_view json);
};

template <>
struct StoreCodec<double> {
  static std::string Encode(double value);
  static double Decode(std::string_view json);
};

// A quoted JSON string; any UTF-8 text is kept as it is.
template <>
struct StoreCodec<std::string> {
  static std::string Encode(const std::string& value);
  static std::string Decode(std::string_view json);
};

// A quoted local date and time with its offset from UTC,
// "2024-05-01T10:20:30.25+02:00"; a text without an offset reads as local
// time, "Z" as UTC.
template <>
struct StoreCodec<VantrelDateTime> {
  static std::string Encode(VantrelDateTime value);
  static VantrelDateTime Decode(std::string_view json);
};

}  // namespace publisher_sdk
