#include "platform/sdl/fonts.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sdl {
namespace {

bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

std::string BoldBeside(const std::filesystem::path& regular) {
  const std::string stem = regular.stem().string();
  const std::filesystem::path bold = regular.parent_path() / (stem + "-Bold" + regular.extension().string());
  return IsFile(bold) ? bold.string() : regular.string();
}

}  // namespace

std::optional<FontFiles> FindFonts(const std::string& setting, std::string* error) {
  std::string chosen = setting;
  std::string source = "the font setting";
  if (chosen.empty()) {
    if (const char* env = std::getenv("PERCHLINE_FONT"); env && *env) {
      chosen = env;
      source = "PERCHLINE_FONT";
    }
  }
  if (!chosen.empty()) {
    if (!IsFile(chosen)) {
      if (error) *error = "The font file \"" + chosen + "\" named by " + source + " does not exist";
      return std::nullopt;
    }
    return FontFiles{chosen, BoldBeside(chosen)};
  }
  std::vector<std::filesystem::path> folders = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
      "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.push_back(std::filesystem::path(home) / ".fonts");
  }
  for (const auto& folder : folders) {
    const auto regular = folder / "DejaVuSans.ttf";
    if (IsFile(regular)) return FontFiles{regular.string(), BoldBeside(regular)};
  }
  if (error) {
    *error =
        "No font for text: DejaVuSans.ttf is in none of the usual font folders. Install fonts-dejavu-core "
        "(apt-get install fonts-dejavu-core) or set PERCHLINE_FONT to a .ttf file";
  }
  return std::nullopt;
}

}  // namespace sdl
