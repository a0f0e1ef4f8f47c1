#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sdl {

// A face for the letters the main font lacks.
struct FallbackFace {
  std::string regular;
  std::string bold;  // the regular file again when there is no bold one (drawn emboldened)
  long index = 0;    // the face's number inside a font collection (.ttc)
  // Which letters it is for: "ja", "ko", "zh" (the Han letters of one
  // language, so each table draws its own forms) or "th".
  std::string language;
};

// The font files text is drawn with.
struct FontFiles {
  std::string regular;
  std::string bold;  // the regular file again when there is no bold one (drawn emboldened)
  // Tried in order for the letters the main font lacks.
  std::vector<FallbackFace> fallbacks;
};

// Finds the fonts: `setting` when given, else the PERCHLINE_FONT environment
// variable, else DejaVu Sans (fonts-dejavu-core) in the usual font folders.
// A bold file is looked for beside the regular one ("-Bold"). nullopt, with a
// message that says what to install or set, when none is there.
//
// Whatever the main font, the fallbacks are Noto Sans CJK (fonts-noto-cjk)
// for Chinese, Japanese and Korean and Loma (fonts-thai-tlwg) for Thai, when
// they are installed; without them those letters draw as empty boxes.
std::optional<FontFiles> FindFonts(const std::string& setting = "", std::string* error = nullptr);

}  // namespace sdl
