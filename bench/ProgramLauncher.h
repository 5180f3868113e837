#pragma once
// Starts other programs on behalf of a benchmark and reports what each
// start cost: wall time, exit status and peak resident memory from wait4.
//
// The kernel counts the memory a process had before it executed another
// program towards that program's peak, so a program started straight from
// a benchmark that holds a large mesh would be charged for the mesh.  The
// launcher is therefore a process of its own, forked while the benchmark
// is still small (make it first thing in main), and every program is
// started from it.

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

class ProgramLauncher {
public:
  ProgramLauncher();
  ~ProgramLauncher();
  ProgramLauncher(const ProgramLauncher&) = delete;
  ProgramLauncher& operator=(const ProgramLauncher&) = delete;

  bool Ready() const { return pid_ > 0; }

  struct Request {
    std::vector<std::string> argv;                           // argv[0] looked up on PATH
    std::vector<std::pair<std::string, std::string>> env;    // set over the benchmark's own
    std::string folder;                                      // working folder
    std::string log;                                         // standard output and error go here
    int timeoutSeconds = 900;                                // then the program's group is killed
  };

  struct Result {
    bool started = false;  // false: the launcher or the exec failed
    bool timedOut = false;
    int status = 0;        // wait status
    double ms = 0;         // from just before the fork to the reaping
    long peakKb = 0;       // ru_maxrss of the program
    bool Succeeded() const;
  };

  Result Run(const Request& request);

  // The full path of a program on PATH; empty when there is none.
  static std::string Find(const std::string& program);

private:
  pid_t pid_ = -1;
  int requests_ = -1;  // write end
  int replies_ = -1;   // read end
};
