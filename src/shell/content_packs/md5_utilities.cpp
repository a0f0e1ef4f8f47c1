/*
 * Turns bytes in memory or a file on disk into hex digests through the platform's digest calls.
 * When no digest comes back, the in-memory forms return an empty string and the file forms an
 * empty optional.
 */
#include "shell/content_packs/md5_utilities.h"

#include "platform/device/digest.h"

namespace shell {

using device::DigestKind;

std::string MD5Utilities::CalculateMD5(std::string_view bytes) {
  return device::HexDigest(DigestKind::kMd5, bytes).value_or("");
}

std::optional<std::string> MD5Utilities::CalculateMD5(const std::filesystem::path& path) {
  return device::HexDigestOfFile(DigestKind::kMd5, path);
}

std::string MD5Utilities::CalculateSHA256(std::string_view bytes) {
  return device::HexDigest(DigestKind::kSha256, bytes).value_or("");
}

std::optional<std::string> MD5Utilities::CalculateSHA256(const std::filesystem::path& path) {
  return device::HexDigestOfFile(DigestKind::kSha256, path);
}

}  // namespace shell
