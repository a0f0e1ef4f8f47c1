#pragma once

// The other player of a duel as its own process: perchline_duel_client, one
// headless game with its own engine and data folder. The test talks to it by
// lines: it tells the client when to go on ("fight", "go") and reads what
// the client says ("duel-client <key> <value>"). Every read has a bound; a
// client still running when this goes is killed and reaped, so none
// outlives its test.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pvp::testing {

class DuelClientProcess {
 public:
  static constexpr const char* kPrefix = "duel-client ";

  DuelClientProcess() = default;
  DuelClientProcess(const DuelClientProcess&) = delete;
  DuelClientProcess& operator=(const DuelClientProcess&) = delete;
  ~DuelClientProcess() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    Kill();
  }

  // Starts `binary` with `args`; false when it could not be started.
  bool Start(const std::string& binary, const std::vector<std::string>& args) {
    // Made before the fork: the child only calls what is safe after one.
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    int in[2];
    int out[2];
    if (pipe(in) != 0) return false;
    if (pipe(out) != 0) {
      close(in[0]);
      close(in[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ == -1) return false;
    if (pid_ == 0) {
      // A test process that dies takes its client with it.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(126);
      dup2(in[0], STDIN_FILENO);
      dup2(out[1], STDOUT_FILENO);
      close(in[0]);
      close(in[1]);
      close(out[0]);
      close(out[1]);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    return true;
  }

  // Tells the client to go on past one of its stops.
  bool Send(const std::string& line) {
    if (toChild_ < 0) return false;
    const std::string text = line + "\n";
    return write(toChild_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }

  // Reads the client's lines until it says `key`, at most `seconds` of real
  // time (its game runs at its own pace, so the bound is the machine's);
  // the value, or none when the client said nothing of it in time or ended.
  std::optional<std::string> Await(const std::string& key, double seconds) {
    if (const auto said = facts_.find(key); said != facts_.end()) return said->second;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (fromChild_ >= 0) {
      for (size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n')) {
        const std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (line.rfind(kPrefix, 0) != 0) continue;
        const std::string rest = line.substr(std::char_traits<char>::length(kPrefix));
        const size_t space = rest.find(' ');
        const std::string name = rest.substr(0, space);
        facts_[name] = space == std::string::npos ? "" : rest.substr(space + 1);
        if (name == key) return facts_[name];
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd wait{fromChild_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(left.count())) != 1) continue;
      char chunk[512];
      const ssize_t got = read(fromChild_, chunk, sizeof chunk);
      if (got <= 0) {
        close(fromChild_);
        fromChild_ = -1;
        break;
      }
      buffer_.append(chunk, static_cast<size_t>(got));
    }
    return std::nullopt;
  }

  // Everything the client has said so far.
  const std::map<std::string, std::string>& facts() const { return facts_; }

  // Waits, at most `seconds`, for the client to end by itself; its exit
  // status, or none (and it is killed) when it did not.
  std::optional<int> Exit(double seconds) {
    if (pid_ <= 0) return std::nullopt;
    // The process's own descriptor turns readable when it ends: a bounded
    // wait on that, not on a sleep.
    const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    if (ended >= 0) {
      pollfd wait{ended, POLLIN, 0};
      poll(&wait, 1, static_cast<int>(seconds * 1000));
      close(ended);
    } else {
      // No such descriptor on this kernel: its output closing at its exit
      // is as good (no fact is named by a line end, so this reads to the end).
      (void)Await("\n", seconds);
    }
    int status = 0;
    const bool gone = ended >= 0 ? waitpid(pid_, &status, WNOHANG) == pid_
                                 : fromChild_ < 0 && waitpid(pid_, &status, 0) == pid_;
    if (!gone) {
      Kill();
      return std::nullopt;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // SIGKILL, reaped before it returns.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::string buffer_;
  std::map<std::string, std::string> facts_;
};

}  // namespace pvp::testing
