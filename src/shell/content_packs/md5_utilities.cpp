#include "shell/content_packs/md5_utilities.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <memory>

namespace shell {
namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::string Hex(const unsigned char* digest, unsigned int size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    out.push_back(kDigits[digest[i] >> 4]);
    out.push_back(kDigits[digest[i] & 0x0F]);
  }
  return out;
}

// Feeds `feed` into a digest of `type`; nothing when `feed` fails or the
// library refuses.
template <typename Feed>
std::optional<std::string> Digest(const EVP_MD* type, Feed&& feed) {
  Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1) return std::nullopt;
  auto update = [&](const void* data, size_t size) { return EVP_DigestUpdate(context.get(), data, size) == 1; };
  if (!feed(update)) return std::nullopt;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) return std::nullopt;
  return Hex(digest.data(), size);
}

std::optional<std::string> DigestBytes(const EVP_MD* type, std::string_view bytes) {
  return Digest(type, [&](auto& update) { return update(bytes.data(), bytes.size()); });
}

std::optional<std::string> DigestFile(const EVP_MD* type, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Digest(type, [&](auto& update) {
    std::array<char, 64 * 1024> buffer{};
    while (in) {
      in.read(buffer.data(), buffer.size());
      if (in.gcount() > 0 && !update(buffer.data(), static_cast<size_t>(in.gcount()))) return false;
    }
    return in.eof();
  });
}

}  // namespace

std::string MD5Utilities::CalculateMD5(std::string_view bytes) { return DigestBytes(EVP_md5(), bytes).value_or(""); }

std::optional<std::string> MD5Utilities::CalculateMD5(const std::filesystem::path& path) {
  return DigestFile(EVP_md5(), path);
}

std::string MD5Utilities::CalculateSHA256(std::string_view bytes) {
  return DigestBytes(EVP_sha256(), bytes).value_or("");
}

std::optional<std::string> MD5Utilities::CalculateSHA256(const std::filesystem::path& path) {
  return DigestFile(EVP_sha256(), path);
}

}  // namespace shell
