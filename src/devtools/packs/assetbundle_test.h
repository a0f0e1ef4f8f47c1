#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"
#include "shell/content_packs/asset_bundle_database.h"

namespace ui {
class Button;
class Image;
class InputField;
class Text;
}  // namespace ui

namespace devtools {

// The content-pack test panel: lists what the catalogue's first pack holds,
// loads a content of the basic home-decoration pack as an object or a
// picture, clears what it showed, deletes the downloaded pack files, unloads
// the loaded packs and re-packs the first pack's file. Everything goes
// through the game's pack service (AssetBundleController).
//
// Only names of the catalogue are ever asked for: a typed name is looked up
// in the catalogue first and never becomes part of a path. Deleting and
// re-packing wait for no download: while one is running they are refused.
class AssetbundleTest : public engine::Component {
 public:
  // ---- designer values ----
  engine::Ref<ui::InputField> field;
  engine::Ref<ui::Text> preview;
  engine::Ref<ui::Button> confirm, clear, clearDownload, clearCache;
  engine::ObjectRef parent;
  engine::Ref<ui::Image> img;

  // ---- run time ----
  // The pack catalogue: the game's table, read when the panel starts
  // unless a designer gave one.
  std::vector<shell::AssetBundleData> Database;

  void TestPrefab();
  void TestImg();
  void Clear();
  void ClearDownload();
  void ClearCache();
  void Convert();
  bool converting() const { return converting_; }

  // The device's pack folder, "<data folder>/AssetBundle".
  std::filesystem::path PackFolder() const;

 protected:
  void OnStarted() override;

 private:
  // The typed name when the basic pack's catalogue has it; else logs why.
  std::optional<std::string> CatalogueName() const;
  // A download of any catalogue pack is under way (logged when `action`
  // is refused for it).
  bool DownloadRunning(std::string_view action) const;
  void LogFailure(int code) const;
  engine::Routine ConvertRoutine(std::filesystem::path from);
  bool converting_ = false;
};

}  // namespace devtools
