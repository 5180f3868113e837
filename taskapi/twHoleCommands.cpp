// The hole command that a table row cannot state; the rest of the family is
// in the command table.

#include "twTaskApi.h"

TW_TASKAPI bool doFillAllHoleExceptNLargest(void)
{
  // The command takes no count, and the fill task's new records carry their
  // own: there is nothing of the host's to ask for.  It requests nothing, and
  // says so rather than reporting a fill that never happened.
  return false;
}
