#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace contentserver {

// Answers GET /AssetBundle/<name>.ndata with the file of that name directly
// in `dir`, for names of letters, digits, '_', '-' and '.'. Anything else (an
// other path, a subfolder, a link, a missing file) is a 404. `log` hears one
// line per request.
void AddPackRoutes(httplib::Server& server, std::filesystem::path dir,
                   std::function<void(const std::string&)> log = {});

// The bytes of `name` in `dir` when it is a regular file there (not a link).
std::optional<std::string> ReadPack(const std::filesystem::path& dir, const std::string& name);

}  // namespace contentserver
