#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// What a pack entry holds, which decides how its bytes are read: a sprite
// drawing (the pack's "texture"), a template of objects, or skeleton data.
// The payloads are JSON text.
enum class PackEntryKind : uint8_t { kSprite = 1, kTemplate = 2, kSkeleton = 3 };

std::string_view PackEntryKindName(PackEntryKind kind);
std::optional<PackEntryKind> PackEntryKindFromName(std::string_view name);

struct PackEntry {
  std::string path;
  PackEntryKind kind = PackEntryKind::kSprite;
  std::string bytes;

  bool operator==(const PackEntry&) const = default;
};

// The entries of one pack file, sorted by path, each path once.
struct ContentPack {
  std::vector<PackEntry> entries;

  const PackEntry* Find(std::string_view path) const;
};

// A content pack file ("<packName>.ndata"). Every number is little-endian.
//
//   header, 24 bytes   magic "PLPK", version u16 (1), reserved u16 (0),
//                      entry count u32, table size u32, data size u64
//   table              per entry: path length u16, kind u8, reserved u8 (0),
//                      offset u64, size u64, then the path's bytes
//   data               the entries' bytes back to back, in table order
//
// There is exactly one valid file for a set of entries: the table is sorted by
// path with no repeats, each entry starts where the one before it ended, the
// first at offset 0, and the file ends where the last entry does. So the
// writer's output is reproducible (the catalogue pins its digests) and the
// reader can refuse anything else.
//
// The reader treats the bytes as hostile even though the caller checked their
// digests first: every count, length and offset is checked against what is
// left before it is used, and a file that fails any check is refused whole.
class ContentPackFormat {
 public:
  ContentPackFormat() = delete;

  static constexpr char kMagic[4] = {'P', 'L', 'P', 'K'};
  static constexpr uint16_t kVersion = 1;
  static constexpr size_t kHeaderBytes = 24;
  static constexpr size_t kEntryHeaderBytes = 20;
  // A whole pack (also the most a download may bring), entries of one pack,
  // and bytes of one path.
  static constexpr uint64_t kMaxPackBytes = 16ull << 20;
  static constexpr uint32_t kMaxEntries = 4096;
  static constexpr size_t kMaxPathBytes = 255;

  // Relative paths of letters, digits, '_', '-' and '.', in segments joined by
  // '/': no empty segment, no "." or "..", no leading or trailing '/'.
  static bool IsValidPath(std::string_view path);

  // The pack, or nothing and the first failed check in `error`.
  static std::optional<ContentPack> Read(std::string_view bytes, std::string* error = nullptr);

  // The file of these entries (sorted here), or nothing and `error` for an
  // invalid path, a repeated path, an unknown kind or a pack over the limits.
  static std::optional<std::string> Write(std::vector<PackEntry> entries, std::string* error = nullptr);
};

}  // namespace shell
