#pragma once
// Standard output of a call, read back from a file the descriptor pointed
// at while it ran: the desktop's diagnostics are printed with printf, which
// a Qt message handler does not see.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

template <class Fn>
std::string CaptureStdout(Fn&& run)
{
  char name[] = "/tmp/corvane-stdout-XXXXXX";
  const int file = mkstemp(name);
  std::fflush(stdout);
  const int saved = dup(1);
  dup2(file, 1);
  run();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string text;
  lseek(file, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = read(file, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(file);
  unlink(name);
  return text;
}
