/*
 * Serves pack files over HTTP: AddPackRoutes registers a GET route whose captured file name goes
 * to ReadPack, and the bytes come back as the response body. A pack that ReadPack does not yield
 * becomes a 404. Both handlers report through the same optional log callback.
 */
#include "content_server.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace contentserver {

namespace fs = std::filesystem;

std::optional<std::string> ReadPack(const fs::path& dir, const std::string& name) {
  const fs::path path = dir / name;
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link counts as a link and fails the
  // regular-file test below.
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec || !fs::is_regular_file(status)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void AddPackRoutes(httplib::Server& server, fs::path dir, std::function<void(const std::string&)> log) {
  auto say = [log](const std::string& line) {
    if (log) log(line);
  };
  // The pattern admits no '/', so a name never leaves `dir`.
  server.Get(R"(/AssetBundle/([A-Za-z0-9_.\-]+\.ndata))",
             [dir, say](const httplib::Request& req, httplib::Response& res) {
               auto bytes = ReadPack(dir, req.matches[1]);
               if (!bytes) {
                 res.status = 404;
                 say("404 " + req.path);
                 return;
               }
               // The size is read here because the next line moves the bytes away.
               say("200 " + req.path + " " + std::to_string(bytes->size()) + " bytes");
               res.set_content(std::move(*bytes), "application/octet-stream");
             });
  server.set_error_handler([say](const httplib::Request& req, httplib::Response& res) {
    if (res.status == 404 && !req.path.starts_with("/AssetBundle/")) say("404 " + req.path);
  });
}

}  // namespace contentserver
