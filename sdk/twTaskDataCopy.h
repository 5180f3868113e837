#pragma once
// The copy operation of a task whose record class T adds plain fields to
// the header: everything after the reference count (the header assignment
// leaves the operation code to the record's own copy) and every field of
// T.  False, and nothing copied, when either record is of another class.

#include "twTaskData.h"

template <class T>
bool twCopyTaskData(const twTaskData* source, twTaskData* destination)
{
  const auto* from = dynamic_cast<const T*>(source);
  auto* to = dynamic_cast<T*>(destination);
  if (!from || !to)
    return false;
  if (from != to) {
    *to = *from;
    to->opCode = from->opCode;
  }
  return true;
}
