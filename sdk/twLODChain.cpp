/*
 * Climbs the GetIntB links from the given mesh to the highest level it can reach, then follows
 * GetIntA down from there, collecting indices.
 */
#include "twLODChain.h"

#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <set>

std::vector<int> twLODChain::TopDown(twSurfaceMgr& meshes, int meshIndex)
{
  std::vector<int> levels;
  twTriMesh* start = meshes.GetMesh(meshIndex);
  if (!start || (start->GetIntA() == -1 && start->GetIntB() == -1))
    return levels;

  std::set<int> seen{meshIndex};
  int top = meshIndex;
  for (twTriMesh* at = start;;) {
    const int higher = at->GetIntB();
    twTriMesh* next = higher == -1 || seen.count(higher) ? nullptr : meshes.GetMesh(higher);
    if (!next)
      break;
    seen.insert(higher);
    top = higher;
    at = next;
  }

  // The climb has marked the top itself, so without this the descent would stop at once: climbing
  // 5 to 3 leaves both marked, and starting at 3 would yield nothing.
  seen.clear();
  for (int index = top; index != -1 && !seen.count(index);) {
    twTriMesh* level = meshes.GetMesh(index);
    if (!level)
      break;
    seen.insert(index);
    levels.push_back(index);
    index = level->GetIntA();
  }
  return levels;
}
