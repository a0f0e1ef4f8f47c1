#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Digests of content packs, as 32 (MD5) or 64 (SHA-256) lower-case hex
// digits without separators, the form the catalogue pins them in.
//
// MD5 alone no longer protects anything (collisions are cheap), so every pack
// is also held to a SHA-256 pinned beside it; the MD5 is kept because the
// catalogue and the server's tooling are keyed on it.
class MD5Utilities {
 public:
  MD5Utilities() = delete;

  // Bytes in memory. (The std::string and const char* forms keep text from
  // also converting to a path: a file is always named by a path.)
  static std::string CalculateMD5(std::string_view bytes);
  static std::string CalculateMD5(const std::string& bytes) { return CalculateMD5(std::string_view(bytes)); }
  static std::string CalculateMD5(const char* bytes) { return CalculateMD5(std::string_view(bytes)); }
  // The whole file, read as a stream; nothing when it cannot be read.
  static std::optional<std::string> CalculateMD5(const std::filesystem::path& path);

  static std::string CalculateSHA256(std::string_view bytes);
  static std::string CalculateSHA256(const std::string& bytes) { return CalculateSHA256(std::string_view(bytes)); }
  static std::string CalculateSHA256(const char* bytes) { return CalculateSHA256(std::string_view(bytes)); }
  static std::optional<std::string> CalculateSHA256(const std::filesystem::path& path);
};

}  // namespace shell
