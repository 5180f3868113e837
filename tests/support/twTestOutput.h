#pragma once
// Small helpers the kernel tests share: what an action printed, and
// whether the application lock is free for another thread.

#include "twApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

// Runs the action and answers what it printed on standard output.
inline std::string twPrinted(const std::function<void()>& action)
{
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// True when another thread can take the application lock, i.e. this
// thread does not still hold it.
inline bool twAppLockIsFree(twApp& app)
{
  bool free = false;
  std::thread other([&] {
    free = app.LockNoBlock();
    if (free)
      app.Unlock();
  });
  other.join();
  return free;
}
