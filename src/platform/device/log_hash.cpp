#include "platform/device/log_hash.h"

#include <openssl/evp.h>

#include <array>

namespace device {

std::string HashForLog(std::string_view secret) {
  if (secret.empty()) return "(empty)";
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(secret.data(), secret.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    return "sha256:?";
  }
  constexpr size_t kHexDigits = 12;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "sha256:";
  for (size_t i = 0; i < kHexDigits / 2; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xf];
  }
  return out;
}

}  // namespace device
