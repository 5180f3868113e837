#include "twSelectAllHoleFunc.h"

#include "twTriSet.h"

#include <vector>

void twSelectAllHoleFunc::Apply(int)
{
  if (!faceSet || faceSet->GetNumHoles() == 0)
    return;
  // Ids first: the iteration is only read between calls of the face set.
  std::vector<int> holes;
  int hole = -1;
  for (faceSet->GetFirstHoleId(&hole); hole != faceSet->GetHoleEndId(); faceSet->GetNextHoleId(&hole))
    holes.push_back(hole);
  count_ += static_cast<int>(holes.size());
  for (const int id : holes)
    faceSet->SelectHole(id);
}
