#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace test_support {

// The real perchline-server, run as a child process on a data folder, so a
// test can kill it as a crash would.
class ServerProcess {
 public:
  ServerProcess() = default;
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  ~ServerProcess() { Kill(); }

  // Starts it on `dataDir` (port 0: any) and waits, at most 30 seconds, for
  // the line that names its port. False when it does not come.
  bool Start(const std::filesystem::path& dataDir, int port = 0) {
    // Made before the fork: the child only calls what is safe after one.
    const std::string portText = std::to_string(port);
    const std::string dir = dataDir.string();
    int ends[2];
    if (pipe(ends) != 0) return false;
    pid_ = fork();
    if (pid_ == -1) return false;
    if (pid_ == 0) {
      close(ends[0]);
      dup2(ends[1], STDOUT_FILENO);
      const int devNull = open("/dev/null", O_WRONLY);
      if (devNull >= 0) dup2(devNull, STDERR_FILENO);
      execl(PERCHLINE_SERVER_BIN, "perchline-server", "--port", portText.c_str(), "--data-dir", dir.c_str(),
            "--resources", PERCHLINE_RESOURCES_DIR, "--quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[1]);
    std::string line;
    pollfd wait{ends[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&wait, 1, 30'000) == 1) {
      char chunk[256];
      const ssize_t got = read(ends[0], chunk, sizeof chunk);
      if (got <= 0) break;
      line.append(chunk, static_cast<size_t>(got));
    }
    close(ends[0]);
    const std::string marker = "listening on http://127.0.0.1:";
    const size_t at = line.find(marker);
    if (at == std::string::npos) return false;
    port_ = std::stoi(line.substr(at + marker.size()));
    return port_ > 0;
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // SIGKILL: no chance to tidy up. Reaped before it returns.
  void Kill() { End(SIGKILL); }
  // SIGTERM: the server's own stop.
  void Stop() { End(SIGTERM); }

 private:
  void End(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
