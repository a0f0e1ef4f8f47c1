#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace economy {

// The schedule that puts a sale pack on offer. FlashSale has no schedule of
// its own: a pack of it is never offered.
enum class TypeSale : int32_t { Starter = 0, FlashSale = 1, Weekday = 2, Weekend = 3, Config = 4 };

// Which weekday list a Weekday pack belongs to: Even is offered on Monday,
// Wednesday and Friday, Odd on Tuesday, Thursday and Saturday.
enum class TypeWeekday : int32_t { Even = 0, Odd = 1 };

// The seasonal sale of a Config pack.
enum class TypeConfigSale : int32_t { Halloween = 0, BlackFriday = 1, Christmas = 2 };

// The unit of a sale pack's life time.
enum class TimeType : int32_t { Second = 0, Minute = 1, Hour = 2, Day = 3, Week = 4, Month = 5, Year = 6 };

std::optional<TypeSale> TypeSaleFromName(std::string_view name);
std::optional<TypeWeekday> TypeWeekdayFromName(std::string_view name);
std::optional<TypeConfigSale> TypeConfigSaleFromName(std::string_view name);
std::optional<TimeType> TimeTypeFromName(std::string_view name);

}  // namespace economy
