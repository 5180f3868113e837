/*
 * Runs programs from a small helper process and measures each one. The constructor forks the
 * helper, which stays in Serve; Run packs a request into strings, writes them to one pipe and
 * blocks on the other until a Reply returns, so requests go one at a time. In the helper, Launch
 * forks again, ExecProgram turns that child into the program, and wait4 collects status and usage
 * while an alarm enforces the timeout. Closing the request pipe ends the helper.
 */
#include "ProgramLauncher.h"

#include "BenchRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProgramLauncherDetail {

using bench_run::ReadAll;
using bench_run::WriteAll;

// The launcher is single-threaded: its alarm handler may reach these.
volatile sig_atomic_t runningGroup = 0;
volatile sig_atomic_t killedByAlarm = 0;

void OnAlarm(int)
{
  if (runningGroup > 0) {
    killedByAlarm = 1;
    // A negative pid signals the whole group. Without the check above, a zero would hit the
    // launcher's own group.
    kill(-static_cast<pid_t>(runningGroup), SIGKILL);
  }
}

// Sends a count, then each string as a 32-bit length and its bytes: {"900", ""} takes 4 + 7 + 4 =
// 15 bytes.
bool SendStrings(int fd, const std::vector<std::string>& strings)
{
  const uint32_t count = uint32_t(strings.size());
  if (!WriteAll(fd, &count, sizeof count))
    return false;
  for (const std::string& s : strings) {
    const uint32_t size = uint32_t(s.size());
    if (!WriteAll(fd, &size, sizeof size) || !WriteAll(fd, s.data(), size))
      return false;
  }
  return true;
}

bool ReceiveStrings(int fd, std::vector<std::string>& strings)
{
  uint32_t count = 0;
  if (!ReadAll(fd, &count, sizeof count))
    return false;
  strings.assign(count, std::string());
  for (std::string& s : strings) {
    uint32_t size = 0;
    if (!ReadAll(fd, &size, sizeof size))
      return false;
    s.resize(size);
    if (!ReadAll(fd, s.data(), size))
      return false;
  }
  return true;
}

// Fixed layout of the strings of a request: timeout, folder, log, the
// number of arguments, the arguments, then name and value pairs.
std::vector<std::string> Pack(const ProgramLauncher::Request& r)
{
  std::vector<std::string> out = {std::to_string(r.timeoutSeconds), r.folder, r.log, std::to_string(r.argv.size())};
  out.insert(out.end(), r.argv.begin(), r.argv.end());
  for (const auto& [name, value] : r.env) {
    out.push_back(name);
    out.push_back(value);
  }
  return out;
}

// Crosses the pipe as raw bytes, which works because both ends are forks of one binary; keep it
// free of pointers and owning members.
struct Reply {
  int32_t started = 0;
  int32_t timedOut = 0;
  int32_t status = 0;
  double ms = 0;
  long peakKb = 0;
};

[[noreturn]] void ExecProgram(const std::vector<std::string>& s)
{
  setpgid(0, 0);
  // A fork clears this setting, so the child must make it again to die with the launcher.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  signal(SIGALRM, SIG_DFL);
  if (!s[1].empty() && chdir(s[1].c_str()) != 0)
    _exit(126);
  // Opened after the chdir, so a relative log path is resolved inside the folder.
  if (!s[2].empty()) {
    const int log = open(s[2].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      dup2(log, 1);
      dup2(log, 2);
      close(log);
    }
  }
  const int null = open("/dev/null", O_RDONLY);
  if (null >= 0) {
    dup2(null, 0);
    close(null);
  }
  const size_t argc = size_t(std::atoi(s[3].c_str()));
  std::vector<char*> argv;
  for (size_t i = 0; i < argc; ++i)
    argv.push_back(const_cast<char*>(s[4 + i].c_str()));
  argv.push_back(nullptr);
  // With two arguments in s[4] and s[5], the pairs start at s[6]. They are set before execvp, so a
  // PATH among them steers its lookup.
  for (size_t i = 4 + argc; i + 1 < s.size(); i += 2)
    setenv(s[i].c_str(), s[i + 1].c_str(), 1);
  execvp(argv[0], argv.data());
  _exit(127);
}

Reply Launch(const std::vector<std::string>& s)
{
  Reply reply;
  if (s.size() < 5)
    return reply;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0)
    return reply;
  if (child == 0)
    ExecProgram(s);
  // Both sides set the group, so that the alarm finds it whichever runs first.
  setpgid(child, child);
  reply.started = 1;
  runningGroup = child;
  killedByAlarm = 0;
  // At least one second, since alarm(0) would cancel the timer instead of arming it.
  alarm(unsigned(std::max(1, std::atoi(s[0].c_str()))));
  int status = 0;
  rusage usage{};
  pid_t got;
  // The alarm can interrupt the wait with EINTR; waiting again reaps the killed program.
  do
    got = wait4(child, &status, 0, &usage);
  while (got < 0 && errno == EINTR);
  // Disarmed here so that a late alarm cannot strike the next program.
  alarm(0);
  runningGroup = 0;
  reply.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  reply.status = status;
  reply.timedOut = killedByAlarm;
  reply.peakKb = usage.ru_maxrss;
  // Whatever the program left behind in its group goes with it.
  kill(-child, SIGKILL);
  return reply;
}

[[noreturn]] void Serve(int requests, int replies)
{
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  struct sigaction alarmAction {};
  alarmAction.sa_handler = &OnAlarm;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, nullptr);
  std::vector<std::string> request;
  while (ReceiveStrings(requests, request)) {
    const Reply reply = Launch(request);
    if (!WriteAll(replies, &reply, sizeof reply))
      break;
  }
  // Skips the exit handlers and unflushed output inherited from the benchmark.
  _exit(0);
}

}  // namespace ProgramLauncherDetail

bool ProgramLauncher::Result::Succeeded() const
{
  return started && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramLauncher::ProgramLauncher()
{
  int toLauncher[2], fromLauncher[2];
  if (pipe2(toLauncher, O_CLOEXEC) != 0)
    return;
  if (pipe2(fromLauncher, O_CLOEXEC) != 0) {
    close(toLauncher[0]);
    close(toLauncher[1]);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Were this write end left open here, the launcher would never see the end of its requests.
    close(toLauncher[1]);
    close(fromLauncher[0]);
    ProgramLauncherDetail::Serve(toLauncher[0], fromLauncher[1]);
  }
  close(toLauncher[0]);
  close(fromLauncher[1]);
  if (pid < 0) {
    close(toLauncher[1]);
    close(fromLauncher[0]);
    return;
  }
  pid_ = pid;
  requests_ = toLauncher[1];
  replies_ = fromLauncher[0];
}

ProgramLauncher::~ProgramLauncher()
{
  if (pid_ <= 0)
    return;
  // Must precede waitpid: the launcher leaves its loop only once the request pipe closes.
  close(requests_);
  close(replies_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

ProgramLauncher::Result ProgramLauncher::Run(const Request& request)
{
  using namespace ProgramLauncherDetail;
  Result result;
  Reply reply;
  if (pid_ <= 0 || request.argv.empty() || !SendStrings(requests_, Pack(request)) ||
      !ReadAll(replies_, &reply, sizeof reply))
    return result;
  result.started = reply.started != 0;
  result.timedOut = reply.timedOut != 0;
  result.status = reply.status;
  result.ms = reply.ms;
  result.peakKb = reply.peakKb;
  return result;
}

std::string ProgramLauncher::Find(const std::string& program)
{
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t from = 0;
  // For "/usr/bin:/bin", from goes 0, 9, 14 and stops beyond size 13; empty entries are skipped.
  while (from <= dirs.size()) {
    const size_t to = std::min(dirs.find(':', from), dirs.size());
    const std::string candidate = dirs.substr(from, to - from) + "/" + program;
    struct stat info {};
    if (to > from && stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    from = to + 1;
  }
  return std::string();
}
