#pragma once

#include <span>

#include "shell/profile/use_profile.h"

namespace shell {

// Every stored property of UseProfile with its row of the key table
// (ProfileKeys), for code that walks the profile as data rather than calling
// it by name: its test, which checks each property against its row. A
// property whose accessor reads its row in a way of its own (LastTimeSyncName,
// returned in UTC) is not listed.
template <typename Row, typename Value, typename Arg = Value>
struct ProfileProperty {
  const char* name;
  const Row* row;
  Value (UseProfile::*get)() const;
  void (UseProfile::*set)(Arg);
};

using IntProperty = ProfileProperty<IntKey, int>;
using StockProperty = ProfileProperty<StockKey, int>;
using BoolProperty = ProfileProperty<BoolKey, bool>;
using FloatProperty = ProfileProperty<FloatKey, float>;
using TextProperty = ProfileProperty<TextKey, std::string, std::string_view>;
using TickProperty = ProfileProperty<TickKey, device::DateTime, const device::DateTime&>;
using InvariantProperty = ProfileProperty<InvariantKey, device::DateTime, const device::DateTime&>;

// The property `name` over the row of the same name; _AS names another row
// (a second name for one stored value).
#define SHELL_PROFILE_PROPERTY(name) {#name, &ProfileKeys::name, &UseProfile::name, &UseProfile::Set##name}
#define SHELL_PROFILE_PROPERTY_AS(name, row) {#name, &ProfileKeys::row, &UseProfile::name, &UseProfile::Set##name}

struct ProfileProperties {
  static std::span<const IntProperty> Ints();
  static std::span<const StockProperty> Stocks();
  static std::span<const BoolProperty> Bools();
  static std::span<const FloatProperty> Floats();
  static std::span<const TextProperty> Texts();
  static std::span<const TickProperty> Ticks();
  static std::span<const InvariantProperty> Invariants();
};

}  // namespace shell
