/*
 * Writes a picture as a four-channel PNG after making the folders it goes into. The stb
 * implementation macro must be defined in just one source file of a program, or the linker finds
 * the functions twice.
 */
#include <cstdio>

#include "platform/sdl/renderer.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_UNUSED
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace sdl {

bool WritePng(const ui::Picture& picture, const std::filesystem::path& path, std::string* error) {
  if (!picture.valid()) {
    if (error) *error = "No pixels to write";
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // The last argument is the row length in bytes, so rows must be packed at four bytes a pixel.
  if (!stbi_write_png(path.string().c_str(), picture.width, picture.height, 4, picture.rgba.data(), picture.width * 4)) {
    if (error) *error = "Cannot write \"" + path.string() + "\"";
    return false;
  }
  return true;
}

}  // namespace sdl
