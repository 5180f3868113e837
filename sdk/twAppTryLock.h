#pragma once
// The application lock taken with its short try (LockNoBlock) and released
// when the guard goes.  For code that must not wait for the lock: a thread
// that already holds it gets it again at once.

#include "twApp.h"

class twAppTryLock {
public:
  explicit twAppTryLock(twApp* app) : app_(app), held_(app && app->LockNoBlock()) {}
  ~twAppTryLock()
  {
    if (held_)
      app_->Unlock();
  }
  twAppTryLock(const twAppTryLock&) = delete;
  twAppTryLock& operator=(const twAppTryLock&) = delete;

  bool Held() const { return held_; }

private:
  twApp* app_;
  bool held_;
};
