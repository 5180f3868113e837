#pragma once
// One virtual X server for the whole run, on the first free display number
// (the server picks it and tells us through a pipe), so that the programs
// measured share one screen that no other client draws on.

#include <string>
#include <sys/types.h>

class XvfbServer {
public:
  XvfbServer() = default;
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  ~XvfbServer();

  // Starts Xvfb with one screen of the given size and depth and waits until
  // it accepts clients.  False (with the reason in `error`) when it cannot.
  bool Start(int width, int height, int depth, std::string& error);

  // ":N", valid after a successful Start.
  const std::string& DisplayName() const { return display_name_; }

private:
  pid_t pid_ = -1;
  std::string display_name_;
};
