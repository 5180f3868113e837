#include "theFillGapToIslandFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <vector>

namespace {

// BuildTopology modes: a complete zip keeps isolated vertices, a stopped
// one lets the rebuild drop them with the broken fans it repairs.
constexpr int kRebuildKeeping = 1;
constexpr int kRebuildRepairing = 0;
constexpr int kRebuildAfterFault = -1;

}  // namespace

void theFillGapToIslandFunc::Apply(int /*objectIndex*/)
{
  zipped_ = false;
  completed_ = false;
  if (!mesh || !faceSet || !vertexSet)
    return;
  int first = holeA_, second = holeB_;
  if (first == -1 || second == -1) {
    const std::set<int>& selected = faceSet->GetSelectedHoles();
    if (selected.size() != 2)
      return;
    first = *selected.begin();
    second = *std::next(selected.begin());
  }
  if (first == second || !faceSet->GetHole(first) || !faceSet->GetHole(second))
    return;
  const double p1 = mesh->GetHolePerimeter(first);
  const double p2 = mesh->GetHolePerimeter(second);
  const bool firstIsIsland = !(p2 < p1);
  try {
    Zip(firstIsIsland ? first : second, firstIsIsland ? second : first);
  } catch (...) {
    // The faces made so far may have no neighbours yet: a rebuild from
    // the vertex triples puts the mesh back in order.
    try {
      mesh->BuildTopology(kRebuildAfterFault, 90, 100);
    } catch (...) {
    }
  }
}

bool theFillGapToIslandFunc::Zip(int islandHole, int outerHole)
{
  const twHole* islandRecord = faceSet->GetHole(islandHole);
  const twHole* outerRecord = faceSet->GetHole(outerHole);
  const std::vector<int> island(islandRecord->vertices.begin(), islandRecord->vertices.end());
  const std::vector<int> outer(outerRecord->vertices.begin(), outerRecord->vertices.end());
  const int ni = static_cast<int>(island.size());
  const int no = static_cast<int>(outer.size());
  if (ni < 3 || no < 3)
    return false;
  const std::set<int> onOuter(outer.begin(), outer.end());
  for (int v : island) {
    if (onOuter.count(v))
      return false;
    const std::vector<int> ring = mesh->GetVertexNeighbours(v);
    if (std::any_of(ring.begin(), ring.end(), [&](int u) { return onOuter.count(u) > 0; }))
      return false;
  }

  const double perimeter = std::min(mesh->GetHolePerimeter(islandHole), mesh->GetHolePerimeter(outerHole));
  const double limit = (0.25 * perimeter) * (0.25 * perimeter);
  const auto at = [&](int v) { return twVec3d(*vertexSet->GetPoint(v)); };
  const auto distance2 = [&](int u, int v) { return (at(u) - at(v)).LengthSquared(); };
  const auto I = [&](int k) { return island[static_cast<size_t>(((k % ni) + ni) % ni)]; };
  const auto O = [&](int k) { return outer[static_cast<size_t>(((k % no) + no) % no)]; };

  int start = 0;
  for (int k = 1; k < no; ++k)
    if (distance2(outer[static_cast<size_t>(k)], island[0]) < distance2(outer[static_cast<size_t>(start)], island[0]))
      start = k;

  std::vector<std::array<int, 3>> made;
  int i = 0, o = start, stepsI = 0, stepsO = 0;
  bool completed = false;
  // Every step moves one loop on, so the zip ends once one of them is
  // back at its start; the bound only guards against a miscount.
  while (stepsI + stepsO <= ni + no) {
    const double behind = distance2(I(i), O(o - 1));
    const double ahead = distance2(I(i + 1), O(o));
    if (behind < ahead) {
      if (behind > limit)
        break;
      made.push_back({I(i), O(o - 1), O(o)});
      --o;
      ++stepsO;
    } else {
      if (!(ahead <= limit))
        break;
      made.push_back({I(i), I(i + 1), O(o)});
      ++i;
      ++stepsI;
    }
    // A loop back at its start closes the rest with a fan from there,
    // also when the other loop has not moved at all.
    if (stepsO == no) {
      for (int k = i; k < ni; ++k)
        made.push_back({O(start), I(k), I(k + 1)});
      completed = true;
      break;
    }
    if (stepsI == ni) {
      for (; stepsO < no; ++stepsO, --o)
        made.push_back({I(0), O(o - 1), O(o)});
      completed = true;
      break;
    }
  }
  if (made.empty())
    return false;

  std::set<int> faces;
  for (const auto& triple : made) {
    const int face = faceSet->AddElement();
    faceSet->SetFaceVertices(face, triple.data());
    faces.insert(face);
  }
  faceSet->SelectElementSet(faces, false);
  mesh->DeleteHole(islandHole);
  mesh->DeleteHole(outerHole);
  mesh->BuildTopology(completed ? kRebuildKeeping : kRebuildRepairing, 90, 100);
  mesh->Compact(false);
  mesh->MarkChanged();
  zipped_ = true;
  completed_ = completed;
  return true;
}
