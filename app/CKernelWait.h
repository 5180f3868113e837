#pragma once
// Waits of the window thread on the kernel: a local event loop that polls,
// with window input blocked and the wait cursor shown, holding no lock, so
// that the kernel's messages and the views' timers go on.  A test replaces
// the waits so that nothing sleeps.

#include <functional>

class CKernelWait {
public:
  // Returns once `done` answers true; polled every 100 ms.
  static void Until(const std::function<bool()>& done);
  // A pause of `ms` milliseconds with the same loop.
  static void For(int ms);

  // In place of both waits: `until` is called with the condition, `pause`
  // with the milliseconds.  Empty functions restore the real waits.
  static void Replace(std::function<void(const std::function<bool()>&)> until, std::function<void(int)> pause);
};
