#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace net {

// Percent-encodes a value placed inside an address (a path segment, a query
// value): every byte but letters, digits and "-._~" becomes %XX.
std::string EscapeDataString(std::string_view text);

// Percent-encodes only what may not stand in an address at all (blanks,
// control characters, bytes above 127 and "\"<>\\^`{|}"), keeping the
// address's own separators. A "%" already followed by two hex digits is kept
// as an escape; any other "%" is encoded.
std::string EscapeUriString(std::string_view text);

// Decodes every %XX; an incomplete or invalid escape stays as written, and
// "+" stays "+".
std::string UnescapeUrl(std::string_view text);

// The scheme of an address in lower case ("https"), or empty when it has
// none (no letter-first name before "://").
std::string UrlScheme(std::string_view url);

// Whether a numeric address (as curl reports it: "127.0.0.1", "::1",
// "::ffff:127.0.0.1") is this machine's loopback.
bool IsLoopbackAddress(std::string_view ip);

// The "file://" address of a local file, escaped so that FilePathFromUrl
// gives the same path back.
std::string FileUrlFromPath(const std::filesystem::path& path);

// The absolute path named by a "file://" address ("file:///a/b" or
// "file://localhost/a/b", escapes decoded); nothing for another scheme, a
// remote host, a relative path or an escaped NUL.
std::optional<std::filesystem::path> FilePathFromUrl(std::string_view url);

}  // namespace net
