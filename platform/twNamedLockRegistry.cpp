/*
 * Hands out one heap-allocated lock per name; the mutex guards the map, not the locks handed out.
 */
#include "twNamedLockRegistry.h"

twNamedLockRegistry::Lock* twNamedLockRegistry::Find(const std::wstring& name)
{
  std::lock_guard<std::mutex> guard(mutex_);
  auto& slot = locks_[name];
  if (!slot)
    slot = std::make_unique<Lock>();
  return slot.get();
}

size_t twNamedLockRegistry::Count() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return locks_.size();
}
