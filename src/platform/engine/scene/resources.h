#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;
class Object;

// Built-in resources: text assets under the resources folder, looked up by
// name without extension ("Levels/Level_1", "Localization"), and templates
// ("prefabs"): builders registered under a resource path ("UI/Popups/WinBox").
class Resources {
 public:
  // Builds the template's objects under `parent` (nullptr: at the scene root)
  // and returns the top object.
  using Builder = std::function<Object*(Engine&, Object* parent)>;

  Resources(Engine& engine, std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }

  // The text of the asset, loaded once and cached; nullptr when there is none
  // or the name is not a plain relative name (no "..", no absolute path).
  const std::string* LoadText(std::string_view name);
  // Names (without extension, with the folder prefix) of every asset directly
  // under `folder`, in a stable order: by name, numbers compared by value
  // ("Level_2" before "Level_10").
  std::vector<std::string> ListFolder(std::string_view folder) const;
  // Lets tests and tools put an asset in place of (or beside) the files.
  void SetText(std::string name, std::string text);

  void RegisterTemplate(std::string path, Builder builder);
  bool HasTemplate(std::string_view path) const;
  std::vector<std::string> TemplatePaths() const;
  // Builds the template; nullptr (and an error line) for an unknown path.
  Object* Instantiate(std::string_view path, Object* parent = nullptr);
  // Finds the template and reports on a later frame (true when found), like a
  // load from disk; the caller instantiates it then.
  void LoadTemplateAsync(std::string path, std::function<void(bool found)> done);

  // Whether a resource name is safe to turn into a path.
  static bool IsSafeName(std::string_view name);

 private:
  std::optional<std::filesystem::path> FileFor(std::string_view name);

  // The files of one folder by name without extension (the first in path
  // order when several share it). Listed once: a level folder holds
  // thousands, and the shipped folders do not change while the game runs.
  using FolderIndex = std::map<std::string, std::filesystem::path, std::less<>>;
  const FolderIndex& IndexOf(const std::filesystem::path& dir);

  Engine& engine_;
  std::filesystem::path folder_;
  std::unordered_map<std::string, std::optional<std::string>> texts_;
  std::unordered_map<std::string, FolderIndex> folders_;
  std::map<std::string, Builder, std::less<>> templates_;
};

// Orders names with runs of digits compared by value.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace engine
