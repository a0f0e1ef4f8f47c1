#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/picture.h"

namespace ui {

// Pictures that come from outside (avatars and flags from the web, their
// cached copies) are decoded here. Only PNG and JPEG are read, and only up
// to kMaxPictureSide pixels a side, so a hostile file cannot make the game
// allocate without bound.
inline constexpr int kMaxPictureSide = 2048;

// The decoded picture, or nullptr (and `error`, when given) for bytes that
// are not such a picture.
std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, std::string* error = nullptr);

}  // namespace ui
