#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace device {

enum class DigestKind { kMd5, kSha256 };

// A digest as lower-case hex digits without separators: 32 for MD5, 64 for
// SHA-256. Nothing when the crypto library refuses the work.
std::optional<std::string> HexDigest(DigestKind kind, std::string_view bytes);
// The whole file, read as a stream (a pack of any size stays out of memory);
// nothing when it cannot be read to its end.
std::optional<std::string> HexDigestOfFile(DigestKind kind, const std::filesystem::path& path);

}  // namespace device
