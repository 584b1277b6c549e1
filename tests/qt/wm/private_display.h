#pragma once

// An X display of the test's own: Xvfb on a free display number with the
// openbox window manager on it, both started with argument vectors and
// stopped by their process ids. Placement and title bars depend on a window
// manager, and a display of its own keeps the test from the user's screen
// and from the other tests' windows.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace wyndra::testing {

class PrivateDisplay {
 public:
  // The screen is width x height; name() is empty when it could not start.
  PrivateDisplay(int width, int height) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Xvfb picks a free display and writes its number to the descriptor.
    server_ = start({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp"},
                    {}, pipe_fds[1]);
    ::close(pipe_fds[1]);
    std::string number;
    pollfd wait{pipe_fds[0], POLLIN, 0};
    char c = 0;
    while (server_ > 0 && ::poll(&wait, 1, 10000) > 0 && ::read(pipe_fds[0], &c, 1) == 1 &&
           c != '\n')
      number += c;
    ::close(pipe_fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    manager_ = start({"openbox"}, {"DISPLAY=" + name_}, -1);
  }
  ~PrivateDisplay() {
    stop(manager_);
    stop(server_);
  }
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  const std::string& name() const { return name_; }
  bool running() const { return !name_.empty() && manager_ > 0; }

 private:
  // The program's full path from PATH, looked up before the fork.
  static std::string on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
      const std::size_t end = std::min(dirs.find(':', start), dirs.size());
      const std::string candidate = dirs.substr(start, end - start) + "/" + program;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return {};
  }

  // Starts a program (no shell) with extra environment entries; keep_fd stays
  // open in it. The child ends with the test process.
  static pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                     int keep_fd) {
    const std::string program = on_path(argv[0]);
    if (program.empty()) return -1;
    std::vector<std::string> environment = extra;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "DISPLAY=", 8) != 0) environment.emplace_back(*e);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (keep_fd >= 0) ::fcntl(keep_fd, F_SETFD, 0);
    ::execve(program.c_str(), args.data(), envp.data());
    ::_exit(127);
  }

  static void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }

  pid_t server_ = -1;
  pid_t manager_ = -1;
  std::string name_;
};

}  // namespace wyndra::testing
