#include "twFillHoleByEarClippingFunc.h"

#include "twAttributeIds.h"
#include "twHole.h"
#include "twMeshMeasures.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <algorithm>
#include <cmath>
#include <vector>

using twVertexAttr::kPositions;

namespace {

// The ring average of twTriMesh::ApplyVertexOperation.
constexpr unsigned kRingAverage = 0;
constexpr int kMaxAttempts = 5;
constexpr int kStallRounds = 100;
// Holes this long are not smoothed for another attempt: relaxing their
// surroundings would move too much of the surface.
constexpr int kRetrySidesLimit = 25;
constexpr int kRetryRings = 3;
constexpr int kNoSidesSeen = 0x10000000;
// A loop whose vector area is below this share of its squared perimeter
// encloses nothing a face could cover (a slit, or corners on one line);
// a 1:250000 slot is the thinnest hole still closed.
constexpr double kFlatLoop = 1e-6;

}  // namespace

twFillHoleByEarClippingFunc::twFillHoleByEarClippingFunc(float sharpAngle, float fillAngle, bool useNormals,
                                                         bool retryStalled, bool retryNoCorner)
    : sharpAngle_(sharpAngle),
      fillAngle_(fillAngle),
      useNormals_(useNormals),
      retryStalled_(retryStalled),
      retryNoCorner_(retryNoCorner)
{
}

void twFillHoleByEarClippingFunc::Begin()
{
  newVertices_.clear();
}

void twFillHoleByEarClippingFunc::End()
{
  if (mesh && !newVertices_.empty())
    mesh->ProjectVerticesToConstraint(newVertices_);
  newVertices_.clear();
}

bool twFillHoleByEarClippingFunc::CanCloseSoundly(const twHole& hole, twPointSet& vertices)
{
  const size_t n = hole.vertices.size();
  if (n < 3 || hole.faces.size() != n)
    return false;
  std::vector<int> sorted(hole.vertices.begin(), hole.vertices.end());
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
    return false;
  const int count = vertices.GetNumElements();
  std::vector<twVec3f> p;
  p.reserve(n);
  for (const int v : hole.vertices) {
    if (v < 0 || v >= count || !vertices.IsElementUsed(v))
      return false;
    const twVec3f& q = *vertices.GetPoint(v);
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
      return false;
    p.push_back(q);
  }
  // The topology build splits a vertex where the loop pinches into one
  // vertex per fan, all at one place: closing across them makes faces of
  // no area.
  std::vector<twVec3f> places(p);
  const auto before = [](const twVec3f& a, const twVec3f& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  };
  std::sort(places.begin(), places.end(), before);
  for (size_t i = 1; i < places.size(); ++i)
    if (!before(places[i - 1], places[i]))
      return false;
  // Summed about the centroid so that a loop far from the origin keeps its
  // digits.
  double c[3] = {0.0, 0.0, 0.0};
  for (const twVec3f& q : p) {
    c[0] += q.x;
    c[1] += q.y;
    c[2] += q.z;
  }
  for (double& k : c)
    k /= static_cast<double>(n);
  double area[3] = {0.0, 0.0, 0.0};
  double perimeter = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const twVec3f& s = p[i];
    const twVec3f& t = p[(i + 1) % n];
    const double a[3] = {s.x - c[0], s.y - c[1], s.z - c[2]};
    const double b[3] = {t.x - c[0], t.y - c[1], t.z - c[2]};
    area[0] += a[1] * b[2] - a[2] * b[1];
    area[1] += a[2] * b[0] - a[0] * b[2];
    area[2] += a[0] * b[1] - a[1] * b[0];
    perimeter += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                           (b[2] - a[2]) * (b[2] - a[2]));
  }
  const double enclosed = 0.5 * std::sqrt(area[0] * area[0] + area[1] * area[1] + area[2] * area[2]);
  if (!std::isfinite(enclosed) || !std::isfinite(perimeter))
    return false;
  return enclosed > kFlatLoop * perimeter * perimeter;
}

void twFillHoleByEarClippingFunc::Apply(int hole)
{
  lastAttempts_ = 0;
  if (!mesh || !faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  if (!CanCloseSoundly(*record, *vertexSet)) {
    ++refusedHoles_;
    return;
  }
  ClipHole(hole);
}

void twFillHoleByEarClippingFunc::ClipHole(int hole)
{
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    lastAttempts_ = attempt;
    const AttemptEnd end = RunAttempt(hole);
    if (end == AttemptEnd::Closed || end == AttemptEnd::Gone)
      return;
    const bool retry =
        (end == AttemptEnd::Stalled && retryStalled_) || (end == AttemptEnd::NoCorner && retryNoCorner_);
    if (!retry || attempt == kMaxAttempts)
      return;
    const twHole* record = faceSet->GetHole(hole);
    if (!record || static_cast<int>(record->vertices.size()) >= kRetrySidesLimit)
      return;
    RelaxNeighbourhood(hole);
  }
}

twFillHoleByEarClippingFunc::AttemptEnd twFillHoleByEarClippingFunc::RunAttempt(int hole)
{
  int smallest = kNoSidesSeen;
  int stalled = 0;
  // Corner positions of each class, ascending.
  std::vector<int> sharp, medium;
  std::set<int> marked;
  for (;;) {
    const twHole* record = faceSet->GetHole(hole);
    if (!record)
      return AttemptEnd::Closed;
    const int n = static_cast<int>(record->vertices.size());
    if (n < 3)
      return AttemptEnd::Gone;
    if (n == 3) {
      const bool wasSelected = faceSet->IsHoleSelected(hole);
      faceSet->DeselectHole(hole);
      mesh->FillHole(hole, false);
      // A triangle the mesh refuses to add stays a hole, and an open hole
      // keeps its place in the selection.
      if (faceSet->GetHole(hole)) {
        if (wasSelected)
          faceSet->SelectHole(hole);
        return AttemptEnd::Gone;
      }
      return AttemptEnd::Closed;
    }
    if (n < smallest) {
      smallest = n;
      stalled = 0;
    } else if (++stalled >= kStallRounds) {
      return AttemptEnd::Stalled;
    }

    sharp.clear();
    medium.clear();
    for (int i = 0; i < n; ++i) {
      const double angle = mesh->GetHoleCornerAngle(hole, i, useNormals_);
      if (angle < sharpAngle_)
        sharp.push_back(i);
      else if (angle < fillAngle_)
        medium.push_back(i);
    }
    const std::vector<int>& chosen = sharp.empty() ? medium : sharp;
    if (chosen.empty())
      return AttemptEnd::NoCorner;

    // Downwards: an ear removes (or replaces) only its own position, so
    // the positions below it keep their corners.
    marked.clear();
    std::set<int>& added = addedVertices_[mesh];
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
      const int i = *it;
      if (marked.count(i))
        continue;
      const std::set<int> made = mesh->AddHoleEar(hole, i, true);
      newVertices_.insert(made.begin(), made.end());
      added.insert(made.begin(), made.end());
      marked.insert(i - 1);
    }
  }
}

void twFillHoleByEarClippingFunc::RelaxNeighbourhood(int hole)
{
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  std::set<int> region;
  const int count = vertexSet->GetNumElements();
  for (const int v : record->vertices)
    if (v >= 0 && v < count && vertexSet->IsElementUsed(v))
      region.insert(v);
  mesh->GrowVertexSet(region, kRetryRings);
  Positions before;
  before.reserve(region.size());
  for (const int v : region)
    before.emplace_back(v, *vertexSet->GetPoint(v));
  mesh->ApplyVertexOperation(kPositions, region, 1.0f, kRingAverage);
  // The ring average pulls a boundary vertex onto its neighbours' mean:
  // the corner of a lone face on the rim lands on the line of the face's
  // other two corners.
  KeepFacesOpen(*mesh, before);
}

void twFillHoleByEarClippingFunc::KeepFacesOpen(twTriMesh& mesh, const Positions& before)
{
  twTriSet* faceSet = mesh.GetTriSet();
  twPointSet* vertexSet = mesh.GetPointSetSlot(0);
  if (!faceSet || !vertexSet)
    return;
  // A vertex of a face left without area goes back where it was, until
  // every face around the moved vertices has area again.
  const auto find = [&](int v) {
    const auto at = std::lower_bound(before.begin(), before.end(), v,
                                     [](const std::pair<int, twVec3f>& e, int key) { return e.first < key; });
    return at != before.end() && at->first == v ? &*at : nullptr;
  };
  std::set<int> restored;
  for (bool again = true; again;) {
    again = false;
    for (const auto& [v, p] : before) {
      // A face flattened by other vertices is met from one of those.
      if (restored.count(v) || *vertexSet->GetPoint(v) == p)
        continue;
      for (const int f : mesh.GetVertexFaces(v)) {
        if (f < 0)
          continue;
        const int* t = faceSet->GetFaceVertices(f);
        if (twMeshMeasures::FaceHasArea(*vertexSet, t[0], t[1], t[2]))
          continue;
        for (int k = 0; k < 3; ++k) {
          const auto* moved = find(t[k]);
          if (moved && restored.insert(t[k]).second) {
            vertexSet->SetPointV(t[k], &moved->second);
            again = true;
          }
        }
      }
    }
  }
  if (!restored.empty())
    mesh.UpdateNormalsAtVertices(restored);
}
