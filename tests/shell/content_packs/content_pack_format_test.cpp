/*
 * Tests for the binary content pack container and for the asset bundle decoded from it. The first
 * group writes a small sample pack and reads it back, then damages or shortens the bytes and
 * expects a refusal. The second group hands the same sample to AssetBundle::Decode and checks the
 * typed assets, the links from templates to their parts, and that one bad entry spoils the whole
 * pack. Damage is done at fixed byte offsets, so the offset constants must follow the layout that
 * the writer produces.
 */
#include "shell/content_packs/content_pack_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/anim/skeleton_data.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/support/content_pack_fixtures.h"

namespace shell {
namespace {

using testing::PackBytes;
using testing::SkeletonEntry;
using testing::SpriteEntry;
using testing::TemplateEntry;

// Deliberately not in path order: the template comes first although its path sorts last, so
// missing sorting is noticed. The template refers to decor/sofa and birds/spix, both present,
// which linking needs. The offset tests rely on birds/spix being the smallest path.
std::vector<PackEntry> SampleEntries() {
  return {TemplateEntry("templates/corner", "decor/sofa", "birds/spix"), SpriteEntry("decor/sofa"),
          SkeletonEntry("birds/spix"), SpriteEntry("decor/lamp", "#F6D365", 40, 120)};
}

// Overwrites `width` bytes from `at`, lowest byte first. Nothing is appended, so `bytes` must
// already reach at + width. PutLe(b, 8, 40, 4) writes 28 00 00 00 in hex; bits that do not fit the
// width are dropped.
void PutLe(std::string& bytes, size_t at, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(ContentPackFormat, WriteThenReadGivesTheEntriesSortedByPath) {
  const std::string bytes = PackBytes(SampleEntries());
  std::string error;
  auto pack = ContentPackFormat::Read(bytes, &error);
  ASSERT_TRUE(pack) << error;
  ASSERT_EQ(pack->entries.size(), 4u);
  EXPECT_EQ(pack->entries[0].path, "birds/spix");
  EXPECT_EQ(pack->entries[1].path, "decor/lamp");
  EXPECT_EQ(pack->entries[2].path, "decor/sofa");
  EXPECT_EQ(pack->entries[3].path, "templates/corner");
  for (const PackEntry& original : SampleEntries()) {
    const PackEntry* read = pack->Find(original.path);
    ASSERT_NE(read, nullptr) << original.path;
    EXPECT_EQ(*read, original);
  }
  // Lookup is by whole path: a folder prefix of an entry finds nothing, and neither does a path
  // one character longer.
  EXPECT_EQ(pack->Find("decor"), nullptr);
  EXPECT_EQ(pack->Find("decor/sofa2"), nullptr);
}

TEST(ContentPackFormat, TheSameEntriesInAnyOrderGiveTheSameBytes) {
  auto entries = SampleEntries();
  const std::string first = PackBytes(entries);
  std::reverse(entries.begin(), entries.end());
  EXPECT_EQ(PackBytes(entries), first);
}

TEST(ContentPackFormat, AnEmptyPackAndEmptyEntriesRoundTrip) {
  auto empty = ContentPackFormat::Read(PackBytes({}));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->entries.empty());
  // Zero-length data is legal and takes no room. The contents "" and "x" are no valid JSON, yet
  // they pass, because the container does not look inside its entries.
  auto blank =
      ContentPackFormat::Read(PackBytes({{"a", PackEntryKind::kSprite, ""}, {"b", PackEntryKind::kSkeleton, "x"}}));
  ASSERT_TRUE(blank);
  ASSERT_EQ(blank->entries.size(), 2u);
  EXPECT_EQ(blank->entries[0].bytes, "");
  EXPECT_EQ(blank->entries[1].bytes, "x");
}

TEST(ContentPackFormat, PathRules) {
  struct Case {
    std::string path;
    bool valid;
  };
  // Both sides of the length limit are listed: 255 characters pass, 256 do not. The string with a
  // NUL needs its explicit length of 3, because construction from the bare literal would stop
  // after "a". The literal with two high bytes is split before "cor", since c is a hex digit and
  // would be read as part of the escape.
  const std::vector<Case> cases = {
      {"decor/sofa", true},
      {"a", true},
      {"A-b_c.d/e.f", true},
      {std::string(255, 'p'), true},
      {"", false},
      {std::string(256, 'p'), false},
      {"/decor/sofa", false},
      {"decor/sofa/", false},
      {"decor//sofa", false},
      {"../sofa", false},
      {"decor/../sofa", false},
      {"./sofa", false},
      {"decor/.", false},
      {"decor\\sofa", false},
      {"decor sofa", false},
      {std::string("a\0b", 3), false},
      {"d\xC3\xA9"
       "cor",
       false},
      {"decor:sofa", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContentPackFormat::IsValidPath(c.path), c.valid) << "\"" << c.path << "\"";
  }
}

TEST(ContentPackFormat, WriterRefusesWhatTheReaderWouldRefuse) {
  struct Case {
    const char* name;
    std::vector<PackEntry> entries;
  };
  // The oversized payload is exactly kMaxPackBytes long, so the header and table around it push
  // the total over the limit. The repeated path uses two different kinds, which shows that the
  // path alone decides.
  const std::vector<Case> cases = {
      {"repeated path", {SpriteEntry("a"), SkeletonEntry("a")}},
      {"unsafe path", {SpriteEntry("../a")}},
      {"unknown kind", {{"a", static_cast<PackEntryKind>(9), "{}"}}},
      {"too large", {{"a", PackEntryKind::kSprite, std::string(ContentPackFormat::kMaxPackBytes, ' ')}}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ContentPackFormat::Write(c.entries, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// Offsets in the sample pack: the header, then the first entry of the table.
constexpr size_t kEntryCount = 8, kTableSize = 12, kDataSize = 16;
constexpr size_t kFirstEntry = ContentPackFormat::kHeaderBytes;
// Counted from the start of an entry: path length (2 bytes) at 0, kind at 2, reserved at 3, data
// offset (8 bytes) at 4 and data size (8 bytes) at 12. The path follows at 20, and the next entry
// begins right after its last character.
constexpr size_t kPathLength = kFirstEntry, kKind = kFirstEntry + 2, kEntryReserved = kFirstEntry + 3,
                 kOffset = kFirstEntry + 4, kSize = kFirstEntry + 12;

TEST(ContentPackFormat, EveryBrokenHeaderOrTableIsRefused) {
  const std::string good = PackBytes(SampleEntries());
  // The undamaged bytes must be accepted, otherwise the refusals below would prove nothing.
  ASSERT_TRUE(ContentPackFormat::Read(good));
  const std::string firstPath = "birds/spix";
  const size_t secondEntry = kFirstEntry + ContentPackFormat::kEntryHeaderBytes + firstPath.size();

  struct Case {
    const char* name;
    std::function<void(std::string&)> corrupt;
  };
  // With 20-byte entry headers the table takes 4 * 20 + 46 path characters = 126 bytes. A count of
  // 40 cannot fit in that, and a count of 3 leaves 36 bytes over. The values near ~0 aim at sums
  // that wrap once another number is added. "../../spi" covers nine of the ten characters of
  // birds/spix and gives ../../spix, so the stored length still fits. A leading z gives
  // zirds/spix, which sorts after decor/lamp.
  const std::vector<Case> cases = {
      {"magic", [](std::string& b) { b[0] = 'X'; }},
      {"version", [](std::string& b) { PutLe(b, 4, 2, 2); }},
      {"header reserved", [](std::string& b) { PutLe(b, 6, 1, 2); }},
      {"entry count above the limit",
       [](std::string& b) { PutLe(b, kEntryCount, ContentPackFormat::kMaxEntries + 1, 4); }},
      {"entry count larger than the table", [](std::string& b) { PutLe(b, kEntryCount, 40, 4); }},
      {"entry count smaller than the table", [](std::string& b) { PutLe(b, kEntryCount, 3, 4); }},
      {"table past the end", [](std::string& b) { PutLe(b, kTableSize, 0xFFFFFFFF, 4); }},
      {"table one byte short",
       [](std::string& b) { PutLe(b, kTableSize, static_cast<unsigned char>(b[kTableSize]) - 1, 1); }},
      {"data size huge", [](std::string& b) { PutLe(b, kDataSize, ~0ull, 8); }},
      {"data size one short",
       [](std::string& b) { PutLe(b, kDataSize, static_cast<unsigned char>(b[kDataSize]) - 1, 1); }},
      {"path length zero", [](std::string& b) { PutLe(b, kPathLength, 0, 2); }},
      {"path length past the table", [](std::string& b) { PutLe(b, kPathLength, 200, 2); }},
      {"path length above the limit", [](std::string& b) { PutLe(b, kPathLength, 256, 2); }},
      {"kind zero", [](std::string& b) { b[kKind] = 0; }},
      {"kind unknown", [](std::string& b) { b[kKind] = 4; }},
      {"entry reserved", [](std::string& b) { b[kEntryReserved] = 1; }},
      {"first offset not zero", [](std::string& b) { PutLe(b, kOffset, 1, 8); }},
      {"offset huge", [](std::string& b) { PutLe(b, kOffset, ~0ull - 3, 8); }},
      {"size past the data", [](std::string& b) { PutLe(b, kSize, 1ull << 40, 8); }},
      {"size wraps around", [](std::string& b) { PutLe(b, kSize, ~0ull, 8); }},
      {"size one short (a gap)", [](std::string& b) { PutLe(b, kSize, static_cast<unsigned char>(b[kSize]) - 1, 1); }},
      {"path with ..", [&](std::string& b) { std::memcpy(&b[kFirstEntry + 20], "../../spi", 9); }},
      {"path with a slash first", [&](std::string& b) { b[kFirstEntry + 20] = '/'; }},
      {"paths out of order", [&](std::string& b) { b[kFirstEntry + 20] = 'z'; }},
      {"second entry overlaps the first", [&](std::string& b) { PutLe(b, secondEntry + 4, 0, 8); }},
      {"trailing byte", [](std::string& b) { b.push_back('\0'); }},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    c.corrupt(bytes);
    std::string error;
    EXPECT_FALSE(ContentPackFormat::Read(bytes, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

TEST(ContentPackFormat, EveryTruncationIsRefused) {
  const std::string good = PackBytes(SampleEntries());
  for (size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(ContentPackFormat::Read(std::string_view(good).substr(0, size))) << "first " << size << " bytes";
  }
}

TEST(ContentPackFormat, ARepeatedPathIsRefused) {
  // Two entries "a" and "b" of equal size; rename the second to "a".
  std::string bytes = PackBytes({SpriteEntry("a"), SpriteEntry("b")});
  // Steps over the first entry (header and its one-character path) and the second header, landing
  // on the second path's only character. The assert below stops the test if the layout moves.
  const size_t secondPath =
      kFirstEntry + ContentPackFormat::kEntryHeaderBytes + 1 + ContentPackFormat::kEntryHeaderBytes;
  ASSERT_EQ(bytes[secondPath], 'b');
  bytes[secondPath] = 'a';
  std::string error;
  EXPECT_FALSE(ContentPackFormat::Read(bytes, &error));
  // Equal neighbours also break a strictly ascending order, so the text is checked to see that the
  // repeat is what gets reported.
  EXPECT_NE(error.find("repeat"), std::string::npos) << error;
}

TEST(AssetBundleDecode, OpensAWholePackAndLinksTemplatesToTheirParts) {
  std::string error;
  auto bundle = AssetBundle::Decode("home_decor_test", PackBytes(SampleEntries()), &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->paths(), (std::vector<std::string>{"birds/spix", "decor/lamp", "decor/sofa", "templates/corner"}));

  auto lamp = std::dynamic_pointer_cast<const TextureAsset>(bundle->LoadAsset("decor/lamp"));
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->spriteName(), "AssetBundle/home_decor_test/decor/lamp");
  EXPECT_FLOAT_EQ(lamp->width(), 40);
  EXPECT_FLOAT_EQ(lamp->height(), 120);

  auto spix = std::dynamic_pointer_cast<const SkeletonAsset>(bundle->LoadAsset("birds/spix"));
  ASSERT_TRUE(spix && spix->data());
  EXPECT_NE(spix->data()->FindAnimation("idle"), nullptr);
  EXPECT_FLOAT_EQ(spix->data()->Mix("idle", "walk"), 0.25f);

  auto corner = std::dynamic_pointer_cast<const TemplateAsset>(bundle->LoadAsset("templates/corner"));
  ASSERT_TRUE(corner);
  ASSERT_EQ(corner->root().children.size(), 2u);
  // These compare pointers: the template holds the very object that LoadAsset returns, not a
  // second copy.
  EXPECT_EQ(corner->root().children[0].sprite, bundle->LoadAsset("decor/sofa"));
  EXPECT_EQ(corner->root().children[1].skeleton, spix);
  EXPECT_EQ(bundle->LoadAsset("templates"), nullptr);
}

// A template `below` levels deeper than its root.
std::string NestedTemplate(int below) {
  std::string node = "{}";
  // Wraps from the inside out: 0 rounds leave {}, 1 round gives {"children": [{}]}, and so on.
  for (int i = 0; i < below; ++i) node = R"({"children": [)" + node + "]}";
  return node;
}

TEST(AssetBundleDecode, ATemplateMayBeAsDeepAsTheLimit) {
  auto entries = SampleEntries();
  // The root counts as a level, so kMaxDepth - 1 levels below it make exactly kMaxDepth. The
  // refusal test below goes one deeper.
  entries.push_back({"templates/deep", PackEntryKind::kTemplate, NestedTemplate(TemplateAsset::kMaxDepth - 1)});
  std::string error;
  EXPECT_TRUE(AssetBundle::Decode("home_decor_test", PackBytes(entries), &error)) << error;
}

TEST(AssetBundleDecode, APackWithOneBadEntryIsRefusedWhole) {
  struct Case {
    const char* name;
    PackEntry entry;
  };
  // Each entry has a good path, a known kind and no repeat, so the container accepts it and the
  // refusal must come from decoding its contents. In the skeleton-as-sprite case birds/spix does
  // exist; only its kind is wrong. 1e300 is well-formed JSON but beyond the range of a float.
  const std::vector<Case> cases = {
      {"not JSON", {"decor/bad", PackEntryKind::kSprite, "{\"size\": [1, "}},
      {"not an object", {"decor/bad", PackEntryKind::kSprite, "[1, 2]"}},
      {"a bad sprite field", {"decor/bad", PackEntryKind::kSprite, R"({"size": [10, 10], "shape": "blob"})"}},
      {"a sprite of no size", {"decor/bad", PackEntryKind::kSprite, R"({"size": [0, 10]})"}},
      {"a huge number", {"decor/bad", PackEntryKind::kSprite, R"({"size": [10, 10], "points": 1e300})"}},
      {"nested too deeply",
       {"decor/bad", PackEntryKind::kSprite, "{\"x\":" + std::string(40, '[') + std::string(40, ']') + "}"}},
      {"a skeleton with a bad animation", {"birds/bad", PackEntryKind::kSkeleton, R"({"animations": {"idle": {}}})"}},
      {"a template naming a missing sprite", TemplateEntry("templates/bad", "decor/nowhere")},
      {"a template naming a skeleton as a sprite", TemplateEntry("templates/bad", "birds/spix")},
      {"a template with a bad colour", {"templates/bad", PackEntryKind::kTemplate, R"({"color": "plaid"})"}},
      {"a template too deep", {"templates/bad", PackEntryKind::kTemplate, NestedTemplate(TemplateAsset::kMaxDepth)}},
  };
  for (const Case& c : cases) {
    auto entries = SampleEntries();
    entries.push_back(c.entry);
    std::string error;
    EXPECT_FALSE(AssetBundle::Decode("home_decor_test", PackBytes(entries), &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace shell
