#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Writes a whole file so that a crash at any moment leaves either the old
// file or the complete new one at `path`, never a part: the bytes go to
// TemporaryPathFor(path) in the same folder, are flushed to the disk, and the
// temporary is renamed over `path` (then the folder is flushed, so the rename
// itself survives a power cut). A temporary left by a crash is simply
// overwritten by the next write. False, with the reason in `error`, when any
// step fails; the temporary is then removed and `path` is as it was.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Where WriteFileAtomically stages the bytes: `path` with ".download" added.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

}  // namespace engine
