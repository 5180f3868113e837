#pragma once
// Process-wide locks found by name, the replacement of named mutexes.  The
// kernel owns the one registry of the process; every holder of a name gets
// the same recursive timed mutex, so a thread may re-enter a lock it holds
// (a task may run further tasks) and other threads can try it for 1 ms.

#include <map>
#include <memory>
#include <mutex>
#include <string>

class twNamedLockRegistry {
public:
  using Lock = std::recursive_timed_mutex;

  // The lock of that name, created on first use.  The pointer stays valid
  // for the lifetime of the registry.
  Lock* Find(const std::wstring& name);

  size_t Count() const;

private:
  mutable std::mutex mutex_;
  std::map<std::wstring, std::unique_ptr<Lock>> locks_;
};
