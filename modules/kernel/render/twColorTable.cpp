/*
 * Clamps a scaled value to a table index and returns that entry as three packed floats.
 */
#include "twColorTable.h"

int twColorTable::Index(float scaled)
{
  // Written so that NaN fails the first test.
  if (!(scaled > 0.0f))
    return 0;
  if (scaled >= float(kEntries - 1))
    return kEntries - 1;
  // 4094.9 gives 4094; the value lies within 0..4095 here.
  return static_cast<int>(scaled);
}

const float* twColorTable::Entry(const twVec3f* table, int index)
{
  static constexpr float kWhite[3] = {1.0f, 1.0f, 1.0f};
  static_assert(sizeof(twVec3f) == 3 * sizeof(float), "the tables are packed RGB triples");
  return table ? &table[index].x : kWhite;
}
