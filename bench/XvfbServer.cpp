#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer()
{
  if (pid_ <= 0)
    return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
}

bool XvfbServer::Start(int width, int height, int depth, std::string& error)
{
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  char screen[64];
  std::snprintf(screen, sizeof screen, "%dx%dx%d", width, height, depth);
  const std::string fd_text = std::to_string(fds[1]);

  const pid_t owner = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    close(fds[0]);
    // The server goes with the benchmark, however that ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != owner)
      _exit(125);
    // The server's own chatter (missing fonts, keymap notes) is not ours to print.
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr))
      (void)quiet;
    execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);

  // The server writes the display number once it listens; it closes the
  // pipe without a number when it fails.
  std::string number;
  for (;;) {
    pollfd waiting{fds[0], POLLIN, 0};
    if (poll(&waiting, 1, 20000) <= 0)
      break;
    char c = 0;
    const ssize_t got = read(fds[0], &c, 1);
    if (got <= 0 || c == '\n')
      break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not start (is the xvfb package installed?)";
    int status = 0;
    kill(pid_, SIGTERM);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return false;
  }
  display_name_ = ":" + number;
  return true;
}
