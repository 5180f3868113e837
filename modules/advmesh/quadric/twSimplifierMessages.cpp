/*
 * Routes diagnostics through one handler and one threshold shared by the whole program. Signal
 * filters by level before calling the handler, so a filtered message costs a single comparison.
 */
#include "twSimplifierMessages.h"

namespace twSimplifierMessagesDetail {

bool Silent(int, const char*, const void*, const char*, int) { return true; }

// Indexed by level, so the order must follow the Level enum.
const char* const kLevelNames[] = {"FATAL ERROR", "ASSERT", "ERROR", "WARNING", "NOTE", "DEBUG", "TRACE"};

twSimplifierMessages::Handler handler = &Silent;
int threshold = twSimplifierMessages::kNote;

} // namespace twSimplifierMessagesDetail

bool twSimplifierMessages::Signal(int level, const char* text, const void* extra, const char* source, int line) {
  namespace d = twSimplifierMessagesDetail;
  // Higher numbers are less severe: at the initial threshold 4, a kDebug message (5) stops here
  // and reports true.
  if (level > d::threshold)
    return true;
  return d::handler(level, text, extra, source, line);
}

twSimplifierMessages::Handler twSimplifierMessages::SetHandler(Handler handler) {
  namespace d = twSimplifierMessagesDetail;
  const Handler previous = d::handler;
  // Null is replaced here so that Signal can call the handler unchecked.
  d::handler = handler ? handler : &d::Silent;
  return previous;
}

int twSimplifierMessages::Threshold() { return twSimplifierMessagesDetail::threshold; }

void twSimplifierMessages::SetThreshold(int level) { twSimplifierMessagesDetail::threshold = level; }

const char* twSimplifierMessages::LevelName(int level) {
  if (level < 0 || level > kTrace)
    return nullptr;
  return twSimplifierMessagesDetail::kLevelNames[level];
}
