/*
 * Computes MD5 and SHA-256 digests through OpenSSL's EVP interface. Both public functions pass a
 * feeding callback to one shared routine, which sets up the context, lets the callback push bytes
 * in, then finishes and turns the result into hex.
 */
#include "platform/device/digest.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace device {
namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const EVP_MD* TypeOf(DigestKind kind) { return kind == DigestKind::kMd5 ? EVP_md5() : EVP_sha256(); }

std::string Hex(const unsigned char* digest, unsigned int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // The high half goes first: 0xAF becomes "af".
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 0x0F]);
  }
  return out;
}

// Feeds `feed` into a digest of `kind`; nothing when `feed` fails or the
// library refuses.
template <typename Feed>
std::optional<std::string> Digest(DigestKind kind, Feed&& feed) {
  Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), TypeOf(kind), nullptr) != 1) return std::nullopt;
  auto update = [&](const void* data, size_t size) { return EVP_DigestUpdate(context.get(), data, size) == 1; };
  if (!feed(update)) return std::nullopt;
  // Has room for the largest digest; the final call sets `size` to the bytes in use, 16 for MD5.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) return std::nullopt;
  return Hex(digest.data(), size);
}

}  // namespace

std::optional<std::string> HexDigest(DigestKind kind, std::string_view bytes) {
  return Digest(kind, [&](auto& update) { return update(bytes.data(), bytes.size()); });
}

std::optional<std::string> HexDigestOfFile(DigestKind kind, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Digest(kind, [&](auto& update) {
    std::array<char, 64 * 1024> buffer{};
    while (in) {
      // The last read usually falls short and sets the fail bit, yet gcount still tells what came:
      // 70000 bytes arrive as 65536 and then 4464.
      in.read(buffer.data(), buffer.size());
      if (in.gcount() > 0 && !update(buffer.data(), static_cast<size_t>(in.gcount()))) return false;
    }
    // Tells the end of the file from a read error, which ends the loop as well.
    return in.eof();
  });
}

}  // namespace device
