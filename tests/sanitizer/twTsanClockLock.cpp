// Linked into the test programs of the thread-sanitizer build only.
//
// GCC 12's libstdc++ waits for a std::recursive_timed_mutex in try_lock_for
// with pthread_mutex_clocklock, which this ThreadSanitizer does not
// intercept: it would never see the kernel's 1 ms probe of its named locks
// acquire the mutex, report the unlock that follows, and lose the ordering
// the lock gives (reporting races on what the lock guards).  Defined in the
// program, this function takes the place of the C library's for the whole
// process and waits through pthread_mutex_timedlock, which the sanitizer
// does intercept, with the same deadline moved to the real-time clock.

#include <pthread.h>
#include <time.h>

extern "C" int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock, const struct timespec* deadline)
{
  timespec now{}, realNow{};
  clock_gettime(clock, &now);
  clock_gettime(CLOCK_REALTIME, &realNow);
  long long left = (deadline->tv_sec - now.tv_sec) * 1000000000LL + (deadline->tv_nsec - now.tv_nsec);
  if (left < 0)
    left = 0;
  long long at = realNow.tv_nsec + left;
  timespec realDeadline{realNow.tv_sec + static_cast<time_t>(at / 1000000000LL), static_cast<long>(at % 1000000000LL)};
  return pthread_mutex_timedlock(mutex, &realDeadline);
}
