/*
 * Launches a program in its own process group with a private environment, follows it through /proc
 * and waitpid, and ends it by steps of growing force. Start() sets pid_, which the other methods
 * use both as process id and as group id; a value of 0 or below means there is nothing to signal.
 * HasEnded() and WaitEnded() reap the child, store its wait status in status_ and set ended_,
 * after which neither waits for it again. Close() tries a window message, SIGTERM and SIGKILL in
 * turn.
 */
#include "SpawnedProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

struct ProcessStat {
  pid_t parent = 0;
  unsigned long long ticks = 0;  // user and system, its own and its reaped children's
};

// The fields of /proc/<pid>/stat that matter here; false when it is gone.
bool ReadStat(pid_t pid, ProcessStat& stat)
{
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line))
    return false;
  // The command name in parentheses may hold spaces; the fields after it do not.
  const size_t close = line.rfind(')');
  if (close == std::string::npos)
    return false;
  char state = 0;
  int parent = 0;
  unsigned long long user = 0, system = 0, child_user = 0, child_system = 0;
  // Starred conversions are skipped and not counted, so 6 means that the state, the parent and all
  // four tick counts were found.
  if (std::sscanf(line.c_str() + close + 1, " %c %d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %llu %llu", &state,
                  &parent, &user, &system, &child_user, &child_system) != 6)
    return false;
  stat = {parent, user + system + child_user + child_system};
  return true;
}

}  // namespace

SpawnedProgram::~SpawnedProgram()
{
  if (pid_ <= 0)
    return;
  // The kill has to come before the unlimited wait, which would otherwise last until the program
  // ended by itself.
  if (!HasEnded()) {
    SignalGroup(SIGKILL);
    WaitEnded(-1);
  }
  // Helpers the program left behind in its group go with it.
  SignalGroup(SIGKILL);
}

bool SpawnedProgram::Start(const std::vector<std::string>& argv, const std::string& display, const std::string& folder,
                           std::string& error)
{
  namespace fs = std::filesystem;
  std::error_code failed;
  for (const char* sub : {"home", "config", "data", "cache", "runtime"})
    fs::create_directories(fs::path(folder) / sub, failed);
  if (failed) {
    error = "cannot make " + folder + ": " + failed.message();
    return false;
  }
  // Qt refuses a runtime folder that others may read.
  chmod((folder + "/runtime").c_str(), 0700);

  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    // The rfind at position 0 is a prefix test, so XDG_DATA_DIRS is dropped too, although nothing
    // below replaces it. Dropping DISPLAY and HOME here leaves one entry for each after the new
    // values are added.
    if (name == "DISPLAY" || name == "HOME" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "DBUS_SESSION_BUS_ADDRESS" || name == "SESSION_MANAGER" || name.rfind("XDG_", 0) == 0)
      continue;
    env.push_back(text);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("HOME=" + folder + "/home");
  env.push_back("XDG_CONFIG_HOME=" + folder + "/config");
  env.push_back("XDG_DATA_HOME=" + folder + "/data");
  env.push_back("XDG_CACHE_HOME=" + folder + "/cache");
  env.push_back("XDG_RUNTIME_DIR=" + folder + "/runtime");
  env.push_back("QT_QPA_PLATFORM=xcb");
  // These pointers lead into the strings of env and args, so neither vector may change before the
  // exec. argv needs at least one entry, the program to run.
  std::vector<char*> env_pointers, arg_pointers;
  for (std::string& text : env)
    env_pointers.push_back(text.data());
  env_pointers.push_back(nullptr);
  std::vector<std::string> args = argv;
  for (std::string& text : args)
    arg_pointers.push_back(text.data());
  arg_pointers.push_back(nullptr);
  const std::string log = folder + "/output.log";
  const std::string home = folder + "/home";

  const pid_t watcher = getpid();
  started_ = std::chrono::steady_clock::now();
  pid_ = fork();
  if (pid_ < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    return false;
  }
  if (pid_ == 0) {
    // The child leads a new group whose id is its own pid, so that one signal reaches its helpers
    // as well.
    setpgid(0, 0);
    // A benchmark that is interrupted leaves no program behind on the screen.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal covers only a parent that dies after the prctl call. If it died earlier,
    // the child already has another parent and leaves here.
    if (getppid() != watcher)
      _exit(125);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      // Both streams share one open file and thus one write position, so they do not overwrite
      // each other.
      dup2(out, 1);
      dup2(out, 2);
      close(out);
    }
    const int none = open("/dev/null", O_RDONLY);
    if (none >= 0) {
      dup2(none, 0);
      close(none);
    }
    // From here on, a relative path in argv is resolved against the private home.
    if (chdir(home.c_str()) != 0)
      _exit(126);
    execvpe(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    // Reached only when the exec fails. _exit leaves alone the stdio buffers and exit handlers
    // copied from the parent.
    _exit(127);
  }
  // Also here, so that the group exists before the first signal, whoever runs first.
  setpgid(pid_, pid_);
  ended_ = false;
  return true;
}

bool SpawnedProgram::HasEnded()
{
  if (ended_ || pid_ <= 0)
    return true;
  const pid_t got = waitpid(pid_, &status_, WNOHANG);
  // waitpid gives 0 while the child runs. ECHILD means there is no child left to wait for, which
  // also counts as ended.
  if (got == pid_ || (got < 0 && errno == ECHILD))
    ended_ = true;
  return ended_;
}

bool SpawnedProgram::Owns(pid_t pid) const
{
  // Climbs from parent to parent: with pid_ 500, a window of process 503 whose parent is 502, a
  // child of 500, matches in the third round. The depth limit bounds the walk.
  for (int depth = 0; pid > 1 && depth < 16; ++depth) {
    if (pid == pid_)
      return true;
    ProcessStat stat;
    if (!ReadStat(pid, stat))
      return false;
    pid = stat.parent;
  }
  return false;
}

double SpawnedProgram::CpuSeconds() const
{
  ProcessStat stat;
  // A reaped process has no /proc entry, so the last figure must be taken before HasEnded() or
  // Close() reaps it.
  if (pid_ <= 0 || !ReadStat(pid_, stat))
    return 0;
  return static_cast<double>(stat.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool SpawnedProgram::WaitEnded(int ms)
{
  // A negative time blocks until the child ends; otherwise HasEnded() is polled every 10 ms, and 0
  // checks just once.
  if (ms < 0) {
    if (!ended_ && waitpid(pid_, &status_, 0) == pid_)
      ended_ = true;
    return true;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!HasEnded()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void SpawnedProgram::SignalGroup(int signal) const
{
  if (pid_ > 0)
    kill(-pid_, signal);
}

SpawnedProgram::Ending SpawnedProgram::Close(void* display_pointer, unsigned long window, int grace_ms)
{
  Display* display = static_cast<Display*>(display_pointer);
  if (HasEnded())
    return Ending::kClosed;
  if (window != 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Xlib only queues the event; without the flush the grace time could pass before the server
    // has seen it.
    XFlush(display);
    if (WaitEnded(grace_ms))
      return Ending::kClosed;
  }
  // Each step has its own grace time: with 2000 ms and a window, SIGTERM goes out after about 2 s
  // and SIGKILL after about 4 s. Without a window the first wait is skipped.
  SignalGroup(SIGTERM);
  if (WaitEnded(grace_ms))
    return Ending::kTerminated;
  SignalGroup(SIGKILL);
  WaitEnded(-1);
  return Ending::kKilled;
}
