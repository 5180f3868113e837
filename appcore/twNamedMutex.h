#pragma once
// The kernel's locks, found by name in one registry of the process (the
// replacement of named system mutexes).  Every holder of a name shares one
// recursive timed mutex; the kernel's four locks live as long as the
// process.

#include <string>

#include "twNamedLockRegistry.h"

class twNamedMutex {
public:
  explicit twNamedMutex(const std::wstring& name);

  const std::wstring& Name() const { return name_; }
  twNamedLockRegistry::Lock* Handle() const { return lock_; }

private:
  std::wstring name_;
  twNamedLockRegistry::Lock* lock_;
};

// Waits without limit; true.
bool twMutexLock(twNamedMutex& mutex);
// Waits at most 1 ms; true when the caller now holds the mutex.
bool twMutexTryLock(twNamedMutex& mutex);
void twMutexUnlock(twNamedMutex& mutex);
// True when no other thread holds the mutex (tried for 1 ms and released).
bool twMutexIsFree(twNamedMutex& mutex);

// Holds a named mutex for a scope.
class twNamedMutexGuard {
public:
  explicit twNamedMutexGuard(twNamedMutex& mutex) : mutex_(mutex) { twMutexLock(mutex_); }
  ~twNamedMutexGuard() { twMutexUnlock(mutex_); }
  twNamedMutexGuard(const twNamedMutexGuard&) = delete;
  twNamedMutexGuard& operator=(const twNamedMutexGuard&) = delete;

private:
  twNamedMutex& mutex_;
};

// The process's registry of named locks.
twNamedLockRegistry& twProcessLocks();
