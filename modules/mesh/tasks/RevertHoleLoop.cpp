#include "RevertHoleLoop.h"

#include "twHole.h"
#include "twTriSet.h"

#include <algorithm>

void RevertHoleLoop::Begin() { changed_ = false; }

void RevertHoleLoop::Apply(int hole)
{
  twHole* loop = faceSet ? faceSet->GetHole(hole) : nullptr;
  if (!loop || loop->faces.empty())
    return;
  // Both lists are reversed over the face list's length (the two are kept
  // equally long).
  const size_t n = loop->faces.size();
  std::reverse(loop->vertices.begin(), loop->vertices.begin() + std::min(n, loop->vertices.size()));
  std::reverse(loop->faces.begin(), loop->faces.end());
  // Reversed, face i lies on the edge between vertex i - 1 and vertex i: moving
  // the first face to the end puts each face back beside its edge.
  loop->faces.push_back(loop->faces.front());
  loop->faces.pop_front();
  changed_ = true;
}

void RevertHoleLoop::End()
{
  if (changed_ && faceSet)
    faceSet->MarkChanged();
  changed_ = false;
}
