/*
 * Lets buttons exercise the content-pack service. A typed name passes through CatalogueName, and
 * only a name the catalogue lists reaches DownloadOrCache, whose success callback puts an object
 * under parent or a sprite on img and whose failure callback logs. Callbacks hold a Ref to the
 * component instead of a raw pointer, so a reply arriving after the panel is gone does nothing.
 * The name check, the download check and Convert all read Database, so OnStarted fills it before
 * it binds any button.
 */
#include "devtools/packs/assetbundle_test.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/device/device.h"
#include "platform/engine/storage/atomic_file.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shell/content_packs/asset_bundle.h"
#include "shell/content_packs/asset_bundle_controller.h"
#include "shell/content_packs/content_pack_format.h"

namespace devtools {

namespace fs = std::filesystem;
using shell::AssetBundleController;
using shell::AssetBundleId;

void AssetbundleTest::OnStarted() {
  if (Database.empty()) Database = shell::AssetBundleDatabase::Load(engine().resources()).allData;
  if (ui::Text* list = preview.get()) {
    std::string names;
    // front() needs at least one element; with an empty catalogue the list is simply blank.
    if (!Database.empty()) {
      for (const auto& content : Database.front().packContent) names += content.contentName + "\n";
    }
    list->text = names;
  }
  auto self = RefAs<AssetbundleTest>();
  // An unset button is skipped, so a scene may wire just some of them. TestImg and Convert are not
  // bound here; whoever builds the scene calls them directly.
  const auto bind = [&](const engine::Ref<ui::Button>& button, void (AssetbundleTest::*action)()) {
    if (ui::Button* b = button.get()) {
      Keep(b->onClick.AddListener([self, action] {
        if (AssetbundleTest* panel = self.get()) (panel->*action)();
      }));
    }
  };
  bind(confirm, &AssetbundleTest::TestPrefab);
  bind(clear, &AssetbundleTest::Clear);
  bind(clearDownload, &AssetbundleTest::ClearDownload);
  bind(clearCache, &AssetbundleTest::ClearCache);
}

fs::path AssetbundleTest::PackFolder() const {
  return device::Device::Of(engine()).persistentDataPath() / "AssetBundle";
}

// The first entry with the basic pack's id decides: the loop stops there whether or not it holds
// the name. An unset field is looked up as an empty name.
std::optional<std::string> AssetbundleTest::CatalogueName() const {
  const std::string typed = field ? field->text() : std::string();
  for (const shell::AssetBundleData& pack : Database) {
    if (pack.packId != AssetBundleId::HomeDecorBasicPack) continue;
    if (pack.FindContent(typed)) return typed;
    break;
  }
  engine::Log::Error(engine::Log::Line("AssetbundleTest: \"", typed, "\" is no content of ",
                                       shell::AssetBundleIdName(AssetBundleId::HomeDecorBasicPack)));
  return std::nullopt;
}

bool AssetbundleTest::DownloadRunning(std::string_view action) const {
  // Without a controller there is no download to wait for, so this answers before Instance() is
  // touched.
  if (!AssetBundleController::Exists()) return false;
  const AssetBundleController& packs = AssetBundleController::Instance();
  for (const shell::AssetBundleData& pack : Database) {
    if (packs.DownloadStatusOf(pack.packId)) {
      engine::Log::Error(engine::Log::Line("AssetbundleTest: ", action, " waits: ", pack.packName,
                                           " is downloading"));
      return true;
    }
  }
  return false;
}

// Logs the folder's contents before the error, so both can be compared. A missing folder sets ec
// and ends the loop with an empty list instead of throwing. The code is cast back to ErrorCode, so
// it must come from that enum.
void AssetbundleTest::LogFailure(int code) const {
  std::string files;
  std::error_code ec;
  for (fs::directory_iterator it(PackFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    files += it->path().string() + "\n";
  }
  engine::Log::Info(files);
  engine::Log::Error(AssetBundleController::ErrorCodeName(static_cast<AssetBundleController::ErrorCode>(code)));
}

void AssetbundleTest::TestPrefab() {
  const std::optional<std::string> name = CatalogueName();
  if (!name) return;
  auto self = RefAs<AssetbundleTest>();
  AssetBundleController::Instance().DownloadOrCache<std::shared_ptr<const shell::TemplateAsset>>(
      *name, AssetBundleId::HomeDecorBasicPack,
      [self](std::shared_ptr<const shell::TemplateAsset> loaded) {
        AssetbundleTest* panel = self.get();
        if (!panel || !loaded) return;
        loaded->Instantiate(panel->engine(), panel->parent.get());
      },
      [self](AssetBundleController::ErrorCode code) {
        if (AssetbundleTest* panel = self.get()) panel->LogFailure(static_cast<int>(code));
      },
      false);
}

void AssetbundleTest::TestImg() {
  const std::optional<std::string> name = CatalogueName();
  if (!name) return;
  auto self = RefAs<AssetbundleTest>();
  AssetBundleController::Instance().DownloadOrCache<shell::Sprite>(
      *name, AssetBundleId::HomeDecorBasicPack,
      [self](shell::Sprite sprite) {
        AssetbundleTest* panel = self.get();
        ui::Image* image = panel ? panel->img.get() : nullptr;
        if (!image) return;
        // SetSprite takes what registration with the UI system returns, so the sprite is
        // registered first. The native size comes last, to follow the new sprite and not the
        // previous one.
        image->SetSprite(sprite.RegisterWith(ui::UiSystem::Of(panel->engine()).sprites()));
        image->SetNativeSize();
      },
      [self](AssetBundleController::ErrorCode code) {
        if (AssetbundleTest* panel = self.get()) panel->LogFailure(static_cast<int>(code));
      },
      false);
}

void AssetbundleTest::Clear() {
  engine::Object* holder = parent.get();
  if (!holder) return;
  for (engine::Object* child : holder->children()) child->Destroy();
}

void AssetbundleTest::ClearDownload() {
  if (DownloadRunning("deleting the downloads")) return;
  std::error_code ec;
  const fs::path folder = PackFolder();
  // Only the folder's own regular files: a link is never followed out of it.
  if (fs::is_symlink(folder, ec)) {
    engine::Log::Error("AssetbundleTest: " + folder.string() + " is a link; nothing deleted");
    return;
  }
  // The paths are gathered before anything is deleted, because whether a directory iterator
  // notices changes made during the walk is unspecified.
  std::vector<fs::path> files;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  }
  for (const fs::path& file : files) {
    // The first failure ends the run: files deleted before it stay deleted and the rest are left
    // in place.
    if (!fs::remove(file, ec) || ec) {
      engine::Log::Error("AssetbundleTest: cannot delete " + file.string() + ": " + ec.message());
      return;
    }
  }
}

void AssetbundleTest::ClearCache() {
  if (AssetBundleController::Exists()) AssetBundleController::Instance().ClearCache();
}

void AssetbundleTest::Convert() {
  // converting_ is set before the routine starts, so a second press is refused until the first run
  // has ended.
  if (converting_ || Database.empty() || DownloadRunning("re-packing")) return;
  const shell::AssetBundleData& first = Database.front();
  converting_ = true;
  // The path is worked out here and passed by value, so the routine keeps its own copy across its
  // suspension and no longer depends on Database.
  StartRoutine(ConvertRoutine(fs::path(first.LocalPath(device::Device::Of(engine()).persistentDataPath()))));
}

engine::Routine AssetbundleTest::ConvertRoutine(fs::path from) {
  // The pack is read, checked whole and written again in the pack format,
  // beside the original; the original stays as it was.
  co_await engine::NextFrame{};
  bool ok = false;
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  // A file that did not open has failbit set, so neither test holds: reading is skipped, error
  // stays empty and only the closing RUN line tells of it.
  if (in.good() || in.eof()) {
    if (std::optional<shell::ContentPack> pack = shell::ContentPackFormat::Read(bytes, &error)) {
      if (std::optional<std::string> written = shell::ContentPackFormat::Write(pack->entries, &error)) {
        // ok turns true only when reading, writing and saving all succeed. The suffix is appended
        // to the whole name, so "pack" gives "pack.convert".
        ok = engine::WriteFileAtomically(fs::path(from.string() + ".convert"), *written, &error);
      }
    }
  }
  if (!ok && !error.empty()) engine::Log::Error("AssetbundleTest: " + from.string() + ": " + error);
  converting_ = false;
  engine::Log::Info(std::string("RUN + ") + (ok ? "True" : "False"));
}

}  // namespace devtools
