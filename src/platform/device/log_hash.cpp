/*
 * Turns a secret into a short SHA-256 label for logs, with a placeholder when no digest can be
 * computed.
 */
#include "platform/device/log_hash.h"

#include "platform/device/digest.h"

namespace device {

std::string HashForLog(std::string_view secret) {
  if (secret.empty()) return "(empty)";
  const std::optional<std::string> digest = HexDigest(DigestKind::kSha256, secret);
  if (!digest) return "sha256:?";
  constexpr size_t kHexDigits = 12;
  return "sha256:" + digest->substr(0, kHexDigits);
}

}  // namespace device
