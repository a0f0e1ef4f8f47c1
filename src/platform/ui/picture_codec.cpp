/*
 * Decodes PNG or JPEG bytes into a shared RGBA Picture, with stb_image compiled privately into
 * this unit. Length and header are checked before the pixels are decoded, and a failure at any of
 * these steps returns nullptr with a reason.
 */
#include "platform/ui/picture_codec.h"

#include <climits>
#include <cstring>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// The library's own limit, equal to kMaxPictureSide. Change both together, as the lower one wins.
#define STBI_MAX_DIMENSIONS 2048
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ui {

std::shared_ptr<const Picture> DecodePicture(std::string_view bytes, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const Picture> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (bytes.empty()) return fail("no bytes");
  // stb_image takes the length as an int, so a larger size would not survive the cast below.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("too many bytes");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The header first, so an oversized picture is refused before any pixel
  // memory is taken.
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return fail(stbi_failure_reason());
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
    return fail("picture too large");
  }
  // The last argument forces four channels whatever the file holds; `channels` receives the file's
  // own count, so the size below uses 4.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (!pixels) return fail(stbi_failure_reason());
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::vector<uint8_t> rgba(pixels, pixels + size);
  stbi_image_free(pixels);
  return Picture::Make(width, height, std::move(rgba));
}

}  // namespace ui
