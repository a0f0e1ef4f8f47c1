/*
 * Escapes and unescapes URL text, reads a URL's scheme, converts between paths and file URLs, and
 * recognises loopback addresses. The escaping works byte by byte, so a UTF-8 character of several
 * bytes becomes several escapes. Both directions share the helpers that recognise and write one
 * escape.
 */
#include "platform/net/url.h"

#include <cctype>

#include "platform/engine/data/text.h"

namespace net {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape cut short by the end of the text, such as "%4", does not count.
bool IsEscapeAt(std::string_view text, size_t i) {
  return i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0;
}

// The high four bits come first: 0x2F gives "%2F".
void AppendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0xf];
}


}  // namespace

// For a single component: delimiters are escaped too, so "a/b c" becomes "a%2Fb%20c".
std::string EscapeDataString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

// For a whole address: delimiters and valid escapes stay, so a second pass changes nothing. "a
// b%20c%" becomes "a%20b%20c%25".
std::string EscapeUriString(std::string_view text) {
  constexpr std::string_view kNeverInAddress = "\"<>\\^`{|}";
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool bad = c <= 0x20 || c >= 0x7f || kNeverInAddress.find(text[i]) != std::string_view::npos ||
                     (c == '%' && !IsEscapeAt(text, i));
    if (bad) {
      AppendEscaped(out, c);
    } else {
      out += text[i];
    }
  }
  return out;
}

// Decodes in one pass, so "%2541" gives "%41" and not "A". A malformed escape is copied as it
// stands, and so is "+".
std::string UnescapeUrl(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsEscapeAt(text, i)) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Returns the scheme in lower case, or an empty string when there is no "://" or the part before
// it is malformed.
std::string UrlScheme(std::string_view url) {
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

std::string FileUrlFromPath(const std::filesystem::path& path) {
  std::string out = "file://";
  for (char ch : path.string()) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c) || ch == '/') {
      out += ch;
    } else {
      AppendEscaped(out, c);
    }
  }
  return out;
}

std::optional<std::filesystem::path> FilePathFromUrl(std::string_view url) {
  if (!engine::StartsWithNoCase(url, "file://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  // Removes nine of the ten characters, keeping the slash that begins the path. Any other host
  // fails the next check.
  if (engine::StartsWithNoCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string path = UnescapeUrl(rest);
  // An escaped "%00" would otherwise end the path early in system calls.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  return std::filesystem::path(path);
}

bool IsLoopbackAddress(std::string_view ip) {
  constexpr std::string_view kMapped = "::ffff:";
  if (ip.substr(0, kMapped.size()) == kMapped) ip.remove_prefix(kMapped.size());
  return ip == "::1" || ip.substr(0, 4) == "127.";
}

}  // namespace net
