// perchline-packtool: builds content packs from their source folders and the
// catalogue that pins their digests.
//
//   perchline-packtool build --src tools/pack/content/home_decor_forest --out forest.ndata
//   perchline-packtool catalogue --src tools/pack/content --out build/packs
//     --table resources/tables/AssetBundleDatabase.json
//   perchline-packtool check --src tools/pack/content --table resources/tables/AssetBundleDatabase.json

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "pack_source.h"
#include "platform/engine/storage/atomic_file.h"
#include "shell/content_packs/asset_bundle_database.h"

namespace {

namespace fs = std::filesystem;

// One finished pack. The digests in record belong to exactly these bytes, so the two must be
// replaced together.
struct Built {
  packtool::PackSource source;
  std::string bytes;
  shell::AssetBundleData record;
};

// Reads, builds and records one folder. It prints the error itself, so callers only pass the
// failure on.
std::optional<Built> BuildFolder(const fs::path& folder) {
  std::string error;
  auto source = packtool::ReadPackFolder(folder, &error);
  if (!source) {
    std::cerr << error << "\n";
    return std::nullopt;
  }
  auto bytes = packtool::BuildPack(*source, &error);
  if (!bytes) {
    std::cerr << error << "\n";
    return std::nullopt;
  }
  // The record has to be computed before the next line, which moves both the source and the bytes
  // away.
  shell::AssetBundleData record = packtool::RecordFor(*source, *bytes);
  return Built{std::move(*source), std::move(*bytes), std::move(record)};
}

// All or nothing: one folder that fails to build gives nullopt, so no catalogue is ever made from
// part of the packs. A root without any pack folder is a failure too.
std::optional<std::vector<Built>> BuildAll(const fs::path& root) {
  std::vector<Built> packs;
  for (const fs::path& folder : packtool::PackFolders(root)) {
    auto built = BuildFolder(folder);
    if (!built) return std::nullopt;
    packs.push_back(std::move(*built));
  }
  if (packs.empty()) {
    std::cerr << root.string() << ": no pack folders (folders with a pack.json)\n";
    return std::nullopt;
  }
  // The catalogue is ordered by pack id. PackFolders delivers the folders sorted by path and the
  // stable sort keeps that order for equal ids: a with id 2, b with id 1 and c with id 2 become b,
  // a, c. RunCheck compares text exactly, so the order must be repeatable.
  std::stable_sort(packs.begin(), packs.end(), [](const Built& a, const Built& b) {
    return static_cast<int>(a.record.packId) < static_cast<int>(b.record.packId);
  });
  return packs;
}

bool Write(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  // A bare file name such as forest.ndata has no parent to create. The error code is not looked at
  // here, because a folder that could not be made shows up as a failed write below.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::string error;
  if (!engine::WriteFileAtomically(path, bytes, &error)) {
    std::cerr << error << "\n";
    return false;
  }
  return true;
}

// Rows follow the order of packs, so callers pass the sorted list from BuildAll.
shell::AssetBundleDatabase CatalogueOf(const std::vector<Built>& packs) {
  shell::AssetBundleDatabase database;
  for (const Built& built : packs) database.allData.push_back(built.record);
  return database;
}

int RunBuild(const fs::path& src, const fs::path& out) {
  auto built = BuildFolder(src);
  if (!built || !Write(out, built->bytes)) return 1;
  std::cout << out.string() << " " << built->bytes.size() << " bytes\nmd5 " << built->record.md5 << "\nsha256 "
            << built->record.sha256 << "\n";
  return 0;
}

// Every pack is built before the first one is written, so a broken source changes nothing on disk.
// Without --out the packs are built and listed only, and without --table no catalogue is written.
int RunCatalogue(const fs::path& src, const fs::path& outDir, const fs::path& table) {
  auto packs = BuildAll(src);
  if (!packs) return 1;
  for (const Built& built : *packs) {
    if (!outDir.empty() && !Write(outDir / built.record.LocalName(), built.bytes)) return 1;
    std::cout << built.record.LocalName() << " " << built.bytes.size() << " bytes md5 " << built.record.md5 << "\n";
  }
  // The table comes last: if writing a pack fails, the function has already returned and the old
  // catalogue stays as it was.
  if (!table.empty() && !Write(table, CatalogueOf(*packs).ToJson())) return 1;
  return 0;
}

// Builds all packs again in memory and writes nothing. The table must equal the generated text
// byte for byte, so even a change of layout or line ends in it counts as a mismatch.
int RunCheck(const fs::path& src, const fs::path& table) {
  auto packs = BuildAll(src);
  if (!packs) return 1;
  std::ifstream in(table, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string expected = CatalogueOf(*packs).ToJson();
  // Testing the stream catches a table that could not be opened, whose text would otherwise just
  // look empty.
  if (!in || text.str() != expected) {
    std::cerr << table.string() << " does not match the packs built from " << src.string()
              << "; run perchline-packtool catalogue to write it again\n";
    return 1;
  }
  std::cout << packs->size() << " packs match " << table.string() << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Builds Perchline content packs (.ndata) and their catalogue"};
  // Exactly one subcommand must be given. The last return of main depends on this, as it runs
  // check without testing for it.
  app.require_subcommand(1);

  fs::path buildSrc, buildOut;
  auto* build = app.add_subcommand("build", "Build one pack from its folder");
  // ExistingDirectory is tested while parsing, so a wrong path ends with a usage error before the
  // folder iterators, which throw on a missing folder, get to see it.
  build->add_option("--src", buildSrc, "Pack folder (with pack.json)")->required()->check(CLI::ExistingDirectory);
  build->add_option("--out", buildOut, "Pack file to write")->required();

  fs::path catSrc, catOut, catTable;
  auto* catalogue = app.add_subcommand("catalogue", "Build every pack under a folder and write the catalogue");
  catalogue->add_option("--src", catSrc, "Folder of pack folders")->required()->check(CLI::ExistingDirectory);
  catalogue->add_option("--out", catOut, "Folder to write the packs to (a content server's folder)");
  catalogue->add_option("--table", catTable, "Catalogue table to write (resources/tables/AssetBundleDatabase.json)");

  fs::path checkSrc, checkTable;
  auto* check = app.add_subcommand("check", "Fail unless the catalogue matches the packs built from the sources");
  check->add_option("--src", checkSrc, "Folder of pack folders")->required()->check(CLI::ExistingDirectory);
  check->add_option("--table", checkTable, "Catalogue table")->required()->check(CLI::ExistingFile);

  CLI11_PARSE(app, argc, argv);
  // A subcommand converts to true when it was named on the command line, which picks the set of
  // paths that was filled in.
  if (*build) return RunBuild(buildSrc, buildOut);
  if (*catalogue) return RunCatalogue(catSrc, catOut, catTable);
  return RunCheck(checkSrc, checkTable);
}
