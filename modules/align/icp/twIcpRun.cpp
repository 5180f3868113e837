/*
 * Two entry points describe a mesh or a cloud to one shared loop through three callbacks: finding
 * an object by index, searching pairs, and choosing the search distance. The loop gathers one
 * partner point per sample into slot arrays, rebuilds them as a pair list in element order, trims
 * it, solves an increment and writes it to the moving object's key-0 transform, which the next
 * pass reads back. The pair list outlives the loop, because the closing statistics are taken from
 * the last pass that filled it.
 */
#include "twIcpRun.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twCorrespondenceSearch.h"
#include "twCpuCount.h"
#include "twDataBaseMgr.h"
#include "twHornAlign.h"
#include "twMat4.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twPointToPlaneSolver.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace twIcpRunDetail {

// User flag on the moving set's elements. During a pass it marks the samples that found a partner;
// after trimming it is set again for the surviving pairs only, and it stays set when the run ends.
constexpr int kMatchedBit = 1;

// What the run needs of the moving object and of each partner, whether a
// mesh (working on its vertex set) or a point cloud.
struct Object {
  twComplexObject* object = nullptr;
  twPointSet* elements = nullptr;
  twAlignmentField* field = nullptr;
  float tolerance = -1.0f;
};

using Lookup = std::function<bool(int index, Object& out)>;
using Search = std::function<void(Object& moving, Object& partner, float distance, const std::vector<int>& samples,
                                  twAlignPairs& pairs, bool withNormals, int workers)>;
using Distance = std::function<float(float movingTolerance, float partnerTolerance)>;

// The increment keeps the keyed transform's own layout (column-major);
// read as a row-major twMat4f it is the transpose, on which Rotate and
// Translate multiply from the right: that composes them after what came
// before.
twXformf AsXform(const twMat4f& raw)
{
  twXformf out;
  std::memcpy(out.m, raw.m, sizeof out.m);
  return out;
}

// Takes q as quaternion (w, x, y, z) followed by the translation, the layout SolvePointToPlane
// writes. Rotation must come before translation, so that the step reads x -> R x + t.
void Compose(twMat4f& raw, const double q[7])
{
  raw.Rotate(float(q[0]), float(q[1]), float(q[2]), float(q[3]));
  raw.Translate(float(q[4]), float(q[5]), float(q[6]));
}

// Applies this one step, not the accumulated increment, since the points already carry the earlier
// steps.
void MoveAll(std::vector<twVec3f>& points, const double q[7])
{
  twMat4f raw;
  Compose(raw, q);
  const twXformf step = AsXform(raw);
  for (twVec3f& p : points)
    p = step.TransformPoint(p);
}

float SquaredDistance(const twVec3f& a, const twVec3f& b)
{
  const twVec3f d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

twVec3f Place(const twXformf& m, bool identity, const twVec3f& p) { return identity ? p : m.TransformPoint(p); }

// Leaves ok false but names the object and its tolerance, unlike the default result returned when
// the lookup fails, whose index is -1.
twIcpResult Failure(int index, float tolerance)
{
  twIcpResult r;
  r.objectIndex = index;
  r.tolerance = tolerance;
  return r;
}

// Runs the passes, bakes the transform and measures. The candidates may contain movingIndex, which
// is skipped, and their order matters: on equal distances the earlier partner keeps the sample.
twIcpResult Run(twApp* app, int movingIndex, const std::vector<int>& candidates, const twIcpSettings& s,
                const Lookup& lookup, const Search& search, const Distance& distance)
{
  app->SetProgressRange(100);
  app->SetProgress(2);
  const int rule = app->GetLongFlag(twIcpRun::kWinnerFlag);

  Object moving;
  if (!lookup(movingIndex, moving))
    return twIcpResult{};
  twPointSet* E = moving.elements;
  const float tol = moving.tolerance;
  // A negative count would leave nothing measured, and statistics over no
  // pair are no result.
  if (s.iterations < 0) {
    app->EndProgress();
    return Failure(movingIndex, tol);
  }
  const int N = E->GetNumElements();
  const int workers = s.workers > 0 ? s.workers : twGetUsableCpuCount();
  const bool pointToPlane = s.method == 0;
  // Any other method searches nothing: overlapping partners then give 0 pairs and are unlinked,
  // and the run ends in Failure.
  const bool searches = s.method == 0 || s.method == 1;
  const auto cleanUp = [&] { app->EndProgress(); };
  // The partner point (and normal) chosen for each sample of a pass, by
  // its place in the sample list.  Only samples are ever matched, so these
  // stay as small as the sample while arrays over every element (attributes
  // of the moving set) would be allocated and cleared anew on every run,
  // and would clobber attributes the set already had.  slotOf is read only
  // for the current pass's samples, so it needs no clearing.
  const auto slotOf = std::make_unique_for_overwrite<int[]>(static_cast<size_t>(std::max(N, 1)));
  std::vector<twVec3f> storedPoint;
  std::vector<twVec3f> storedNormal;
  std::vector<uint8_t> stored;
  std::vector<int> order;
  twBox3f box;
  // Taken once before the passes; the overlap tests of later passes still use this box.
  moving.object->GetBoundingBox(box, 0);

  // The max avoids dividing by zero when only measuring. With 3 iterations a step is about 10.6,
  // and 4 passes of two steps reach about 89, just under the 90 set after the loop.
  const float step = 95.0f / (3.0f * float(std::max(s.iterations, 1)));
  float progress = 5.0f;
  float rate = s.sampleRate;
  std::vector<float> measures;
  std::vector<int> samples;
  twAlignPairs pairs;
  int kept = 0;
  double trimDistance = 0.0;

  // The bound is inclusive: 3 iterations make 4 passes, and 0 makes the single pass that collects
  // the pairs to measure.
  for (int pass = 0; pass <= s.iterations; ++pass) {
    E->SetUserFlagBitAll(kMatchedBit, false);
    samples.clear();
    if (s.samplingMethod == 0)
      E->Subsample(rate, &samples, 1);
    else if (s.samplingMethod == 1)
      E->Subsample(rate, &samples, 0);
    // Maps an element index back to its place in the sample list, because the search reports
    // element indices while the stored arrays are indexed by sample.
    for (size_t k = 0; k < samples.size(); ++k)
      slotOf[static_cast<size_t>(samples[k])] = static_cast<int>(k);
    // Only this array is cleared for the pass. The stored points and normals may hold values of an
    // earlier pass, so they must not be read where stored is 0.
    stored.assign(samples.size(), 0);
    storedPoint.resize(samples.size());
    if (pointToPlane)
      storedNormal.resize(samples.size());

    // Counts distinct matched samples: all pairs of the first accepted partner, then only those
    // samples that had no partner yet.
    int matched = 0;
    bool first = true;
    for (const int c : candidates) {
      if (c == movingIndex)
        continue;
      Object partner;
      // With no partner object there is no second field to update, so only the moving side is
      // unlinked.
      if (!lookup(c, partner)) {
        moving.field->RemoveId(c);
        continue;
      }
      twBox3f partnerBox;
      partner.object->GetBoundingBox(partnerBox, 0);
      if (!twCorrespondenceSearch::BoxesOverlap(box, partnerBox))
        continue;
      const float d = distance(tol, partner.tolerance);
      pairs.Clear();
      if (searches)
        search(moving, partner, d, samples, pairs, pointToPlane, workers);
      const int n = pairs.Count();
      // 24 pairs unlink the two objects. From 25 to 50 the links stay as they were but the pairs
      // are not used; from 51 on the objects are linked and the pairs take part.
      if (n < 25) {
        moving.field->RemoveId(c);
        partner.field->RemoveId(movingIndex);
        continue;
      }
      if (n <= 50)
        continue;
      moving.field->AddId(c);
      partner.field->AddId(movingIndex);
      for (int k = 0; k < n; ++k) {
        const int v = pairs.movingIndices[k];
        const size_t slot = static_cast<size_t>(slotOf[static_cast<size_t>(v)]);
        bool store = true;
        // A sample already taken by an earlier partner is contested. With stored squared distance
        // 4 and offered 1, rule 0 (closest) replaces it and rule 1 (farthest) keeps it; any other
        // rule keeps the first partner.
        if (!first && stored[slot]) {
          const float before = SquaredDistance(storedPoint[slot], pairs.moving[k]);
          const float offered = SquaredDistance(pairs.partner[k], pairs.moving[k]);
          store = (rule == 0 && offered < before) || (rule == 1 && offered > before);
        }
        else if (!first) {
          ++matched;
        }
        if (!store)
          continue;
        E->SetUserFlagBit(v, kMatchedBit);
        stored[slot] = 1;
        storedPoint[slot] = pairs.partner[k];
        if (pointToPlane)
          storedNormal[slot] = pairs.normals[k];
      }
      if (first)
        matched = n;
      first = false;
    }
    // No partner gave more than 50 pairs, so there is nothing to solve or measure.
    if (matched == 0) {
      cleanUp();
      return Failure(movingIndex, tol);
    }
    progress += step;
    app->SetProgress(int(progress));

    twXformf T0;
    // Read anew in each pass, because the previous pass may have replaced it.
    moving.object->GetTransform(T0.m, 0);
    const bool T0identity = T0.IsIdentity();
    pairs.Clear();
    // The matched elements in index order, as the solve and the trimming
    // expect them (a stratified sample comes unsorted).
    order.clear();
    for (size_t k = 0; k < samples.size(); ++k)
      if (stored[k])
        order.push_back(static_cast<int>(k));
    // The list holds sample slots, so the comparison goes through samples. For samples {7, 2, 5},
    // all matched, the slots 0, 1, 2 become 1, 2, 0, giving elements 2, 5, 7.
    if (!std::is_sorted(samples.begin(), samples.end()))
      std::sort(order.begin(), order.end(), [&](int a, int b) { return samples[size_t(a)] < samples[size_t(b)]; });
    for (const int k : order) {
      const int v = samples[static_cast<size_t>(k)];
      pairs.movingIndices.push_back(v);
      pairs.moving.push_back(Place(T0, T0identity, *E->GetPoint(v)));
      pairs.partner.push_back(storedPoint[static_cast<size_t>(k)]);
      if (pointToPlane)
        pairs.normals.push_back(storedNormal[static_cast<size_t>(k)]);
    }
    // With trimPercent 0 this stores 1e33, which then goes out as the result's trimDistance.
    if (searches)
      trimDistance = twCorrespondenceSearch::TrimPairs(s.trimPercent, pairs, pointToPlane);
    E->SetUserFlagBitAll(kMatchedBit, false);
    for (const int v : pairs.movingIndices)
      E->SetUserFlagBit(v, kMatchedBit);

    // Thins the sampling of the next passes, and the cuts accumulate: from a rate of 0.2, 25000
    // kept pairs give 0.04, and 25000 again would give 0.008, which the floor raises to 0.01.
    kept = pairs.Count();
    if (kept > 20000)
      rate *= 0.2f;
    else if (kept > 10000)
      rate *= 0.4f;
    if (rate < 0.01f)
      rate = 0.01f;

    // Too few pairs to solve from: the object stays where it is for this pass, but the pairs
    // remain available to the final measurement.
    if (kept <= 10 || pairs.partner.size() != pairs.moving.size())
      continue;
    twMat4f T;
    bool solved = false;
    double q[7];
    if (s.method == 1) {
      if (horn_align(pairs.moving, pairs.partner, q)) {
        Compose(T, q);
        MoveAll(pairs.moving, q);
        solved = true;
      }
    }
    else if (pointToPlane) {
      // Refines against the same pairs, moving the points between solves. If a later solve fails,
      // the earlier steps in T still count. The third move is skipped because the moved points are
      // not read again before the next pass rebuilds them.
      for (int solve = 0; solve < 3; ++solve) {
        if (!twPointToPlaneSolver::SolvePointToPlane(pairs.moving, pairs.partner, pairs.normals, q))
          break;
        Compose(T, q);
        solved = true;
        if (solve < 2)
          MoveAll(pairs.moving, q);
      }
    }
    const twMat4f identity;
    // Size of the increment as the summed absolute difference from the identity; a pure shift of
    // (0.1, 0, -0.2) scores 0.3.
    float measure = 0.0f;
    for (int k = 0; k < 16; ++k)
      measure += std::fabs(T.m[k] - identity.m[k]);
    // A growing change after the first fifth of the passes means the run
    // has started to wander: keep what it had.
    if (!measures.empty() && measures.back() < measure && pass > 0.2 * s.iterations)
      break;
    // Stopping above skips the SetTransform below, so that pass's increment is dropped while its
    // pairs are still measured. With 3 iterations the limit is 0.6, so pass 1 is the first that
    // can stop.
    measures.push_back(measure);
    if (solved && s.iterations != 0) {
      // The increment was solved on points already placed by T0, so it must be applied after T0,
      // on the left.
      const twXformf placed = AsXform(T) * T0;
      moving.object->SetTransform(0, placed.m);
    }
    progress += step;
    app->SetProgress(int(progress));
  }

  app->SetProgress(90);
  if (s.iterations != 0)
    moving.object->ApplyTransform(0, true);
  app->SetProgress(100);

  // Measured where the pairs were found: after a bake the key-0 transform
  // is the identity, without one it is the placement the pairs saw.
  twXformf now;
  moving.object->GetTransform(now.m, 0);
  const bool nowIdentity = now.IsIdentity();
  std::vector<double> values;
  double sum = 0.0, sumSquared = 0.0;
  double minimum = 1e20, maximum = -1e20;
  // The kept pairs of the last collected pass, still in index order: the
  // elements that carry the matched bit now.
  for (size_t i = 0; i < pairs.movingIndices.size(); ++i) {
    const int v = pairs.movingIndices[i];
    // Partner points are those matched before the last increment, while the moving point is taken
    // at its final placement.
    const twVec3f e = pairs.partner[i] - Place(now, nowIdentity, *E->GetPoint(v));
    const double s2 = double(e.x) * e.x + double(e.y) * e.y + double(e.z) * e.z;
    double value;
    // Signed offset along the partner normal, whereas the squared sum uses the full distance. For
    // e = (3, 4, 0) and n = (1, 0, 0) the value is 3 and s2 is 25, so the mean can be negative and
    // the rmse is not the rms of the values.
    if (pointToPlane) {
      const twVec3f n = pairs.normals[i];
      value = double(e.x) * n.x + double(e.y) * n.y + double(e.z) * n.z;
    }
    else {
      value = std::sqrt(s2);
    }
    minimum = std::min(minimum, value);
    maximum = std::max(maximum, value);
    sum += value;
    sumSquared += s2;
    values.push_back(value);
  }
  const int k = static_cast<int>(values.size());
  // The statistics below divide by k.
  if (k == 0) {
    cleanUp();
    return Failure(movingIndex, tol);
  }
  twIcpResult r;
  r.ok = true;
  r.objectIndex = movingIndex;
  r.pairCount = kept;
  r.mean = sum / k;
  double spread = 0.0;
  for (const double v : values)
    spread += (v - r.mean) * (v - r.mean);
  // Sample deviation, dividing by k - 1: values 1, 2, 3 have mean 2, spread 2 and deviation 1. A
  // single pair gives 0.
  r.stdDev = k > 1 ? std::sqrt(spread / (k - 1)) : 0.0;
  r.rmse = std::sqrt(sumSquared / k);
  // Point-to-plane reports the rmse in units of the tolerance: 0.2 at tolerance 0.1 becomes 2. The
  // mean, deviation and extremes remain lengths.
  if (pointToPlane && tol > 0.0f)
    r.rmse /= tol;
  r.minimum = minimum;
  r.maximum = maximum;
  r.trimDistance = trimDistance;
  r.tolerance = tol;
  cleanUp();
  return r;
}

float MeanTolerance(float a, float b) { return (a + b) * 0.5f; }

}  // namespace twIcpRunDetail

// A null app, database or mesh manager gives the default result before any progress is reported.
twIcpResult twIcpRun::RunMeshICP(twApp* app, int movingIndex, const std::vector<int>& candidates,
                                 const twIcpSettings& settings)
{
  using namespace twIcpRunDetail;
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return twIcpResult{};
  const Lookup lookup = [meshes](int index, Object& out) {
    twTriMesh* mesh = meshes->GetMesh(index);
    auto* field = dynamic_cast<twAlignmentField*>(mesh);
    twPointSet* vertices = mesh ? mesh->GetPointSetSlot(0) : nullptr;
    // A mesh takes part only if it also has an alignment field and a vertex set in slot 0; as a
    // partner it is otherwise skipped and unlinked.
    if (!mesh || !field || !vertices)
      return false;
    out.object = mesh;
    out.elements = vertices;
    out.field = field;
    out.tolerance = field->GetTolerance();
    return true;
  };
  // Holds the settings by reference, which is enough because Run calls it only before returning.
  const Search search = [&settings](Object& moving, Object& partner, float d, const std::vector<int>& samples,
                                    twAlignPairs& pairs, bool withNormals, int workers) {
    twCorrespondenceSearch::FindMeshCorrespondences(d, settings.allowBoundary, settings.ignoreNormal,
                                                    dynamic_cast<twTriMesh*>(moving.object),
                                                    dynamic_cast<twTriMesh*>(partner.object), samples, pairs,
                                                    withNormals, workers);
  };
  const float factor = settings.distanceFactor;
  // Scales the mean tolerance: 0.02 and 0.04 with factor 3 search within 0.09. If the mean is not
  // positive, the factor itself is the distance.
  const Distance distance = [factor](float tol, float partnerTol) {
    const float a = MeanTolerance(partnerTol, tol);
    return a > 0.0f ? a * factor : factor;
  };
  return Run(app, movingIndex, candidates, settings, lookup, search, distance);
}

twIcpResult twIcpRun::RunCloudICP(twApp* app, int movingIndex, const std::vector<int>& candidates,
                                  const twIcpSettings& settings)
{
  using namespace twIcpRunDetail;
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twPointMgr* clouds = database ? database->GetPointMgr() : nullptr;
  if (!clouds)
    return twIcpResult{};
  // A cloud is its own transform holder, element set and alignment field, so all three pointers
  // are the same object.
  const Lookup lookup = [clouds](int index, Object& out) {
    twPointSet* cloud = clouds->GetPointSet(index);
    if (!cloud)
      return false;
    out.object = cloud;
    out.elements = cloud;
    out.field = cloud;
    out.tolerance = cloud->GetTolerance();
    return true;
  };
  const Search search = [](Object& moving, Object& partner, float d, const std::vector<int>& samples,
                           twAlignPairs& pairs, bool withNormals, int workers) {
    twCorrespondenceSearch::FindCloudCorrespondences(d, moving.elements, partner.elements, samples, pairs,
                                                     withNormals, workers);
  };
  const float factor = settings.distanceFactor;
  const int mode = settings.distanceMode;
  // Stricter than the mesh rule about unset tolerances: -1 and 3 average to 1, yet the plain
  // factor is used because one is negative. Two zero tolerances, however, give distance 0 here.
  const Distance distance = [factor, mode](float tol, float partnerTol) {
    if (mode != 0 && mode != 2)
      return factor;
    const float a = MeanTolerance(partnerTol, tol);
    return tol >= 0.0f && partnerTol >= 0.0f && a >= 0.0f ? a * factor : factor;
  };
  return Run(app, movingIndex, candidates, settings, lookup, search, distance);
}
