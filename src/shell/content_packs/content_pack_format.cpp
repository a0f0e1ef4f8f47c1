/*
 * Turns a set of named, typed byte strings into one pack file and back. Write sorts and checks the
 * entries, adds up the table and data sizes, then emits the header, the table and the data in
 * turn. Read checks the header's sizes against the file, then walks the table with one position in
 * the table and one in the data, copying out each entry. Both use the same path and kind checks
 * and the same limits.
 */
#include "shell/content_packs/content_pack_format.h"

#include <algorithm>
#include <cstring>

namespace shell {
namespace {

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Reads little-endian numbers from a span whose length the caller checked.
uint64_t ReadLe(const unsigned char* p, size_t bytes) {
  uint64_t value = 0;
  // The cast comes before the shift because a promoted int could not be shifted by 32 or more.
  // Bytes 2C 01 read as 44 + (1 << 8) = 300.
  for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(p[i]) << (8 * i);
  return value;
}

// Keeps only the low bytes of value and drops the rest silently, so callers must have bounded it
// to the field's width.
void WriteLe(std::string& out, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

bool IsPathChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// Guards the cast from a raw byte to PackEntryKind. A new kind must be added here too, or Read and
// Write both refuse it.
bool KnownKind(uint8_t kind) {
  return kind == static_cast<uint8_t>(PackEntryKind::kSprite) ||
         kind == static_cast<uint8_t>(PackEntryKind::kTemplate) ||
         kind == static_cast<uint8_t>(PackEntryKind::kSkeleton);
}

}  // namespace

std::string_view PackEntryKindName(PackEntryKind kind) {
  switch (kind) {
    case PackEntryKind::kSprite:
      return "sprite";
    case PackEntryKind::kTemplate:
      return "template";
    case PackEntryKind::kSkeleton:
      return "skeleton";
  }
  return "?";
}

std::optional<PackEntryKind> PackEntryKindFromName(std::string_view name) {
  for (PackEntryKind kind : {PackEntryKind::kSprite, PackEntryKind::kTemplate, PackEntryKind::kSkeleton}) {
    if (PackEntryKindName(kind) == name) return kind;
  }
  return std::nullopt;
}

// Binary search, so it relies on entries being sorted by path, as Read leaves them. The pointer
// goes into the vector and must not be kept once entries changes.
const PackEntry* ContentPack::Find(std::string_view path) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), path,
                             [](const PackEntry& entry, std::string_view p) { return entry.path < p; });
  return it != entries.end() && it->path == path ? &*it : nullptr;
}

bool ContentPackFormat::IsValidPath(std::string_view path) {
  if (path.empty() || path.size() > kMaxPathBytes) return false;
  size_t start = 0;
  // The <= gives a trailing slash one more round: for "a/" start becomes 2, equal to the size, and
  // the empty segment there is refused. With no slash left, min turns npos into the path's end.
  while (start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (!std::all_of(segment.begin(), segment.end(), IsPathChar)) return false;
    start = end + 1;
  }
  return true;
}

std::optional<ContentPack> ContentPackFormat::Read(std::string_view bytes, std::string* error) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const uint64_t fileBytes = bytes.size();
  // Must come first: the magic and the header numbers below are read without further length
  // checks.
  if (fileBytes < kHeaderBytes) {
    Fail(error, "shorter than a pack header");
    return std::nullopt;
  }
  if (fileBytes > kMaxPackBytes) {
    Fail(error, "larger than " + std::to_string(kMaxPackBytes) + " bytes");
    return std::nullopt;
  }
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    Fail(error, "not a content pack (bad magic)");
    return std::nullopt;
  }
  const uint64_t version = ReadLe(data + 4, 2);
  if (version != kVersion) {
    Fail(error, "unsupported pack version " + std::to_string(version));
    return std::nullopt;
  }
  if (ReadLe(data + 6, 2) != 0) {
    Fail(error, "reserved header bytes are not zero");
    return std::nullopt;
  }
  const uint64_t entryCount = ReadLe(data + 8, 4);
  const uint64_t tableBytes = ReadLe(data + 12, 4);
  const uint64_t dataBytes = ReadLe(data + 16, 8);
  if (entryCount > kMaxEntries) {
    Fail(error, "too many entries: " + std::to_string(entryCount));
    return std::nullopt;
  }
  const uint64_t afterHeader = fileBytes - kHeaderBytes;
  if (tableBytes > afterHeader) {
    Fail(error, "the table runs past the end of the file");
    return std::nullopt;
  }
  // Subtracting cannot wrap after the check above, whereas adding two sizes from the file could. A
  // 100-byte file with a 30-byte table must declare exactly 100 - 24 - 30 = 46 data bytes.
  if (dataBytes != afterHeader - tableBytes) {
    Fail(error, "the data size does not match the file size");
    return std::nullopt;
  }
  // entryCount is at most 4096 here, so the product cannot overflow, and the reserve below is
  // bounded by what the table could hold.
  if (tableBytes < entryCount * kEntryHeaderBytes) {
    Fail(error, "the table is too small for its entries");
    return std::nullopt;
  }

  const unsigned char* table = data + kHeaderBytes;
  const unsigned char* payload = table + tableBytes;
  ContentPack pack;
  pack.entries.reserve(static_cast<size_t>(entryCount));
  uint64_t cursor = 0;      // inside the table
  uint64_t nextOffset = 0;  // inside the data
  for (uint64_t i = 0; i < entryCount; ++i) {
    const std::string where = "entry " + std::to_string(i) + ": ";
    // cursor never exceeds tableBytes, so the difference cannot wrap. The earlier minimum ignored
    // paths: a 45-byte table passes for two entries, but a 10-byte path in the first leaves 45 -
    // 30 = 15, too little for a second header.
    if (tableBytes - cursor < kEntryHeaderBytes) {
      Fail(error, where + "runs past the end of the table");
      return std::nullopt;
    }
    const unsigned char* e = table + cursor;
    const uint64_t pathBytes = ReadLe(e, 2);
    const uint8_t kind = e[2];
    const uint8_t reserved = e[3];
    const uint64_t offset = ReadLe(e + 4, 8);
    const uint64_t size = ReadLe(e + 12, 8);
    cursor += kEntryHeaderBytes;
    if (pathBytes == 0 || pathBytes > kMaxPathBytes) {
      Fail(error, where + "path length " + std::to_string(pathBytes) + " is out of range");
      return std::nullopt;
    }
    if (tableBytes - cursor < pathBytes) {
      Fail(error, where + "path runs past the end of the table");
      return std::nullopt;
    }
    std::string path(reinterpret_cast<const char*>(table + cursor), static_cast<size_t>(pathBytes));
    cursor += pathBytes;
    if (!IsValidPath(path)) {
      Fail(error, where + "invalid path");
      return std::nullopt;
    }
    // Strictly less refuses a repeat as well as a wrong order; Find's binary search depends on it.
    if (!pack.entries.empty() && !(pack.entries.back().path < path)) {
      Fail(error, where + "paths are not sorted or repeat");
      return std::nullopt;
    }
    if (!KnownKind(kind)) {
      Fail(error, where + "unknown kind " + std::to_string(kind));
      return std::nullopt;
    }
    if (reserved != 0) {
      Fail(error, where + "reserved byte is not zero");
      return std::nullopt;
    }
    if (offset != nextOffset) {
      Fail(error, where + "does not start where the previous entry ended");
      return std::nullopt;
    }
    // offset equals nextOffset here, which is at most dataBytes, so the subtraction cannot wrap. A
    // size of zero passes, even at the very end.
    if (size > dataBytes - offset) {
      Fail(error, where + "runs past the end of the data");
      return std::nullopt;
    }
    nextOffset = offset + size;
    pack.entries.push_back(
        PackEntry{std::move(path), static_cast<PackEntryKind>(kind),
                  std::string(reinterpret_cast<const char*>(payload + offset), static_cast<size_t>(size))});
  }
  if (cursor != tableBytes) {
    Fail(error, "bytes left over at the end of the table");
    return std::nullopt;
  }
  // A pack with no entries gets past this and the check above only if both sizes are zero.
  if (nextOffset != dataBytes) {
    Fail(error, "bytes left over at the end of the data");
    return std::nullopt;
  }
  return pack;
}

std::optional<std::string> ContentPackFormat::Write(std::vector<PackEntry> entries, std::string* error) {
  // Sorting first puts repeats side by side, so comparing neighbours below finds them all.
  std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.path < b.path; });
  if (entries.size() > kMaxEntries) {
    Fail(error, "too many entries: " + std::to_string(entries.size()));
    return std::nullopt;
  }
  uint64_t tableBytes = 0;
  uint64_t dataBytes = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PackEntry& entry = entries[i];
    if (!IsValidPath(entry.path)) {
      Fail(error, "invalid path \"" + entry.path + "\"");
      return std::nullopt;
    }
    if (i > 0 && entries[i - 1].path == entry.path) {
      Fail(error, "path \"" + entry.path + "\" appears twice");
      return std::nullopt;
    }
    if (!KnownKind(static_cast<uint8_t>(entry.kind))) {
      Fail(error, "unknown kind for \"" + entry.path + "\"");
      return std::nullopt;
    }
    // At most 4096 entries of 20 + 255 bytes keep the table near 1.1 MB, well inside its 4-byte
    // size field.
    tableBytes += kEntryHeaderBytes + entry.path.size();
    dataBytes += entry.bytes.size();
  }
  if (kHeaderBytes + tableBytes + dataBytes > kMaxPackBytes) {
    Fail(error, "the pack would be larger than " + std::to_string(kMaxPackBytes) + " bytes");
    return std::nullopt;
  }
  std::string out;
  out.reserve(static_cast<size_t>(kHeaderBytes + tableBytes + dataBytes));
  out.append(kMagic, sizeof kMagic);
  WriteLe(out, kVersion, 2);
  WriteLe(out, 0, 2);
  WriteLe(out, entries.size(), 4);
  WriteLe(out, tableBytes, 4);
  WriteLe(out, dataBytes, 8);
  // Offsets count from the start of the data, not of the file: sizes 5, 0 and 7 give 0, 5 and 5.
  uint64_t offset = 0;
  for (const PackEntry& entry : entries) {
    WriteLe(out, entry.path.size(), 2);
    out.push_back(static_cast<char>(entry.kind));
    out.push_back('\0');
    WriteLe(out, offset, 8);
    WriteLe(out, entry.bytes.size(), 8);
    out += entry.path;
    offset += entry.bytes.size();
  }
  for (const PackEntry& entry : entries) out += entry.bytes;
  return out;
}

}  // namespace shell
