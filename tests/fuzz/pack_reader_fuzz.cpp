// Any bytes through the content-pack reader and decoder: they never crash,
// a file the reader takes writes back to exactly the same bytes (a set of
// entries has one valid file), a refusal always says why, and only a file the
// reader takes can open as a pack. The same bytes are also wrapped, as they
// stand, as the JSON of a picture, a skeleton and a template in an otherwise
// valid pack, so that mutated text reaches the entry decoders too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/engine/logging/log.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/content_packs/content_pack_format.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The decoders log every refused entry; a fuzzer would spend its time there.
const bool kQuiet = [] {
  engine::Log::SetEcho(false);
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)kQuiet;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto pack = shell::ContentPackFormat::Read(bytes, &error);
  if (pack) {
    const auto written = shell::ContentPackFormat::Write(pack->entries);
    Require(written.has_value() && *written == bytes);
  } else {
    Require(!error.empty());
  }
  const auto bundle = shell::AssetBundle::Decode("fuzz", bytes, &error);
  Require(!bundle || pack);
  if (bundle) {
    for (const std::string& path : bundle->paths()) Require(bundle->LoadAsset(path) != nullptr);
  }

  const std::string text(bytes);
  const auto wrapped = shell::ContentPackFormat::Write({
      {"a/picture", shell::PackEntryKind::kSprite, text},
      {"a/skeleton", shell::PackEntryKind::kSkeleton, text},
      {"b/picture", shell::PackEntryKind::kSprite, R"({"size": [10, 10], "shape": "rect"})"},
      {"b/skeleton", shell::PackEntryKind::kSkeleton, R"({"animations": {"idle": {"duration": 1}}})"},
      {"c/template", shell::PackEntryKind::kTemplate, text},
  });
  if (wrapped) {
    Require(shell::ContentPackFormat::Read(*wrapped).has_value());
    shell::AssetBundle::Decode("fuzz", *wrapped, &error);
  }
  return 0;
}
