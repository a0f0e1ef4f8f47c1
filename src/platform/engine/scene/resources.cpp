/*
 * Serves text assets from a folder and builds objects from registered templates. LoadText goes
 * from the text cache to the name check, then to a per-folder index that maps a name without
 * extension to a real file, and caches the outcome. SetText writes into that same cache, so its
 * texts are found before the disk is tried, and ListFolder merges both sources. Templates live in
 * a separate map that Instantiate and LoadTemplateAsync look up by path.
 */
#include "platform/engine/scene/resources.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/missing_names.h"
#include "platform/engine/timing/scheduler.h"

namespace engine {

Resources::Resources(Engine& engine, std::filesystem::path folder)
    : engine_(engine), folder_(std::move(folder)) {}

bool Resources::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return false;
  }
  size_t start = 0;
  // The <= makes a trailing slash fail: for "a/" the second pass starts at 2, the size of the
  // name, and finds an empty part.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The name carries no extension, so the file is found by its stem in the index of its parent
// folder.
std::optional<std::filesystem::path> Resources::FileFor(std::string_view name) {
  const std::filesystem::path base = folder_ / std::string(name);
  const FolderIndex& index = IndexOf(base.parent_path());
  auto it = index.find(base.filename().string());
  if (it == index.end()) return std::nullopt;
  return it->second;
}

const Resources::FolderIndex& Resources::IndexOf(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  // The entry is added before the folder is read, so a missing folder is remembered as empty and
  // not looked for again.
  auto [it, added] = folders_.try_emplace(dir.string());
  if (!added) return it->second;
  FolderIndex& index = it->second;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return index;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    auto [pos, fresh] = index.try_emplace(entry.path().stem().string(), entry.path());
    // Directory order is unspecified, so the smaller path wins: "a.json" is chosen over "a.txt"
    // whichever comes first.
    if (!fresh && entry.path() < pos->second) pos->second = entry.path();
  }
  return index;
}

// A miss is cached as an empty optional, so a file that appears later is not noticed. The returned
// pointer refers into texts_, whose elements stay in place when the map grows.
const std::string* Resources::LoadText(std::string_view name) {
  auto it = texts_.find(std::string(name));
  if (it != texts_.end()) return it->second ? &*it->second : nullptr;
  std::optional<std::string> text;
  if (IsSafeName(name)) {
    if (auto file = FileFor(name)) {
      std::ifstream in(*file, std::ios::binary);
      std::ostringstream buffer;
      buffer << in.rdbuf();
      if (in || in.eof()) text = buffer.str();
    }
  }
  auto [pos, _] = texts_.emplace(std::string(name), std::move(text));
  return pos->second ? &*pos->second : nullptr;
}

// Replaces whatever is cached under the name, a remembered miss included.
void Resources::SetText(std::string name, std::string text) { texts_[std::move(name)] = std::move(text); }

std::vector<std::string> Resources::ListFolder(std::string_view folder) const {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  const std::string prefix = folder.empty() ? std::string() : std::string(folder) + "/";
  if (folder.empty() || IsSafeName(folder)) {
    std::error_code ec;
    const fs::path dir = folder_ / std::string(folder);
    if (fs::is_directory(dir, ec)) {
      for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file(ec)) names.push_back(prefix + entry.path().stem().string());
      }
    }
  }
  for (const auto& [name, text] : texts_) {
    // Skips cached misses and deeper names: for the prefix "Levels/", "Levels/A" is listed but
    // "Levels/Old/A" is not.
    if (text && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find('/', prefix.size()) == std::string::npos) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void Resources::RegisterTemplate(std::string path, Builder builder) {
  templates_[std::move(path)] = std::move(builder);
}

bool Resources::HasTemplate(std::string_view path) const { return templates_.find(path) != templates_.end(); }

std::vector<std::string> Resources::TemplatePaths() const {
  std::vector<std::string> out;
  for (const auto& [path, _] : templates_) out.push_back(path);
  return out;
}

Object* Resources::Instantiate(std::string_view path, Object* parent) {
  auto it = templates_.find(path);
  if (it == templates_.end()) {
    MissingNames::Of(engine_).Report(NameKind::kTemplate, path);
    Log::Error(Log::Line("No template at \"", path, "\""));
    return nullptr;
  }
  Engine::BuildScope scope(engine_);
  Object* top = it->second(engine_, parent);
  // Marks only the top object with its template path; a builder may also return nullptr, which is
  // passed on.
  if (top) top->templatePath_ = std::string(path);
  return top;
}

void Resources::LoadTemplateAsync(std::string path, std::function<void(bool found)> done) {
  // The lookup happens when the posted call runs, so a template registered in the meantime counts
  // as found. The call holds `this`, so the Resources must still exist by then.
  engine_.scheduler().Post([this, path = std::move(path), done = std::move(done)] {
    if (done) done(HasTemplate(path));
  });
}

// Walks both names together, comparing digit runs as numbers and everything else character by
// character. Runs are compared as text, so a very long number cannot overflow.
bool NaturalLess(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
    const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      std::string_view na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
      while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
      // With leading zeros gone, the shorter run is the smaller number: "2" against "10" is 1
      // digit against 2, so "Level_2" comes first.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // One name has run out here, and the one with less left goes first: "Level" before "Level_1".
  return a.size() - i < b.size() - j;
}

}  // namespace engine
