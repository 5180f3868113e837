#pragma once
// The simplifier's own diagnostics.  A message goes to one module-wide
// handler when its level is at most the threshold; the handler installed
// at load shows nothing, so the simplifier stays silent inside the kernel
// unless a caller (a test, a debugging session) installs its own.

class twSimplifierMessages {
public:
  enum Level { kFatal = 0, kAssert = 1, kError = 2, kWarning = 3, kNote = 4, kDebug = 5, kTrace = 6 };

  using Handler = bool (*)(int level, const char* text, const void* extra, const char* source, int line);

  // Hands the message to the handler when level <= the threshold; answers
  // the handler's result, true when the message was below the threshold.
  static bool Signal(int level, const char* text, const void* extra, const char* source, int line);

  // Installs a handler (null restores the silent one); answers the previous.
  static Handler SetHandler(Handler handler);
  static int Threshold();
  static void SetThreshold(int level);
  // "FATAL ERROR", "ASSERT", ... "TRACE"; null outside 0..6.
  static const char* LevelName(int level);
};
