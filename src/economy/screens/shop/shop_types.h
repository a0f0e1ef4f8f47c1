#pragma once

#include <cstdint>

namespace economy {

// The skins shop's kind tabs; a pack cell's item kind uses the same numbers.
enum class ShopType : int32_t { Bird = 0, Branch = 1, Theme = 2, Pack = 3 };

}  // namespace economy
