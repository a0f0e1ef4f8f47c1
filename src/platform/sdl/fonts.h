#pragma once

#include <optional>
#include <string>

namespace sdl {

// The font files text is drawn with.
struct FontFiles {
  std::string regular;
  std::string bold;  // the regular file again when there is no bold one (drawn emboldened)
};

// Finds the fonts: `setting` when given, else the PERCHLINE_FONT environment
// variable, else DejaVu Sans (fonts-dejavu-core) in the usual font folders.
// A bold file is looked for beside the regular one ("-Bold"). nullopt, with a
// message that says what to install or set, when none is there.
std::optional<FontFiles> FindFonts(const std::string& setting = "", std::string* error = nullptr);

}  // namespace sdl
