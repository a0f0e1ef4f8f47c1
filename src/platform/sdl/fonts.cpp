/*
 * Chooses font files by testing paths on disk, without opening them as fonts. The main font comes
 * from the setting, the environment or the usual folders, and the first source that names a file
 * decides. Fallback faces are looked up separately once a main font is found, and their list may
 * be empty. Where a bold file is missing the regular path is repeated, and that equality tells the
 * user of the result to embolden.
 */
#include "platform/sdl/fonts.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sdl {
namespace {

// The error_code form makes a missing or unreadable path count as no file instead of throwing.
bool IsFile(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// "a/Sans.ttf" leads to "a/Sans-Bold.ttf", or to the regular path again if that is no file.
std::string BoldBeside(const std::filesystem::path& regular) {
  const std::string stem = regular.stem().string();
  const std::filesystem::path bold = regular.parent_path() / (stem + "-Bold" + regular.extension().string());
  return IsFile(bold) ? bold.string() : regular.string();
}

std::vector<std::filesystem::path> FontFolders() {
  std::vector<std::filesystem::path> folders = {
      "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
      "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/usr/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    folders.push_back(std::filesystem::path(home) / ".local/share/fonts");
    folders.push_back(std::filesystem::path(home) / ".fonts");
  }
  return folders;
}

// The first of `names` under any of `folders` (or their subfolders named in
// `names`), or "".
std::string FindFile(const std::vector<std::filesystem::path>& folders, const std::vector<std::string>& names) {
  // Folders are the outer loop, so a later name in an early folder wins over the first name in a
  // later one.
  for (const auto& folder : folders) {
    for (const std::string& name : names) {
      if (IsFile(folder / name)) return (folder / name).string();
    }
  }
  return "";
}

std::vector<FallbackFace> FindFallbacks() {
  std::vector<FallbackFace> faces;
  const std::vector<std::filesystem::path> folders = {"/usr/share/fonts/opentype", "/usr/share/fonts/truetype",
                                                       "/usr/share/fonts", "/usr/local/share/fonts"};
  // One collection holds the Japanese, Korean and Simplified Chinese faces
  // (numbers 0, 1 and 2).
  const std::string cjk = FindFile(folders, {"noto/NotoSansCJK-Regular.ttc", "NotoSansCJK-Regular.ttc"});
  if (!cjk.empty()) {
    // The bold collection is opened with the same face numbers, so its faces must be in the same
    // order as the regular one's.
    std::string bold = FindFile(folders, {"noto/NotoSansCJK-Bold.ttc", "NotoSansCJK-Bold.ttc"});
    if (bold.empty()) bold = cjk;
    faces.push_back({cjk, bold, 0, "ja"});
    faces.push_back({cjk, bold, 1, "ko"});
    faces.push_back({cjk, bold, 2, "zh"});
  }
  const std::string thai = FindFile(folders, {"tlwg/Loma.ttf", "Loma.ttf"});
  if (!thai.empty()) {
    std::string bold = FindFile(folders, {"tlwg/Loma-Bold.ttf", "Loma-Bold.ttf"});
    if (bold.empty()) bold = thai;
    faces.push_back({thai, bold, 0, "th"});
  }
  return faces;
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
    // A named file that is missing ends the search, so a mistyped path is reported rather than
    // hidden behind DejaVu.
    if (!IsFile(chosen)) {
      if (error) *error = "The font file \"" + chosen + "\" named by " + source + " does not exist";
      return std::nullopt;
    }
    return FontFiles{chosen, BoldBeside(chosen), FindFallbacks()};
  }
  for (const auto& folder : FontFolders()) {
    const auto regular = folder / "DejaVuSans.ttf";
    if (IsFile(regular)) return FontFiles{regular.string(), BoldBeside(regular), FindFallbacks()};
  }
  if (error) {
    *error =
        "No font for text: DejaVuSans.ttf is in none of the usual font folders. Install fonts-dejavu-core "
        "(apt-get install fonts-dejavu-core) or set PERCHLINE_FONT to a .ttf file";
  }
  return std::nullopt;
}

}  // namespace sdl
