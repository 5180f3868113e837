/*
 * Looks a name up in the registry once, at construction, so locking afterwards goes straight to
 * the shared mutex.
 */
#include "twNamedMutex.h"

#include <chrono>

twNamedLockRegistry& twProcessLocks()
{
  static twNamedLockRegistry registry;
  return registry;
}

twNamedMutex::twNamedMutex(const std::wstring& name) : name_(name), lock_(twProcessLocks().Find(name)) {}

bool twMutexLock(twNamedMutex& mutex)
{
  mutex.Handle()->lock();
  return true;
}

bool twMutexTryLock(twNamedMutex& mutex)
{
  return mutex.Handle()->try_lock_for(std::chrono::milliseconds(1));
}

void twMutexUnlock(twNamedMutex& mutex) { mutex.Handle()->unlock(); }

bool twMutexIsFree(twNamedMutex& mutex)
{
  // The mutex is recursive, so a thread already holding it gets true too.
  if (!twMutexTryLock(mutex))
    return false;
  twMutexUnlock(mutex);
  return true;
}
