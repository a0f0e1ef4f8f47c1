/*
 * Checks MD5 and SHA-256 digests against known values, feeding each row's bytes once from memory
 * and once through a file, so both routes must give the same lowercase hex text. Paths that cannot
 * be read as a file must give no digest.
 */
#include "platform/device/digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace device {
namespace {

TEST(Digest, KnownDigestsOfBytesAndOfTheSameFile) {
  struct Case {
    std::string bytes;
    DigestKind kind;
    const char* hex;
  };
  const Case cases[] = {
      {"", DigestKind::kMd5, "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", DigestKind::kMd5, "900150983cd24fb0d6963f7d28e17f72"},
      {"abc", DigestKind::kSha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // Longer than one read of a file, so the stream is fed in pieces.
      {std::string(1000000, 'a'), DigestKind::kSha256,
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  test_support::TempFolder folder("digest");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(HexDigest(c.kind, c.bytes), c.hex);
    const auto path = folder.path() / "file";
    // Truncation matters because all rows reuse one path, and the temporary stream is closed,
    // hence flushed, before the file is hashed.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    EXPECT_EQ(HexDigestOfFile(c.kind, path), c.hex);
  }
  EXPECT_FALSE(HexDigestOfFile(DigestKind::kMd5, folder.path() / "missing"));
  EXPECT_FALSE(HexDigestOfFile(DigestKind::kSha256, folder.path())) << "a folder is no file";
}

}  // namespace
}  // namespace device
