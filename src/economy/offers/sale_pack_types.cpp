/*
 * Translates the enumeration names written in the sale pack table into values, with one name list
 * per enumeration and a shared linear search. An unknown name gives nullopt, which leaves the
 * reaction to the caller.
 */
#include "economy/offers/sale_pack_types.h"

#include <utility>

namespace economy {
namespace {

template <typename Enum, size_t N>
std::optional<Enum> Find(const std::pair<Enum, std::string_view> (&names)[N], std::string_view name) {
  // The match is exact, case included: "Weekend" is found, "weekend" is not.
  for (const auto& [value, text] : names) {
    if (text == name) return value;
  }
  return std::nullopt;
}

constexpr std::pair<TypeSale, std::string_view> kTypeSaleNames[] = {
    {TypeSale::Starter, "Starter"}, {TypeSale::FlashSale, "FlashSale"}, {TypeSale::Weekday, "Weekday"},
    {TypeSale::Weekend, "Weekend"}, {TypeSale::Config, "Config"},
};
constexpr std::pair<TypeWeekday, std::string_view> kTypeWeekdayNames[] = {
    {TypeWeekday::Even, "Even"},
    {TypeWeekday::Odd, "Odd"},
};
constexpr std::pair<TypeConfigSale, std::string_view> kTypeConfigSaleNames[] = {
    {TypeConfigSale::Halloween, "Halloween"},
    {TypeConfigSale::BlackFriday, "BlackFriday"},
    {TypeConfigSale::Christmas, "Christmas"},
};
// A name being readable does not make the unit usable: SalePackDataModel::CalculateTimeLife counts
// Minute to Week, so a row with Month parses and gets a life time of 0 seconds.
constexpr std::pair<TimeType, std::string_view> kTimeTypeNames[] = {
    {TimeType::Second, "Second"}, {TimeType::Minute, "Minute"}, {TimeType::Hour, "Hour"},
    {TimeType::Day, "Day"},       {TimeType::Week, "Week"},     {TimeType::Month, "Month"},
    {TimeType::Year, "Year"},
};

}  // namespace

std::optional<TypeSale> TypeSaleFromName(std::string_view name) { return Find(kTypeSaleNames, name); }
std::optional<TypeWeekday> TypeWeekdayFromName(std::string_view name) { return Find(kTypeWeekdayNames, name); }
std::optional<TypeConfigSale> TypeConfigSaleFromName(std::string_view name) {
  return Find(kTypeConfigSaleNames, name);
}
std::optional<TimeType> TimeTypeFromName(std::string_view name) { return Find(kTimeTypeNames, name); }

}  // namespace economy
