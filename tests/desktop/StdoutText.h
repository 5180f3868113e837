#pragma once
// Standard output (or error) of a call, read back from a file the
// descriptor pointed at while it ran: the desktop's diagnostics are printed
// with printf, which a Qt message handler does not see.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <unistd.h>

// What a call wrote to descriptor `fd` (whose stdio stream is `stream`).
template <class Fn>
std::string CaptureStream(int fd, std::FILE* stream, Fn&& run)
{
  char name[] = "/tmp/corvane-stdout-XXXXXX";
  const int file = mkstemp(name);
  std::fflush(stream);
  const int saved = dup(fd);
  dup2(file, fd);
  run();
  std::fflush(stream);
  dup2(saved, fd);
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

template <class Fn>
std::string CaptureStdout(Fn&& run)
{
  return CaptureStream(1, stdout, std::forward<Fn>(run));
}
