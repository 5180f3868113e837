#include "twMeshTraversal.h"

#include "twApp.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twPointFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshImpl.h"
#include "twTriSetImpl.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <climits>
#include <cstddef>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

using ViewFilter = twMeshTraversal::ViewFilter;

// Element flags of the vertex and face sets.
constexpr uint8_t kLive = 0x01;
constexpr uint8_t kLocked = 0x02;
constexpr uint8_t kHidden = 0x04;
constexpr uint8_t kSelected = 0x08;

// The progress of one walk over its passes (see the header).  Counting
// elements against a precomputed threshold keeps the per-element cost at one
// increment and one comparison; the arithmetic runs once per report.
class WalkProgress {
public:
  WalkProgress(twApp* app, bool report, int from, int to, int passes)
      : app_(report ? app : nullptr), from_(from), to_(to), passes_(std::max(passes, 1))
  {
  }

  bool IsOn() const { return app_ != nullptr; }

  void StartPass(int pass)
  {
    if (!app_)
      return;
    const double share = (to_ - from_) / passes_;
    start_ = from_ + share * pass;
    end_ = pass + 1 == passes_ ? to_ : from_ + share * (pass + 1);
    SetCount(0);
  }

  // The number of elements the pass's loop runs over.
  void SetCount(size_t count)
  {
    count_ = count;
    done_ = 0;
    ScheduleAfter(std::floor(start_));
  }

  void Step()
  {
    if (++done_ == next_)
      Advance();
  }

  void EndPass()
  {
    if (app_)
      Report(static_cast<int>(std::floor(end_)));
  }

private:
  static constexpr size_t kNever = static_cast<size_t>(-1);

  void Advance()
  {
    const double position = start_ + (end_ - start_) * static_cast<double>(done_) / static_cast<double>(count_);
    const double whole = std::min(std::floor(position), std::floor(end_));
    Report(static_cast<int>(whole));
    ScheduleAfter(whole);
  }

  // The element count at which the position first reaches whole + 1.
  void ScheduleAfter(double whole)
  {
    next_ = kNever;
    const double span = end_ - start_;
    if (count_ == 0 || span <= 0.0 || whole + 1.0 > end_)
      return;
    const double at = std::ceil((whole + 1.0 - start_) * static_cast<double>(count_) / span);
    next_ = std::max(done_ + 1, static_cast<size_t>(std::max(at, 1.0)));
  }

  void Report(int position)
  {
    if (position == last_)
      return;
    last_ = position;
    app_->SetProgress(position);
  }

  twApp* app_;
  double from_;
  double to_;
  int passes_;
  double start_ = 0.0;
  double end_ = 0.0;
  size_t count_ = 0;
  size_t done_ = 0;
  size_t next_ = kNever;
  int last_ = INT_MIN;
};

// What an element loop does besides its own work: polling the abort byte
// and counting for progress, each compiled away when off.
template <bool kAbort, bool kProgress>
class Pace {
public:
  Pace(const twAbortFlag* abort, WalkProgress& progress) : abort_(abort), progress_(progress) {}

  bool Stopped() const
  {
    if constexpr (kAbort)
      return abort_->load(std::memory_order_relaxed);
    else
      return false;
  }
  void Step()
  {
    if constexpr (kProgress)
      progress_.Step();
  }

private:
  const twAbortFlag* abort_;
  WalkProgress& progress_;
};

// Runs body with the loop form of the walk's abort and progress settings.
template <class Body>
void WithPace(const twAbortFlag* abort, WalkProgress& progress, Body&& body)
{
  if (abort && progress.IsOn())
    body(Pace<true, true>(abort, progress));
  else if (abort)
    body(Pace<true, false>(abort, progress));
  else if (progress.IsOn())
    body(Pace<false, true>(abort, progress));
  else
    body(Pace<false, false>(abort, progress));
}

// The flag bytes of a set.  A functor may add elements and so move the
// arrays; a set moves all its attribute arrays at once, each to a new
// block, so one look at the flag array after a call into a functor tells
// whether anything of the set must be read again.
struct FlagArray {
  explicit FlagArray(twIndexedSet* set) : set_(set) { Read(); }

  // True when the arrays moved; the flags and count are then read again.
  bool Moved()
  {
    if (!set_ || set_->GetAttributeArrayUChar(0) == flags)
      return false;
    Read();
    return true;
  }
  bool Has(int i) const { return static_cast<unsigned>(i) < static_cast<unsigned>(count); }

  const uint8_t* flags = nullptr;
  int count = 0;

private:
  void Read()
  {
    flags = set_ ? set_->GetAttributeArrayUChar(0) : nullptr;
    count = flags ? set_->GetNumElements() : 0;
  }

  twIndexedSet* set_;
};

std::vector<int> Copy(const twElementSet* elements) { return elements ? elements->ToVector() : std::vector<int>(); }

// --- Face walk --------------------------------------------------------------------------------

enum class FaceSource : uint8_t { Slots, Collected, Selection, RecentlySelected, RecentlyDeselected };

// A face is chosen when (flags & mask) == want and, for view modes, the
// view filter passes it.
struct FaceMode {
  FaceSource source;
  uint8_t mask;
  uint8_t want;
  bool view;
};

std::optional<FaceMode> FaceModeOf(int mode)
{
  constexpr uint8_t kShown = kLive | kHidden;
  constexpr uint8_t kShownLock = kLive | kHidden | kLocked;
  switch (mode) {
    case 0: case 7: case 8: case 11: case 12: case 15: case 22:
      return FaceMode{FaceSource::Slots, kShown, kLive, false};
    case 1:
      return FaceMode{FaceSource::Slots, kLive, kLive, false};
    case 2: case 16: case 23:
      return FaceMode{FaceSource::Slots, kShownLock, kLive, false};
    case 3: case 17: case 24:
      return FaceMode{FaceSource::Slots, kShownLock, kLive | kLocked, false};
    case 4: case 18: case 25:
      return FaceMode{FaceSource::Collected, kShown, kLive, false};
    case 19: case 26:
      return FaceMode{FaceSource::Collected, kShownLock, kLive, false};
    case 20: case 27:
      return FaceMode{FaceSource::Collected, kShownLock, kLive | kLocked, false};
    case 5: case 6: case 9: case 10: case 13: case 14: case 21: case 28:
      return FaceMode{FaceSource::Slots, kShown, kLive, true};
    case 29:
      return FaceMode{FaceSource::Selection, 0, 0, false};
    case 30:
      return FaceMode{FaceSource::Slots, kShown | kSelected, kLive, false};
    case 31:
      return FaceMode{FaceSource::Selection, kLocked, 0, false};
    case 32:
      return FaceMode{FaceSource::Selection, kLocked, kLocked, false};
    case 33:
      return FaceMode{FaceSource::RecentlySelected, 0, 0, true};
    case 34:
      return FaceMode{FaceSource::Selection, kLive, kLive, false};
    case 35:
      return FaceMode{FaceSource::Selection, kLive | kLocked, kLive, false};
    case 36:
      return FaceMode{FaceSource::Selection, kLive | kLocked, kLive | kLocked, false};
    case 37:
      return FaceMode{FaceSource::RecentlyDeselected, 0, 0, true};
    case 38:
      return FaceMode{FaceSource::Selection, 0, 0, true};
    default:
      return std::nullopt;
  }
}

template <class PaceT>
void WalkFaceSlots(twFaceFunc* f, twTriSetImpl& faces, const FaceMode& mode, const ViewFilter& view, PaceT pace,
                   WalkProgress& progress)
{
  FlagArray a(&faces);
  int end = a.count;
  progress.SetCount(static_cast<size_t>(end));
  for (int i = 0; i < end; ++i) {
    if (pace.Stopped())
      return;
    if ((a.flags[i] & mode.mask) == mode.want && view.Passes(i)) {
      f->Apply(i);
      if (a.Moved())
        end = std::min(end, a.count);
    }
    pace.Step();
  }
}

// Faces of a list (a copy, so that Apply may change what it was taken
// from); indices that are no face slot are passed over.
template <class PaceT>
void WalkFaceList(twFaceFunc* f, twTriSetImpl& faces, const std::vector<int>& list, uint8_t mask, uint8_t want,
                  const ViewFilter& view, PaceT pace, WalkProgress& progress)
{
  FlagArray a(&faces);
  progress.SetCount(list.size());
  for (const int i : list) {
    if (pace.Stopped())
      return;
    if (a.Has(i) && (a.flags[i] & mask) == want && view.Passes(i)) {
      f->Apply(i);
      a.Moved();
    }
    pace.Step();
  }
}

template <class PaceT>
void RunFaceMode(twFaceFunc* f, twTriSetImpl& faces, const FaceMode& mode, const ViewFilter& passView, PaceT pace,
                 WalkProgress& progress)
{
  const ViewFilter view = mode.view ? passView : ViewFilter{};
  switch (mode.source) {
    case FaceSource::Slots:
      WalkFaceSlots(f, faces, mode, view, pace, progress);
      return;
    case FaceSource::Collected: {
      // Taken before the first Apply, so faces that Apply adds or changes do
      // not change the set walked.
      std::vector<int> list;
      FlagArray a(&faces);
      for (int i = 0; i < a.count; ++i)
        if ((a.flags[i] & mode.mask) == mode.want)
          list.push_back(i);
      WalkFaceList(f, faces, list, 0, 0, view, pace, progress);
      return;
    }
    case FaceSource::Selection:
      WalkFaceList(f, faces, Copy(faces.GetNumSelectedElements() > 0 ? faces.GetSelectedElements() : nullptr),
                   mode.mask, mode.want, view, pace, progress);
      return;
    case FaceSource::RecentlySelected:
      WalkFaceList(f, faces, Copy(faces.RecentlySelected()), 0, 0, view, pace, progress);
      return;
    case FaceSource::RecentlyDeselected:
      WalkFaceList(f, faces, Copy(faces.RecentlyDeselected()), 0, 0, view, pace, progress);
      return;
  }
}

// --- Edge walk --------------------------------------------------------------------------------

enum class EdgeKind : uint8_t { FaceEdges, Seams, SelectedEdges, ConsumeValues };
enum class EdgeFaces : uint8_t { All, Visible, Selection };
// Which edge k of a chosen face counts, from its direction (upward when
// v[k] < v[k + 1]), its neighbour entry (negative on a boundary) and, for
// some rules, the neighbour's selection or the vertices' locks.  Upward or
// boundary names every edge of a consistently oriented mesh once.
enum class EdgeRule : uint8_t {
  UpwardOrBoundary,
  Interior,
  Boundary,
  InsideSelection,
  InsideSelectionOrBoundary,
  UpwardToUnselected,
  Upward,
  UpwardUnlocked
};

struct EdgeMode {
  EdgeKind kind;
  EdgeFaces faces = EdgeFaces::All;
  EdgeRule rule = EdgeRule::UpwardOrBoundary;
  // Evaluate and store the edge value instead of Apply.
  bool value = false;
};

std::optional<EdgeMode> EdgeModeOf(int mode)
{
  using R = EdgeRule;
  switch (mode) {
    case 0: case 5: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::All, R::UpwardOrBoundary};
    case 1: case 6: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Visible, R::UpwardOrBoundary};
    case 2: case 7: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::All, R::Interior};
    case 3: case 8: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::All, R::Boundary};
    case 4: case 9: return EdgeMode{EdgeKind::Seams};
    case 10: return EdgeMode{EdgeKind::SelectedEdges};
    case 13: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::UpwardOrBoundary};
    case 14: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::InsideSelection};
    case 15: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::InsideSelectionOrBoundary};
    case 16: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::UpwardToUnselected};
    case 19: return EdgeMode{EdgeKind::ConsumeValues};
    case 20: case 22: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::All, R::Upward, true};
    case 21: case 23: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::All, R::UpwardUnlocked, true};
    case 24: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::Upward, true};
    case 25: return EdgeMode{EdgeKind::FaceEdges, EdgeFaces::Selection, R::UpwardUnlocked, true};
    default: return std::nullopt;
  }
}

// What the edge rules read of the face and vertex sets, looked at again
// after every face whose edges went to the functor.
class EdgeArrays {
public:
  EdgeArrays(twTriSetImpl& faces, twPointSet* vertices, bool dropDiagonals)
      : face(&faces), vertex(vertices), faces_(faces), dropDiagonals_(dropDiagonals)
  {
    ReadTopology();
  }

  void Reread(bool withVertices)
  {
    if (face.Moved())
      ReadTopology();
    if (withVertices)
      vertex.Moved();
  }

  bool Selected(int f) const { return face.Has(f) && (face.flags[f] & kSelected) != 0; }
  bool Locked(int v) const { return vertex.Has(v) && (vertex.flags[v] & kLocked) != 0; }

  FlagArray face;
  FlagArray vertex;
  const twLong3* triples = nullptr;
  // Null before the topology is built: every edge then counts as a
  // boundary edge.
  const twLong3* neighbours = nullptr;
  // Null unless quad diagonals are left out.
  const int32_t* quads = nullptr;

private:
  void ReadTopology()
  {
    triples = static_cast<const twLong3*>(faces_.GetAttributeData(twTriSetImpl::kVertices));
    neighbours = static_cast<const twLong3*>(faces_.GetAttributeData(twTriSetImpl::kNeighbours));
    quads = dropDiagonals_ ? static_cast<const int32_t*>(faces_.GetAttributeData(twTriSetImpl::kQuadLinks)) : nullptr;
  }

  twTriSetImpl& faces_;
  bool dropDiagonals_;
};

template <EdgeRule kRule>
bool Counts(int a, int b, int neighbour, const EdgeArrays& x)
{
  const bool upward = a < b;
  const bool boundary = neighbour < 0;
  if constexpr (kRule == EdgeRule::UpwardOrBoundary)
    return upward || boundary;
  else if constexpr (kRule == EdgeRule::Interior)
    return upward && !boundary;
  else if constexpr (kRule == EdgeRule::Boundary)
    return boundary;
  else if constexpr (kRule == EdgeRule::InsideSelection)
    return upward && !boundary && x.Selected(neighbour);
  else if constexpr (kRule == EdgeRule::InsideSelectionOrBoundary)
    return boundary || (upward && x.Selected(neighbour));
  else if constexpr (kRule == EdgeRule::UpwardToUnselected)
    return upward && !x.Selected(neighbour);
  else if constexpr (kRule == EdgeRule::Upward)
    return upward;
  else
    return upward && !x.Locked(a) && !x.Locked(b);
}

// Hands the counted edges of face f to the functor.  The rule is decided
// for all three edges before the first call, from the face as it was when
// the walk reached it.
template <EdgeRule kRule, bool kValue>
void VisitFaceEdges(int f, EdgeArrays& x, twEdgeFunc* func, twTriMesh& mesh)
{
  static constexpr int kNoNeighbours[3] = {-1, -1, -1};
  const int* v = x.triples[f].v;
  const int* n = x.neighbours ? x.neighbours[f].v : kNoNeighbours;
  // Edge 2 of either triangle of a quad pair is the quad's diagonal.
  const int edges = (x.quads && x.quads[f] != -1) ? 2 : 3;
  int lo[3];
  int hi[3];
  int found = 0;
  for (int k = 0; k < edges; ++k) {
    const int a = v[k];
    const int b = v[k == 2 ? 0 : k + 1];
    if (Counts<kRule>(a, b, n[k], x)) {
      lo[found] = std::min(a, b);
      hi[found] = std::max(a, b);
      ++found;
    }
  }
  if (found == 0)
    return;
  for (int e = 0; e < found; ++e) {
    if constexpr (kValue)
      mesh.SetEdgeValue(lo[e], hi[e], func->Evaluate(lo[e], hi[e]));
    else
      func->Apply(lo[e], hi[e], 0.0f);
  }
  x.Reread(kRule == EdgeRule::UpwardUnlocked);
}

template <EdgeRule kRule, bool kValue, class PaceT>
void WalkEdgeFaces(twEdgeFunc* func, twTriMesh& mesh, EdgeArrays& x, EdgeFaces which, const std::vector<int>* list,
                   const ViewFilter& view, PaceT pace, WalkProgress& progress)
{
  if (!x.triples)
    return;
  if (which == EdgeFaces::Selection) {
    progress.SetCount(list->size());
    for (const int f : *list) {
      if (pace.Stopped())
        return;
      if (x.face.Has(f) && (x.face.flags[f] & kLive))
        VisitFaceEdges<kRule, kValue>(f, x, func, mesh);
      pace.Step();
    }
    return;
  }
  const ViewFilter filter = which == EdgeFaces::Visible ? view : ViewFilter{};
  int end = x.face.count;
  progress.SetCount(static_cast<size_t>(end));
  for (int f = 0; f < end; ++f) {
    if (pace.Stopped())
      return;
    if ((x.face.flags[f] & kLive) && filter.Passes(f)) {
      VisitFaceEdges<kRule, kValue>(f, x, func, mesh);
      end = std::min(end, x.face.count);
    }
    pace.Step();
  }
}

template <bool kValue, class PaceT>
void RunEdgeRule(EdgeRule rule, twEdgeFunc* func, twTriMesh& mesh, EdgeArrays& x, EdgeFaces which,
                 const std::vector<int>* list, const ViewFilter& view, PaceT pace, WalkProgress& progress)
{
  using R = EdgeRule;
  switch (rule) {
    case R::UpwardOrBoundary:
      return WalkEdgeFaces<R::UpwardOrBoundary, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::Interior:
      return WalkEdgeFaces<R::Interior, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::Boundary:
      return WalkEdgeFaces<R::Boundary, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::InsideSelection:
      return WalkEdgeFaces<R::InsideSelection, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::InsideSelectionOrBoundary:
      return WalkEdgeFaces<R::InsideSelectionOrBoundary, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::UpwardToUnselected:
      return WalkEdgeFaces<R::UpwardToUnselected, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::Upward:
      return WalkEdgeFaces<R::Upward, kValue>(func, mesh, x, which, list, view, pace, progress);
    case R::UpwardUnlocked:
      return WalkEdgeFaces<R::UpwardUnlocked, kValue>(func, mesh, x, which, list, view, pace, progress);
  }
}

// The mesh's edge values are entries {value, va, vb} ordered by value, equal
// values in insertion order; the mesh hands its store to the walks through
// EdgeValues().
template <class Mesh>
concept KeepsEdgeValues = requires(Mesh& mesh) {
  mesh.EdgeValues().begin()->value;
  mesh.EdgeValues().erase(mesh.EdgeValues().begin());
};

// Takes the entries smallest value first: each whose vertices are both live
// goes to Apply, then ProcessAll(value) either keeps it and ends the pass
// (true) or drops it.
template <class Mesh, class PaceT>
void ConsumeEdgeValues(Mesh& mesh, twEdgeFunc* func, PaceT pace, WalkProgress& progress)
{
  if constexpr (KeepsEdgeValues<Mesh>) {
    auto& values = mesh.EdgeValues();
    progress.SetCount(values.size());
    while (!values.empty()) {
      if (pace.Stopped())
        return;
      const size_t before = values.size();
      const auto first = values.begin();
      const float value = first->value;
      const int va = first->va;
      const int vb = first->vb;
      twPointSet* vertices = func->vertexSet;
      if (vertices && vertices->IsElementUsed(va) && vertices->IsElementUsed(vb))
        func->Apply(va, vb, value);
      if (func->ProcessAll(value))
        return;
      // Entries that the functor adds leave the taken one in place; only
      // when it removed some may the taken one be gone.
      if (values.size() >= before) {
        values.erase(first);
      } else {
        const auto taken = std::find_if(values.begin(), values.end(), [&](const auto& entry) {
          return entry.va == va && entry.vb == vb && entry.value == value;
        });
        if (taken != values.end())
          values.erase(taken);
      }
      pace.Step();
    }
  } else {
    (void)mesh;
    (void)func;
    (void)pace;
    (void)progress;
  }
}

// --- Vertex walk ------------------------------------------------------------------------------

enum class PointSource : uint8_t {
  Slots,
  Collected,
  FaceCorners,
  VertexSelection,
  FaceVertices,
  InteriorVertices,
  OutsideFaceVertices
};

// A vertex is chosen when (flags & mask) == want; for the face-corner modes
// the test picks which of the vertices met get Apply.
struct PointMode {
  PointSource source;
  uint8_t mask;
  uint8_t want;
  // ProcessAll(0) is asked before every vertex; true ends the pass.
  bool askEach = false;
};

std::optional<PointMode> PointModeOf(int mode)
{
  using S = PointSource;
  switch (mode) {
    case 0: case 7: case 8: case 9: return PointMode{S::Slots, kLive, kLive, true};
    case 1: case 10: return PointMode{S::Slots, kLive | kLocked, kLive};
    case 2: case 11: return PointMode{S::Slots, kLive | kLocked, kLive | kLocked};
    case 3: case 12: return PointMode{S::Collected, kLive, kLive};
    case 4: case 13: return PointMode{S::FaceCorners, 0, 0};
    case 5: case 14: return PointMode{S::FaceCorners, kLocked, kLocked};
    case 6: case 15: return PointMode{S::FaceCorners, kLocked, 0};
    case 16: return PointMode{S::VertexSelection, 0, 0};
    case 17: return PointMode{S::VertexSelection, kLocked, 0};
    case 18: return PointMode{S::VertexSelection, kLocked, kLocked};
    case 22: case 31: case 32: return PointMode{S::FaceVertices, 0, 0};
    case 23: return PointMode{S::FaceVertices, kHidden, 0};
    case 24: return PointMode{S::OutsideFaceVertices, kLive, kLive};
    case 26: return PointMode{S::InteriorVertices, 0, 0};
    case 27: return PointMode{S::FaceVertices, kLocked, 0};
    case 28: return PointMode{S::FaceVertices, kLocked, kLocked};
    default: return std::nullopt;
  }
}

template <class PaceT>
void WalkPointSlots(twPointFunc* f, twPointSet& points, const PointMode& mode, PaceT pace, WalkProgress& progress)
{
  FlagArray a(&points);
  int end = a.count;
  progress.SetCount(static_cast<size_t>(end));
  for (int i = 0; i < end; ++i) {
    if (pace.Stopped())
      return;
    if ((a.flags[i] & mode.mask) == mode.want) {
      if (mode.askEach && f->ProcessAll(0))
        return;
      if (!f->Apply(i))
        return;
      if (a.Moved())
        end = std::min(end, a.count);
    }
    pace.Step();
  }
}

template <class PaceT>
void WalkPointList(twPointFunc* f, twPointSet& points, const std::vector<int>& list, uint8_t mask, uint8_t want,
                   PaceT pace, WalkProgress& progress)
{
  FlagArray a(&points);
  progress.SetCount(list.size());
  for (const int i : list) {
    if (pace.Stopped())
      return;
    if (a.Has(i) && (a.flags[i] & mask) == want) {
      if (!f->Apply(i))
        return;
      a.Moved();
    }
    pace.Step();
  }
}

// The corners of the chosen faces, each vertex once: a vertex is marked
// when first met, whether or not it passes the mode's lock test.
template <class PaceT>
void WalkFaceCorners(twPointFunc* f, twPointSet& points, twTriSetImpl& faces, const PointMode& mode,
                     const ViewFilter& view, PaceT pace, WalkProgress& progress)
{
  FlagArray vertex(&points);
  FlagArray face(&faces);
  const auto* triples = static_cast<const twLong3*>(faces.GetAttributeData(twTriSetImpl::kVertices));
  if (!triples)
    return;
  std::vector<uint8_t> met(static_cast<size_t>(vertex.count), 0);
  int end = face.count;
  progress.SetCount(static_cast<size_t>(end));
  for (int fi = 0; fi < end; ++fi) {
    if (pace.Stopped())
      return;
    if ((face.flags[fi] & kLive) && view.Passes(fi)) {
      const twLong3 corners = triples[fi];
      bool called = false;
      for (int k = 0; k < 3; ++k) {
        const int v = corners[k];
        if (static_cast<size_t>(v) >= met.size() || met[v])
          continue;
        met[v] = 1;
        if (!vertex.Has(v) || (vertex.flags[v] & mode.mask) != mode.want)
          continue;
        // A face hands over up to three vertices: each is an element of
        // its own for the abort byte.
        if (called && pace.Stopped())
          return;
        if (!f->Apply(v))
          return;
        called = true;
        vertex.Moved();
      }
      if (called && face.Moved()) {
        triples = static_cast<const twLong3*>(faces.GetAttributeData(twTriSetImpl::kVertices));
        end = std::min(end, face.count);
      }
    }
    pace.Step();
  }
}

// --- Fields -----------------------------------------------------------------------------------

template <class Func>
void FillFields(Func* f, twTriMeshImpl& mesh)
{
  f->walkMode = -1;
  f->walkTypeCode = 0;
  twApp* app = mesh.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  f->app = app;
  f->manager = database ? database->GetSurfaceMgr() : nullptr;
  f->mesh = &mesh;
  f->vertexSet = mesh.VertexSet();
  f->faceSet = mesh.FaceSet();
}

}  // namespace

// --- Pick masks -----------------------------------------------------------------------------------

int twMeshTraversal::PickChannel(int typeCode)
{
  switch (static_cast<uint32_t>(typeCode)) {
    case 0x14000000: case 0x15000000: case 0x18000000: case 0x19000000: return 3;
    case 0x1A000000: return 2;
    default: return 1;
  }
}

twPickMaskSlice twMeshTraversal::ManagerPickMask(int channel, int meshIndex)
{
  // The pick channels belong to this module's mesh manager; a manager of
  // another module under the mesh code keeps none, and the mesh then walks
  // as if it were in no channel.
  twApp* app = mesh_.GetApp();
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  auto* meshes = database ? dynamic_cast<twSurfaceMgrImpl*>(database->GetObjectMgr(twSurfaceMgrImpl::kTypeCode))
                          : nullptr;
  if (!meshes)
    return {};
  const uint8_t* bytes = meshes->GetPickBase(channel, meshIndex);
  if (!bytes)
    return {};
  return {bytes, static_cast<size_t>(meshes->GetPickLength(channel, meshIndex))};
}

twMeshTraversal::ViewFilter twMeshTraversal::FetchViewFilter(int typeCode)
{
  twApp* app = mesh_.GetApp();
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (!display)
    return {};
  // A mask byte has a bit for views 0-7 only; other views cannot be told
  // apart in it, so their walks see every face.
  const unsigned shift = static_cast<unsigned>(display->GetActiveView()) % 32u;
  if (shift >= 8)
    return {};
  const int channel = PickChannel(typeCode);
  const int index = mesh_.GetIndex();
  const twPickMaskSlice slice = pickMaskSource_ ? pickMaskSource_(channel, index) : ManagerPickMask(channel, index);
  if (!slice.bytes)
    return {};
  return {slice.bytes, slice.count, static_cast<uint8_t>(1u << shift)};
}

// --- Walks ----------------------------------------------------------------------------------------

bool twMeshTraversal::ForEachFace(twFaceFunc* f, int mode, unsigned /*selector*/, int typeCode,
                                  const twAbortFlag* abort, int passes)
{
  if (!f)
    return false;
  FillFields(f, mesh_);
  f->walkMode = mode;
  f->walkTypeCode = typeCode;
  const std::optional<FaceMode> faceMode = FaceModeOf(mode);
  if (!faceMode) {
    f->End();
    return false;
  }
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || faces->GetNumLiveElements() == 0)
    return true;

  WalkProgress progress(mesh_.GetApp(), mesh_.IsProgressReported(), mesh_.ProgressFrom(), mesh_.ProgressTo(), passes);
  WithPace(abort, progress, [&](auto pace) {
    for (int pass = 0; pass < passes && !Aborted(abort); ++pass) {
      const ViewFilter view = FetchViewFilter(typeCode);
      progress.StartPass(pass);
      f->Begin();
      if (!f->ProcessAll(0))
        RunFaceMode(f, *faces, *faceMode, view, pace, progress);
      f->End();
      progress.EndPass();
    }
  });
  return true;
}

bool twMeshTraversal::IsViewMode(int mode)
{
  const std::optional<FaceMode> faceMode = FaceModeOf(mode);
  return faceMode && faceMode->view;
}

bool twMeshTraversal::ApplyFacesUnfiltered(twFaceFunc* f, int mode)
{
  const std::optional<FaceMode> faceMode = FaceModeOf(mode);
  if (!f || !faceMode)
    return false;
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces)
    return true;
  WalkProgress progress(mesh_.GetApp(), false, 0, 0, 1);
  RunFaceMode(f, *faces, *faceMode, ViewFilter{}, Pace<false, false>(nullptr, progress), progress);
  return true;
}

bool twMeshTraversal::ForEachEdge(twEdgeFunc* f, int mode, unsigned /*selector*/, int typeCode,
                                  const twAbortFlag* abort, int passes)
{
  if (!f)
    return false;
  FillFields(f, mesh_);
  const std::optional<EdgeMode> edgeMode = EdgeModeOf(mode);
  if (!edgeMode)
    return false;
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces)
    return true;
  const bool dropDiagonals = f->UseQuadInfo() && faces->HasAttribute(twTriSetImpl::kQuadLinks);

  // Seams and the edge selection are lists handed over whole: no element
  // polling, no progress.
  if (edgeMode->kind == EdgeKind::Seams || edgeMode->kind == EdgeKind::SelectedEdges) {
    for (int pass = 0; pass < passes && !Aborted(abort); ++pass) {
      std::vector<std::pair<int, int>> edges;
      if (edgeMode->kind == EdgeKind::Seams) {
        for (const auto& [from, to] : mesh_.GetTextureSeamEdges())
          edges.emplace_back(from, to);
      } else {
        std::set<twEdgeKey> selected;
        mesh_.GetSelectedEdges(selected);
        for (const twEdgeKey& key : selected)
          edges.emplace_back(key.lo, key.hi);
      }
      if (edges.empty())
        continue;
      f->Begin();
      if (!f->ProcessAll(0.0f))
        for (const auto& [a, b] : edges)
          f->Apply(a, b, 0.0f);
      f->End();
    }
    return true;
  }

  WalkProgress progress(mesh_.GetApp(), mesh_.IsProgressReported(), mesh_.ProgressFrom(), mesh_.ProgressTo(), passes);
  WithPace(abort, progress, [&](auto pace) {
    for (int pass = 0; pass < passes && !Aborted(abort); ++pass) {
      if (edgeMode->kind == EdgeKind::ConsumeValues) {
        progress.StartPass(pass);
        f->Begin();
        ConsumeEdgeValues(mesh_, f, pace, progress);
        f->End();
        progress.EndPass();
        continue;
      }
      std::vector<int> selection;
      if (edgeMode->faces == EdgeFaces::Selection) {
        if (faces->GetNumSelectedElements() == 0)
          continue;
        selection = Copy(faces->GetSelectedElements());
      }
      const ViewFilter view = edgeMode->faces == EdgeFaces::Visible ? FetchViewFilter(typeCode) : ViewFilter{};
      EdgeArrays arrays(*faces, mesh_.VertexSet(), dropDiagonals);
      progress.StartPass(pass);
      f->Begin();
      if (edgeMode->value)
        RunEdgeRule<true>(edgeMode->rule, f, mesh_, arrays, edgeMode->faces, &selection, view, pace, progress);
      else
        RunEdgeRule<false>(edgeMode->rule, f, mesh_, arrays, edgeMode->faces, &selection, view, pace, progress);
      f->End();
      progress.EndPass();
    }
  });
  return true;
}

bool twMeshTraversal::ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode,
                                   const twAbortFlag* abort, int passes)
{
  if (!f)
    return false;
  FillFields(f, mesh_);
  twPointSet* points = nullptr;
  switch (selector & 0xFF00u) {
    case 0x100: points = mesh_.GetExtraPointSetA(); break;
    case 0x200: points = mesh_.GetExtraPointSetB(); break;
    default: points = mesh_.VertexSet(); break;
  }
  if (!points)
    return false;
  f->vertexSet = points;
  const std::optional<PointMode> pointMode = PointModeOf(mode);
  if (!pointMode) {
    f->End();
    return false;
  }
  if (points->GetNumLiveElements() == 0)
    return true;
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces)
    return true;

  using S = PointSource;
  const S source = pointMode->source;
  const bool needsFaceSelection =
      source == S::FaceVertices || source == S::InteriorVertices || source == S::OutsideFaceVertices;

  WalkProgress progress(mesh_.GetApp(), mesh_.IsProgressReported(), mesh_.ProgressFrom(), mesh_.ProgressTo(), passes);
  WithPace(abort, progress, [&](auto pace) {
    for (int pass = 0; pass < passes && !Aborted(abort); ++pass) {
      // The selections are read afresh every pass; a selection mode without
      // a selection calls nothing.
      std::vector<int> list;
      if (source == S::VertexSelection) {
        if (points->GetNumSelectedElements() == 0)
          continue;
        list = Copy(points->GetSelectedElements());
      } else if (needsFaceSelection) {
        if (faces->GetNumSelectedElements() == 0)
          continue;
        // A copy: the fan walks may repair the mesh, which edits the set.
        const twElementSet selected = *faces->GetSelectedElements();
        if (source == S::InteriorVertices) {
          list = mesh_.InteriorVerticesOf(selected);
        } else if (source == S::FaceVertices) {
          list = mesh_.FaceVerticesOf(selected);
        } else {
          FlagArray a(points);
          std::vector<uint8_t> inFaces(std::max(a.count, 0), 0);
          for (const int v : mesh_.FaceVerticesOf(selected))
            if (v < a.count)
              inFaces[v] = 1;
          for (int i = 0; i < a.count; ++i)
            if ((a.flags[i] & kLive) && !inFaces[i])
              list.push_back(i);
        }
      }
      const ViewFilter view = source == S::FaceCorners ? FetchViewFilter(typeCode) : ViewFilter{};

      progress.StartPass(pass);
      f->Begin();
      if (!f->ProcessAll(0)) {
        switch (source) {
          case S::Slots:
            WalkPointSlots(f, *points, *pointMode, pace, progress);
            break;
          case S::Collected: {
            FlagArray a(points);
            for (int i = 0; i < a.count; ++i)
              if ((a.flags[i] & pointMode->mask) == pointMode->want)
                list.push_back(i);
            WalkPointList(f, *points, list, 0, 0, pace, progress);
            break;
          }
          case S::FaceCorners:
            WalkFaceCorners(f, *points, *faces, *pointMode, view, pace, progress);
            break;
          case S::OutsideFaceVertices:
            WalkPointList(f, *points, list, 0, 0, pace, progress);
            break;
          default:
            WalkPointList(f, *points, list, pointMode->mask, pointMode->want, pace, progress);
            break;
        }
      }
      f->End();
      progress.EndPass();
    }
  });
  return true;
}

bool twMeshTraversal::ForEachHole(twFaceFunc* f, int mode, int /*typeCode*/, const twAbortFlag* abort, int passes)
{
  if (!f)
    return false;
  // The application and manager fields are the mesh manager's to fill.
  f->mesh = &mesh_;
  f->vertexSet = mesh_.VertexSet();
  f->faceSet = mesh_.FaceSet();

  enum class Holes { All, None, Selected, NoneOfSelected };
  Holes which;
  switch (mode) {
    case 0: case 1: case 15:
    // Locks are element flags of faces: no hole id is locked, so 16 visits
    // every hole and 17 none.
    case 16: which = Holes::All; break;
    case 17: which = Holes::None; break;
    case 29: case 31: which = Holes::Selected; break;
    case 32: which = Holes::NoneOfSelected; break;
    default:
      f->End();
      return false;
  }
  twTriSetImpl* faces = mesh_.FaceSet();
  if (!faces || faces->GetNumHoles() == 0)
    return true;

  WalkProgress progress(mesh_.GetApp(), mesh_.IsProgressReported(), mesh_.ProgressFrom(), mesh_.ProgressTo(), passes);
  for (int pass = 0; pass < passes && !Aborted(abort); ++pass) {
    // A copy in ascending id order, so that holes that Apply creates, closes
    // or merges do not disturb the walk.  Selected ids without a hole are
    // left out: the set may outlive the holes it named.
    std::vector<int> list;
    if (which == Holes::All || which == Holes::None) {
      for (const auto& entry : faces->Holes())
        list.push_back(static_cast<int>(entry.first));
    } else {
      for (const int hole : faces->GetSelectedHoles())
        if (hole < 0 && faces->GetHole(hole))
          list.push_back(hole);
      if (list.empty())
        continue;
    }
    const bool apply = which == Holes::All || which == Holes::Selected;

    progress.StartPass(pass);
    progress.SetCount(list.size());
    f->Begin();
    if (!f->ProcessAll(0) && apply) {
      for (const int hole : list) {
        if (Aborted(abort))
          break;
        // A hole that an earlier Apply closed is not handed over.
        if (faces->GetHole(hole))
          f->Apply(hole);
        progress.Step();
      }
    }
    f->End();
    progress.EndPass();
  }
  return true;
}
