/*
 * Checks that twNamedLockRegistry maps each name to one lock, from whichever thread it is asked
 * for, and that the lock is recursive for its holder. Exclusion is probed from a second thread,
 * since the holder's own attempts succeed.
 */
#include "twNamedLockRegistry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

bool TryFromOtherThread(twNamedLockRegistry::Lock* lock)
{
  bool taken = false;
  std::thread other([&] {
    // A successful try is undone on the same thread, as only the owner may unlock, so the probe
    // leaves the lock unchanged.
    taken = lock->try_lock_for(std::chrono::milliseconds(1));
    if (taken)
      lock->unlock();
  });
  other.join();
  return taken;
}

TEST(NamedLockRegistry, OneLockPerName)
{
  twNamedLockRegistry registry;
  auto* api = registry.Find(L"twApi1700000000");
  EXPECT_EQ(registry.Find(L"twApi1700000000"), api);
  EXPECT_NE(registry.Find(L"twApp1700000000"), api);
  EXPECT_EQ(registry.Count(), 2u);
}

TEST(NamedLockRegistry, HolderMayReenterWhileOthersAreKeptOut)
{
  twNamedLockRegistry registry;
  auto* lock = registry.Find(L"twAppBG42");
  lock->lock();
  // The lock is now held twice and needs two unlocks.
  ASSERT_TRUE(lock->try_lock_for(std::chrono::milliseconds(1))) << "re-entry by the owner";
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock->unlock();
  EXPECT_FALSE(TryFromOtherThread(lock)) << "still held once";
  lock->unlock();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(NamedLockRegistry, SameNameFromTwoThreadsIsOneLock)
{
  twNamedLockRegistry registry;
  twNamedLockRegistry::Lock* seen = nullptr;
  std::thread other([&] { seen = registry.Find(L"twAppMsg7"); });
  other.join();
  EXPECT_EQ(registry.Find(L"twAppMsg7"), seen);
}

}  // namespace
