/*
 * Moves one mesh, the moving mesh, onto a group of fixed meshes, either from marker pairs the user
 * clicks or by repeated background passes. Roles are picked from the visible meshes and hold until
 * CommitPairing adds the moving mesh to the fixed group or CancelPairing drops the pairing.
 * RequestAlign runs marker alignment at once but only arms the iterative operations; OnUpdate then
 * starts their passes while the application is idle, and OnTaskDone handles each result. The state
 * of a run lives in application flags and two process-wide variables, while the roles and marker
 * lists are members of the tool.
 */
#include "twToolMeshAlign.h"

#include "ConstrainedPoint.h"
#include "theCollectVisibleMeshFunc.h"
#include "theComputeAverageEdgeLengthFunc.h"
#include "theResetAlignMeshStatusFunc.h"
#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twHalvikRoutines.h"
#include "twHornAlign.h"
#include "twMarkerMgr.h"
#include "twMarkerSearch.h"
#include "twMsg.h"
#include "twShaderDataMarker.h"
#include "twSurfaceMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataMergeMesh.h"
#include "twTaskDataTreeUpdate.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTypeCodes.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <span>

// Named: the sources of the module share unity batches.
namespace mesh_align {

constexpr int kAlignTask = 0x201C;
constexpr int kMergeTask = 0x201D;
constexpr int kTreeTask = twTaskDataTreeUpdate::kTaskId;
// Requests are taken from 0x8000 on, finished tasks only from 0x8001 on; both ranges end at
// 0x8024.
constexpr int kFirstHalvikTask = 0x8000;
constexpr int kFirstHalvikDevice = 0x8001;
constexpr int kLastHalvikTask = 0x8024;

// These flags carry the state of a run between RequestAlign, OnUpdate and OnTaskDone. This class
// only tests and clears the abort flag, and only reads the refresh rate.
constexpr int kFlagAbort = 0x10001;
constexpr int kFlagRunning = 0x1100A;
constexpr int kFlagRefreshRate = 0x21007;
// Counts the passes started since the last redraw. The value -1, found while the running flag is
// off, tells OnTaskDone that a pairwise run converged.
constexpr int kFlagSinceRedraw = 0x21008;
constexpr int kFlagPasses = 0x21009;
constexpr int kFlagSearchFactor = 0x4400F;
constexpr int kFlagConvergedBelow = 0x44010;
constexpr float kPairwiseConvergedBelow = 0.6f;
constexpr int kFlagRolesShown = 0x20070;
constexpr int kFlagMovingView = 0x20077;
constexpr int kFlagFixedView = 0x20078;
constexpr int kFlagCommonViewA = 0x20079;
constexpr int kFlagCommonViewB = 0x2007A;
constexpr int kFlagMarkersShown = 0x10143;
constexpr int kFlagMeshesShown = 0x10105;
constexpr int kFlagsOffOnEnter[] = {0x10123, 0x1012A, 0x1012B, 0x1010D};

constexpr int kAlignmentLayer = 8;
constexpr int kExitRedrawView = -5;
constexpr int kKeepIterating = 5;
// Starting value of the search for the fewest registration ids: an unlocked mesh needs fewer ids
// than this to become the moving mesh.
constexpr int kManyIds = 1000;
constexpr int kViews = 4;
constexpr int kPerspective = 0;
constexpr uint16_t kMsgViewLayout = 72;
constexpr int kLayoutFourViews = 5;
constexpr uint16_t kMsgNoTarget = 90;
constexpr uint16_t kMsgMerge = 71;
constexpr int kMergeTool = 0x3000;
constexpr float kMergeFactor = 0.8f;
constexpr float kDefaultEdgeLength = 0.4f;

constexpr int kTreeSelect = 0;
constexpr int kTreeShow = 10;
constexpr int kTreeHide = 17;
constexpr int kTreeShowAll = 11, kTreeShowAllMeshes = 12, kTreeHideAll = 18, kTreeHideAllMeshes = 19;

constexpr int kAllMeshes = 0;
constexpr uint32_t kTypeMask = 0xFF000000u;

// Process-wide: one alignment runs at a time, whichever tool drives it.
int g_tick = 0;
// Set when a global alignment is requested with a merge; OnUpdate acts on it once the running flag
// is off, and RequestMerge clears it.
bool g_mergePending = false;

// Gives null for a null mesh as well as for one without an alignment field, so the result of
// GetMesh can be passed in unchecked, but the result here must be tested.
twAlignmentField* FieldOf(twTriMesh* mesh) { return dynamic_cast<twAlignmentField*>(mesh); }

// A mesh without an alignment field yields the default-constructed transform, so callers need no
// test of their own.
twMat4f AlignmentTransform(twTriMesh* mesh)
{
  twXformf xf;
  if (twAlignmentField* field = FieldOf(mesh))
    field->GetTransform(xf.m);
  return ToMat4f(xf);
}

bool IsMeshElement(int kind) { return kind >= 1 && kind <= 3; }

// The rotation about the unit axis k by the angle, as a keyed transform
// that then moves `from` onto `to`.
twXformf TurnAndMove(const twVec3d& k, double angle, const twVec3d& from, const twVec3d& to)
{
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  // Rodrigues' formula, written for column vectors. For k = (0,0,1) and a quarter turn, c = 0, s =
  // 1 and t = 1, which gives the rows (0,-1,0), (1,0,0), (0,0,1) and takes the x axis to the y
  // axis.
  const double r[3][3] = {{c + t * k.x * k.x, t * k.x * k.y - s * k.z, t * k.x * k.z + s * k.y},
                          {t * k.x * k.y + s * k.z, c + t * k.y * k.y, t * k.y * k.z - s * k.x},
                          {t * k.x * k.z - s * k.y, t * k.y * k.z + s * k.x, c + t * k.z * k.z}};
  twXformf xf;
  const double p[3] = {from.x, from.y, from.z}, q[3] = {to.x, to.y, to.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      xf(i, j) = float(r[i][j]);
    // The translation is to - R * from, so that `from` lands exactly on `to`. With the quarter
    // turn above, from = (1,0,0) turns to (0,1,0), and for to = (5,0,0) the translation is
    // (5,-1,0).
    xf(i, 3) = float(q[i] - (r[i][0] * p[0] + r[i][1] * p[1] + r[i][2] * p[2]));
  }
  return xf;
}

// Any unit vector perpendicular to n (n not zero).
twVec3d Perpendicular(const twVec3d& n)
{
  // The helper axis must not be nearly parallel to n, or the cross product would shrink towards
  // zero and its scaling would blow up. For a unit n the cross product stays longer than 0.43 in
  // both cases; n = (1,0,0) takes the y axis and gives (0,0,1).
  const twVec3d other = std::fabs(n.x) < 0.9 ? twVec3d(1, 0, 0) : twVec3d(0, 1, 0);
  const twVec3d a = n.Cross(other);
  return a * (1.0 / a.Length());
}

}  // namespace mesh_align

twToolMeshAlign::twToolMeshAlign() : twToolMeshMarkerEditor(twTypeCode::kMeshes, 0) {}

twToolMeshAlign::~twToolMeshAlign() = default;

// --- Helpers ------------------------------------------------------------------------------------

twSurfaceMgr* twToolMeshAlign::Meshes() { return DataBaseMgr() ? DataBaseMgr()->GetSurfaceMgr() : nullptr; }

std::vector<int> twToolMeshAlign::VisibleMeshes()
{
  std::vector<int> visible;
  if (twSurfaceMgr* meshes = Meshes()) {
    // The filter is a setting of the mesh manager, not of one traversal, so it has to be set
    // before each ApplyMeshFunc that depends on it.
    meshes->SetTraversalFilter(true, false, false);
    theCollectVisibleMeshFunc collect(visible);
    meshes->ApplyMeshFunc(&collect, mesh_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
  }
  return visible;
}

bool twToolMeshAlign::IsLocked(int mesh)
{
  twTriMesh* m = Meshes() ? Meshes()->GetMesh(mesh) : nullptr;
  return m && m->IsLocked();
}

bool twToolMeshAlign::Registered(int mesh)
{
  twTriMesh* m = Meshes() ? Meshes()->GetMesh(mesh) : nullptr;
  twAlignmentField* field = m ? mesh_align::FieldOf(m) : nullptr;
  // The ids are the meshes this one is linked to by registration; CommitPairing follows the same
  // lists.
  return field && !field->GetIds()->empty();
}

void twToolMeshAlign::Hide(int mesh)
{
  if (twTriMesh* m = Meshes() ? Meshes()->GetMesh(mesh) : nullptr)
    m->SetVisible(false, true);
}

void twToolMeshAlign::RefitView(int viewFlag)
{
  // The flag holds the number of the view that currently plays the role, so it is looked up on
  // each call instead of being kept.
  if (twCamera* camera = app_->GetDisplayMgr()->GetCamera(app_->GetLongFlag(viewFlag)))
    camera->SetFitRequest(true);
}

void twToolMeshAlign::RedrawViews(std::initializer_list<int> viewFlags, int mode)
{
  // The mode applies to these requests only; the last line puts the tool's own redraw mode back.
  SetRedrawMode(mode);
  for (const int flag : viewFlags)
    app_->GetDisplayMgr()->RequestRedraw(app_->GetLongFlag(flag));
  SetRedrawMode(RedrawMode());
}

// --- Markers ------------------------------------------------------------------------------------

int twToolMeshAlign::CreateMarkerAt(float x, float y)
{
  // The base class places the marker first, because only the finished marker tells which mesh was
  // hit and so which side it belongs to.
  const int marker = twToolMeshMarkerEditor::CreateMarkerAt(x, y);
  twMarkerMgr* markers = Markers();
  if (marker < 0 || !markers)
    return -1;
  const ConstrainedPoint point = markers->GetMarkerPoint(marker);
  if (!mesh_align::IsMeshElement(point.kind))
    return -1;
  std::vector<int>* side = nullptr;
  const std::vector<int>* other = nullptr;
  if (fixedGroup_.count(point.meshId)) {
    side = &fixedMarkers_;
    other = &movingMarkers_;
  }
  else if (point.meshId == movingMesh_ && movingMesh_ >= 0) {
    side = &movingMarkers_;
    other = &fixedMarkers_;
  }
  else {
    // A marker on a mesh that has no role could not be paired, so it is removed at once.
    markers->DeleteObject(marker, false);
    return -1;
  }
  // A second click on one side replaces that side's unpaired marker.
  if (side->size() > other->size()) {
    markers->DeleteObject(side->back(), false);
    side->back() = marker;
  }
  else {
    // A side grows only while it is not ahead of the other, so equal indices in the two lists form
    // a pair, as AlignByMarkers expects. With two fixed markers and one moving, another fixed
    // click replaces the second fixed marker, while a moving click completes the second pair.
    side->push_back(marker);
  }
  return marker;
}

int twToolMeshAlign::FindMarkerAt(float x, float y)
{
  // A view may serve both roles: the fixed markers are tried first, and a
  // miss there must not hide a moving marker under the point.
  const int view = app_->GetDisplayMgr()->GetActiveView();
  int found = -1;
  if (view == app_->GetLongFlag(mesh_align::kFlagFixedView))
    found = twMarkerSearch::FindNearAmong(app_, fixedMarkers_, x, y, pickWindow_);
  if (found < 0 && view == app_->GetLongFlag(mesh_align::kFlagMovingView))
    found = twMarkerSearch::FindNearAmong(app_, movingMarkers_, x, y, pickWindow_);
  return found;
}

void twToolMeshAlign::DeleteAllMarkers()
{
  if (twMarkerMgr* markers = Markers()) {
    for (const int m : movingMarkers_)
      markers->DeleteObject(m, false);
    for (const int m : fixedMarkers_)
      markers->DeleteObject(m, false);
  }
  // The lists are emptied even without a marker manager, so that no stale marker numbers stay
  // behind.
  movingMarkers_.clear();
  fixedMarkers_.clear();
}

int twToolMeshAlign::ButtonDownLeftPlain(twVec2f pos)
{
  twMarkerMgr* markers = Markers();
  if (!markers)
    return 1;
  // The old selection goes first, so a press leaves at most the marker under the cursor selected.
  // An existing marker takes precedence over creating a new one, and the redraw waits for
  // ButtonUpLeft.
  markers->ClearSelection();
  const int found = FindMarkerAt(pos.x, pos.y);
  if (found >= 0)
    markers->SelectObject(found, true);
  else
    CreateMarkerAt(pos.x, pos.y);
  return 1;
}

int twToolMeshAlign::ButtonUpLeft(twVec2f)
{
  ShowMarkers();
  twDisplayMgr* display = app_->GetDisplayMgr();
  SetRedrawMode(RedrawMode());
  display->Redraw(display->GetActiveView());
  return 1;
}

int twToolMeshAlign::ButtonDownMiddle(twVec2f)
{
  DeleteAllMarkers();
  return 1;
}

// --- Roles --------------------------------------------------------------------------------------

bool twToolMeshAlign::AssignFirstRoles(const std::vector<int>& visible)
{
  // Needs at least two visible meshes, since visible[1] is read below; both callers check this.
  // That check also covers a missing mesh manager, for which VisibleMeshes returns an empty list.
  twSurfaceMgr* meshes = Meshes();
  meshes->ClearSelection();
  int candidate = -1;
  size_t fewest = mesh_align::kManyIds;
  bool someTaken = false;
  for (const int v : visible) {
    twAlignmentField* field = mesh_align::FieldOf(meshes->GetMesh(v));
    const size_t ids = field ? field->GetIds()->size() : 0;
    const bool locked = IsLocked(v);
    someTaken = someTaken || ids > 0 || locked;
    // The strict comparison keeps the earliest mesh on a tie. With id counts 2, 0, 0 the second
    // mesh becomes the candidate.
    if (!locked && ids < fewest) {
      candidate = v;
      fewest = ids;
    }
  }
  // Each visible mesh is locked, so nothing may move.
  if (candidate < 0)
    return false;
  if (fewest > 0) {
    // Every unlocked mesh is registered: the least registered one moves.
    for (const int v : visible)
      if (v != candidate)
        fixedGroup_.insert(v);
  }
  else if (!someTaken) {
    // No mesh is registered or locked yet: the first two visible ones form the pair and the rest
    // are put aside. Visible meshes 4, 7 and 9 give 4 as fixed and 7 as moving, and 9 is hidden,
    // untagged and deselected.
    fixedGroup_.insert(visible[0]);
    candidate = visible[1];
    for (size_t k = 2; k < visible.size(); ++k) {
      Hide(visible[k]);
      twTriMesh* mesh = meshes->GetMesh(visible[k]);
      if (twAlignmentField* field = mesh_align::FieldOf(mesh))
        field->SetTag(-1);
      mesh->SetSelected(false, true);
    }
  }
  else {
    // Only registered or locked meshes are fixed here. Other unregistered ones get no role, and
    // SettleRoles hides them: with 2 registered and 5 and 6 untouched, 2 is fixed, 5 moves and 6
    // is hidden.
    for (const int v : visible)
      if (v != candidate && (Registered(v) || IsLocked(v)))
        fixedGroup_.insert(v);
  }
  movingMesh_ = candidate;
  fixedGroup_.erase(candidate);
  RefitView(mesh_align::kFlagFixedView);
  RefitView(mesh_align::kFlagMovingView);
  return true;
}

bool twToolMeshAlign::AssignRoles()
{
  // A moving mesh that is already chosen is kept, so a call right after a successful ChooseRoles
  // only settles the roles again and refits the moving view.
  const std::vector<int> visible = VisibleMeshes();
  if (visible.size() < 2)
    return false;
  if (movingMesh_ < 0) {
    if (fixedGroup_.empty()) {
      if (!AssignFirstRoles(visible))
        return false;
    }
    else {
      for (const int v : visible) {
        if (fixedGroup_.count(v))
          continue;
        if (IsLocked(v))
          fixedGroup_.insert(v);
        else
          movingMesh_ = v;
      }
    }
  }
  SettleRoles();
  RefitView(mesh_align::kFlagMovingView);
  return movingMesh_ >= 0;
}

bool twToolMeshAlign::ChooseRoles()
{
  // The moving mesh is sought in this order: the single selected mesh, then a visible mesh outside
  // an existing fixed group, then the first assignment. A moving mesh that is already set skips
  // all three.
  const std::vector<int> visible = VisibleMeshes();
  if (visible.size() < 2)
    return false;
  twSurfaceMgr* meshes = Meshes();
  if (movingMesh_ < 0) {
    const std::list<int>* selection = meshes->GetSelectionList();
    if (selection && selection->size() == 1) {
      movingMesh_ = selection->front();
      refitPending_ = true;
      // A mesh committed earlier is in the fixed group and must leave it before it can move again,
      // since no mesh may hold both roles.
      fixedGroup_.erase(movingMesh_);
      if (!IsLocked(movingMesh_))
        for (const int v : visible)
          if (v != movingMesh_)
            fixedGroup_.insert(v);
    }
    else if (!fixedGroup_.empty()) {
      for (const int v : visible) {
        if (fixedGroup_.count(v))
          continue;
        if (IsLocked(v)) {
          fixedGroup_.insert(v);
        }
        else if (movingMesh_ < 0) {
          // The first unlocked mesh outside the group moves and later ones are hidden. With 1
          // fixed and 3 and 4 visible and unlocked, 3 moves and 4 disappears.
          movingMesh_ = v;
          refitPending_ = true;
        }
        else {
          Hide(v);
        }
      }
      // With no newcomer the mesh committed last is taken up again. After 3 was committed to {1}
      // the group is {1,3}; 3 becomes the moving mesh and the erase below returns the group to
      // {1}.
      if (movingMesh_ < 0 && lastMovingMesh_ >= 0 && meshes->GetMesh(lastMovingMesh_))
        movingMesh_ = lastMovingMesh_;
      fixedGroup_.erase(movingMesh_);
    }
    else if (!AssignFirstRoles(visible)) {
      return false;
    }
  }
  SettleRoles();
  return movingMesh_ >= 0;
}

void twToolMeshAlign::SettleRoles()
{
  twSurfaceMgr* meshes = Meshes();
  // Tag 0 marks a fixed mesh and tag 1 the moving one; AssignFirstRoles uses -1 for a mesh it puts
  // aside.
  for (const int f : fixedGroup_)
    if (twAlignmentField* field = mesh_align::FieldOf(meshes->GetMesh(f)))
      field->SetTag(0);
  if (twTriMesh* moving = movingMesh_ >= 0 ? meshes->GetMesh(movingMesh_) : nullptr) {
    if (twAlignmentField* field = mesh_align::FieldOf(moving))
      field->SetTag(1);
    // Applied before the transform is read, in the same order as in CommitPairing, so that the
    // start and end transforms can be compared there.
    moving->ApplyTransform(0, true);
    startTransform_ = mesh_align::AlignmentTransform(moving);
  }
  // The visible meshes are collected anew, because assigning the roles may already have hidden
  // some of them.
  for (const int v : VisibleMeshes())
    if (v != movingMesh_ && !fixedGroup_.count(v))
      Hide(v);
}

// --- Commit and cancel --------------------------------------------------------------------------

void twToolMeshAlign::CommitPairing()
{
  DeleteAllMarkers();
  twSurfaceMgr* meshes = Meshes();
  if (!meshes)
    return;
  // The status reset visits meshes under a different filter from VisibleMeshes, so the filter has
  // to be set again here.
  meshes->SetTraversalFilter(false, false, false);
  theResetAlignMeshStatusFunc reset;
  meshes->ApplyMeshFunc(&reset, mesh_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
  twTriMesh* moving = movingMesh_ >= 0 ? meshes->GetMesh(movingMesh_) : nullptr;
  if (!fixedGroup_.empty() && moving) {
    // Remembered so that ChooseRoles can offer this mesh again when no other one is left to move.
    lastMovingMesh_ = movingMesh_;
    // Everything reachable over the registration links from `seeds`,
    // never entering `barrier`.
    auto closure = [&](std::set<int> seeds, const std::set<int>& barrier) {
      // Depth-first search with an explicit stack. A mesh is pushed only when it is newly inserted
      // into seeds, so cycles of links come to an end; ids whose mesh no longer exists are passed
      // over.
      std::vector<int> open(seeds.begin(), seeds.end());
      while (!open.empty()) {
        const int at = open.back();
        open.pop_back();
        twAlignmentField* field = mesh_align::FieldOf(meshes->GetMesh(at));
        if (!field)
          continue;
        for (const int next : *field->GetIds())
          if (!barrier.count(next) && meshes->GetMesh(next) && seeds.insert(next).second)
            open.push_back(next);
      }
      return seeds;
    };
    // Each search is barred from the other role, so the link between the pair does not join the
    // two sides by itself. With 1 fixed, 3 moving and links 1-2, 3-4 and 1-3, F is {1,2} and M is
    // {3,4}. A further link 2-4 would put 4 in both.
    const std::set<int> F = closure(fixedGroup_, {movingMesh_});
    const std::set<int> M = closure({movingMesh_}, fixedGroup_);
    const bool shared = std::any_of(M.begin(), M.end(), [&](int m) { return F.count(m) > 0; });
    moving->ApplyTransform(0, true);
    // The moving mesh may join the group only after both searches, which use the group as seeds
    // and as barrier.
    fixedGroup_.insert(movingMesh_);
    if (!shared) {
      // The scans registered with the moving mesh alone follow it rigidly.
      const twXformf D = ToXformf(mesh_align::AlignmentTransform(moving) * startTransform_.RigidInverse());
      // D is the motion of this pairing alone, since D times the start transform gives the present
      // one. If the moving mesh stood at x = 2 at the start and at x = 5 now, without rotation, D
      // shifts by 3, and so does each follower.
      for (const int m : M) {
        if (m == movingMesh_)
          continue;
        twTriMesh* mesh = meshes->GetMesh(m);
        mesh->SetTransform(0, D.m);
        mesh->ApplyTransform(0, true);
        mesh->SetVisible(true, true);
        fixedGroup_.insert(m);
      }
    }
  }
  startTransform_.SetIdentity();
  // The fixed group and lastMovingMesh_ survive, so the next ChooseRoles builds on the meshes
  // aligned so far.
  movingMesh_ = -1;
  refitPending_ = true;
  meshes->ClearSelection();
  InvalidateMeshTextures(kAllTextureLayers);
}

void twToolMeshAlign::CancelPairing()
{
  // Unlike CommitPairing, this does not add the moving mesh to the fixed group and leaves
  // lastMovingMesh_ as it was.
  DeleteAllMarkers();
  twSurfaceMgr* meshes = Meshes();
  if (!meshes)
    return;
  twTriMesh* moving = movingMesh_ >= 0 ? meshes->GetMesh(movingMesh_) : nullptr;
  if (!fixedGroup_.empty() && moving) {
    twAlignmentField* movingField = mesh_align::FieldOf(moving);
    // A link is stored in both meshes, so it is removed at both ends; one left behind would still
    // be followed by CommitPairing and counted by Registered.
    for (const int f : fixedGroup_) {
      if (twAlignmentField* field = mesh_align::FieldOf(meshes->GetMesh(f)))
        field->RemoveId(movingMesh_);
      if (movingField)
        movingField->RemoveId(f);
    }
    moving->ResetTransforms();
    fixedGroup_.erase(movingMesh_);
  }
  meshes->SetTraversalFilter(false, false, false);
  theResetAlignMeshStatusFunc reset;
  meshes->ApplyMeshFunc(&reset, mesh_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
  meshes->ClearSelection();
  movingMesh_ = -1;
  refitPending_ = true;
}

// --- Marker alignment ---------------------------------------------------------------------------

void twToolMeshAlign::SetAndApply(int mesh, const twXformf& xf)
{
  // The mesh must exist, as the pointer is used without a test; AlignByMarkers checks the moving
  // mesh before it calls this.
  twTriMesh* m = Meshes()->GetMesh(mesh);
  m->SetTransform(0, xf.m);
  m->ApplyTransform(0, true);
}

// True means that there was at least one pair to work with, not that the mesh moved: a failed fit
// or a normal of zero length leaves it in place and still returns true.
bool twToolMeshAlign::AlignByMarkers()
{
  twMarkerMgr* markers = Markers();
  twSurfaceMgr* meshes = Meshes();
  if (!markers || !meshes || fixedGroup_.empty() || movingMesh_ < 0 || !meshes->GetMesh(movingMesh_))
    return false;
  markers->ClearSelection();
  // An unpaired last marker is ignored: four fixed and three moving markers make three pairs.
  const size_t n = std::min(fixedMarkers_.size(), movingMarkers_.size());
  if (n == 0)
    return false;
  auto position = [&](int marker) {
    float p[3] = {0.0f, 0.0f, 0.0f};
    markers->GetMarkerPosition(p, marker, 0);
    return twVec3f(p[0], p[1], p[2]);
  };
  // Three pairs are the fewest that can settle a full rigid motion; all the pairs present go into
  // the fit, moving points as source and fixed points as target.
  if (n >= 3) {
    std::vector<twVec3f> from, to;
    for (size_t i = 0; i < n; ++i) {
      from.push_back(position(movingMarkers_[i]));
      to.push_back(position(fixedMarkers_[i]));
    }
    // The first four values are the rotation quaternion and the last three, read as fit[4 + i],
    // the translation.
    double fit[7];
    if (horn_align(std::span<const twVec3f>(from), std::span<const twVec3f>(to), fit)) {
      double r[3][3];
      QuaternionToRotation3d(fit, r);
      twXformf xf;
      for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
          xf(i, j) = float(r[i][j]);
        xf(i, 3) = float(fit[4 + i]);
      }
      SetAndApply(movingMesh_, xf);
    }
    return true;
  }
  // One or two pairs: the first pair's point and normal only.
  float nf[3] = {0, 0, 1}, nm[3] = {0, 0, 1};
  markers->GetMarkerNormal(nf, fixedMarkers_[0], 0, 0);
  markers->GetMarkerNormal(nm, movingMarkers_[0], 0, 0);
  const twVec3f pf = position(fixedMarkers_[0]), pm = position(movingMarkers_[0]);
  twVec3d nFix(nf[0], nf[1], nf[2]), nMov(nm[0], nm[1], nm[2]);
  // A normal without length has no direction to turn, and the scaling below would divide by zero.
  if (nFix.Length() <= 0.0 || nMov.Length() <= 0.0)
    return true;
  nFix = nFix * (1.0 / nFix.Length());
  nMov = nMov * (1.0 / nMov.Length());
  // The turn that takes n_mov onto n_fix, about their common normal; for
  // opposite normals that axis vanishes and any axis across n_fix turns
  // one onto the other.
  const double c = std::clamp(nMov.Dot(nFix), -1.0, 1.0);
  twVec3d axis = nMov.Cross(nFix);
  const double s = axis.Length();
  // Nearly parallel normals give a cross product too short to scale. If they agree, the angle
  // comes out near 0 and the z axis serves as well as any other.
  if (s > 1e-8)
    axis = axis * (1.0 / s);
  else
    axis = c < 0.0 ? mesh_align::Perpendicular(nFix) : twVec3d(0, 0, 1);
  // atan2 stays accurate near 0 and near half a turn, where acos of the dot product would lose
  // digits. For nMov = (1,0,0) and nFix = (0,1,0), s = 1 and c = 0 give a quarter turn about
  // (0,0,1).
  const double angle = std::atan2(s, c);
  // The turn is made about the moving marker, which lands on the fixed one. The spin about the
  // shared normal is not determined by a single pair and simply follows from the chosen axis.
  SetAndApply(movingMesh_, mesh_align::TurnAndMove(axis, angle, twVec3d(pm.x, pm.y, pm.z), twVec3d(pf.x, pf.y, pf.z)));
  return true;
}

// --- View layout --------------------------------------------------------------------------------

void twToolMeshAlign::EnterViewLayout()
{
  const twMsg layout = twMsg::Ints(twMsg::kNotice, mesh_align::kMsgViewLayout, mesh_align::kLayoutFourViews);
  app_->SendMsg(&layout);
  twDisplayMgr* display = app_->GetDisplayMgr();
  // All four view types are saved although only views 1 to 3 are changed; -1 marks a view without
  // a camera, which LeaveViewLayout skips.
  for (int v = 0; v < mesh_align::kViews; ++v) {
    twCamera* camera = display->GetCamera(v);
    savedViewTypes_[v] = camera ? camera->GetViewType() : -1;
  }
  for (int v = 1; v < mesh_align::kViews; ++v) {
    twCamera* camera = display->GetCamera(v);
    if (!camera)
      continue;
    camera->SetViewType(mesh_align::kPerspective);
    camera->Update();
    camera->SetFitRequest(true);
  }
}

void twToolMeshAlign::LeaveViewLayout()
{
  twDisplayMgr* display = app_->GetDisplayMgr();
  for (int v = 0; v < mesh_align::kViews; ++v) {
    twCamera* camera = display->GetCamera(v);
    if (!camera || savedViewTypes_[v] < 0)
      continue;
    camera->SetViewType(savedViewTypes_[v]);
    camera->Update();
    camera->SetFitRequest(true);
  }
}

// --- twTool -------------------------------------------------------------------------------------

bool twToolMeshAlign::Enter(bool sameGroup)
{
  EnterViewLayout();
  app_->SetLongFlag(mesh_align::kFlagRolesShown, 1, true);
  const bool entered = twToolMeshMarkerEditor::Enter(sameGroup);
  for (twShaderDataMarker* record : {firstMarker, secondMarker})
    if (record)
      record->flagA = true;
  // Roles start empty on each entry; meshes aligned in an earlier use of the tool come back into
  // the fixed group only through their registration links or locks.
  fixedGroup_.clear();
  movingMesh_ = -1;
  lastMovingMesh_ = -1;
  refitPending_ = true;
  if (twMarkerMgr* markers = Markers())
    markers->ClearSelection();
  if (twSurfaceMgr* meshes = Meshes())
    meshes->ClearSelection();
  app_->SetBooleanFlag(mesh_align::kFlagMarkersShown, true, true);
  app_->SetBooleanFlag(mesh_align::kFlagMeshesShown, true, true);
  for (const int flag : mesh_align::kFlagsOffOnEnter)
    app_->SetBooleanFlag(flag, false, true);
  return entered;
}

void twToolMeshAlign::Exit(bool sameGroup)
{
  app_->SetLongFlag(mesh_align::kFlagRolesShown, 0, true);
  LeaveViewLayout();
  // Leaving the tool accepts the current pairing instead of undoing it. The commit also deletes
  // the pair markers, and it runs before the base class leaves.
  CommitPairing();
  InvalidateMeshTextures(mesh_align::kAlignmentLayer);
  Redraw(mesh_align::kExitRedrawView);
  twToolMeshMarkerEditor::Exit(sameGroup);
}

bool twToolMeshAlign::OnTaskRequest(int taskId, twTaskData* data, bool wait)
{
  if (taskId == mesh_align::kAlignTask) {
    auto* record = dynamic_cast<twTaskDataAlignMesh*>(data);
    return record ? RequestAlign(record, wait) : false;
  }
  // The roles are brought up to date first; the request then goes on to the base class whatever
  // RequestTreeUpdate answers.
  if (taskId == mesh_align::kTreeTask) {
    RequestTreeUpdate(data);
    return twToolMeshMarkerEditor::OnTaskRequest(taskId, data, wait);
  }
  if (taskId >= mesh_align::kFirstHalvikTask && taskId <= mesh_align::kLastHalvikTask) {
    // An open pairing is settled before the routine starts, so no mesh is still in the moving role
    // when it runs.
    CommitPairing();
    return twHalvikRoutines::Request(*this, taskId, data, wait);
  }
  return twToolMeshMarkerEditor::OnTaskRequest(taskId, data, wait);
}

bool twToolMeshAlign::RequestAlign(twTaskDataAlignMesh* record, bool wait)
{
  record->alignMeshIndex = movingMesh_;
  switch (record->opCode) {
    case twAlignOp::kMarkerAlign:
      if (AlignByMarkers()) {
        // The moving view is refitted once for each new pairing; later marker alignments of the
        // same pair leave the camera where the user put it.
        if (refitPending_) {
          RefitView(mesh_align::kFlagMovingView);
          refitPending_ = false;
        }
        if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
          images->InvalidateViewTextures(mesh_align::kAlignmentLayer);
        if (wait)
          RedrawViews({mesh_align::kFlagMovingView, mesh_align::kFlagCommonViewA, mesh_align::kFlagCommonViewB},
                      secondList);
      }
      return true;
    case twAlignOp::kPairwise:
      if (movingMesh_ < 0 || fixedGroup_.empty()) {
        ChooseRoles();
        Redraw(twRedrawView::kAllQueued);
      }
      if (movingMesh_ >= 0 && !fixedGroup_.empty()) {
        // Written again because ChooseRoles may have set the moving mesh after the index was
        // stored above.
        record->alignMeshIndex = movingMesh_;
        armedOperation_ = twAlignOp::kPairwise;
        app_->SetFloatFlag(mesh_align::kFlagSearchFactor, record->searchRange, true);
        app_->SetFloatFlag(mesh_align::kFlagConvergedBelow, mesh_align::kPairwiseConvergedBelow, true);
        // This only arms the run: no pass starts here. OnUpdate sees the running flag, and the
        // pass counter starts from zero.
        app_->SetBooleanFlag(mesh_align::kFlagRunning, true, true);
        app_->SetLongFlag(mesh_align::kFlagPasses, 0, true);
        app_->SetLongFlag(mesh_align::kFlagSinceRedraw, 0, true);
      }
      else {
        // Without both roles any run in progress is stopped too and the user is told; the request
        // still counts as handled.
        app_->SetBooleanFlag(mesh_align::kFlagRunning, false, true);
        const twMsg noTarget(twMsg::kError, mesh_align::kMsgNoTarget);
        app_->SendMsg(&noTarget);
      }
      return true;
    case twAlignOp::kGlobalWithMerge:
      // The passes run as plain global alignment, so the code is rewritten and the wish to merge
      // is kept in g_mergePending.
      record->opCode = twAlignOp::kGlobal;
      mesh_align::g_mergePending = true;
      [[fallthrough]];
    case twAlignOp::kGlobal:
      armedOperation_ = twAlignOp::kGlobal;
      app_->SetBooleanFlag(mesh_align::kFlagRunning, true, true);
      app_->SetLongFlag(mesh_align::kFlagPasses, 0, true);
      app_->SetLongFlag(mesh_align::kFlagSinceRedraw, 0, true);
      app_->SetFloatFlag(mesh_align::kFlagSearchFactor, record->searchRange, true);
      return true;
    case twAlignOp::kFinish: {
      CommitPairing();
      if (wait) {
        SetRedrawMode(RedrawMode());
        if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
          images->InvalidateViewTextures(mesh_align::kAlignmentLayer);
        RedrawViews({mesh_align::kFlagMovingView, mesh_align::kFlagFixedView}, RedrawMode());
      }
      const twMsg finished(twMsg::kNotice, 0);
      app_->SendMsg(&finished);
      return true;
    }
    case twAlignOp::kUndoLast:
      CancelPairing();
      Redraw(twRedrawView::kAllQueued);
      return true;
    // Accepted without effect; left to the default branch, they would start a background run.
    case 9:
    case 10:
    case 11:
    case 12: return true;
    case twAlignOp::kSetup:
      ChooseRoles();
      if (wait) {
        InvalidateMeshTextures(kAllTextureLayers);
        if (tw2DImageMgr* images = DataBaseMgr()->Get2DImageMgr())
          images->InvalidateViewTextures(mesh_align::kAlignmentLayer);
        RedrawViews({mesh_align::kFlagMovingView, mesh_align::kFlagFixedView}, secondList);
      }
      return true;
    // Other operations run once in the background and are not repeated by OnUpdate.
    default: RunInBackground(mesh_align::kAlignTask, record); return true;
  }
}

bool twToolMeshAlign::RequestTreeUpdate(twTaskData* data)
{
  auto* tree = dynamic_cast<twTaskDataTreeUpdate*>(data);
  if (!tree)
    return false;
  // The top byte of the id is the object type and the lower 24 bits are the index: 0x05000003
  // splits into type 0x05000000 and index 3.
  const bool isMesh = (uint32_t(tree->objectId) & mesh_align::kTypeMask) == uint32_t(twTypeCode::kMeshes);
  const int index = int(uint32_t(tree->objectId) & ~mesh_align::kTypeMask);
  twSurfaceMgr* meshes = Meshes();
  switch (tree->operation) {
    case mesh_align::kTreeSelect:
      // A selection only chooses roles while no mesh is moving, so clicking in the tree does not
      // disturb a pairing in progress.
      if (isMesh && movingMesh_ < 0 && meshes && meshes->GetSelectionList()->size() == 1) {
        ChooseRoles();
        InvalidateMeshTextures(app_->GetLongFlag(mesh_align::kFlagMovingView));
        RedrawViews({mesh_align::kFlagCommonViewA, mesh_align::kFlagCommonViewB}, secondList);
      }
      return true;
    case mesh_align::kTreeShow:
      if (!isMesh)
        return true;
      // The current pairing is accepted first, which frees the moving role for the mesh that was
      // just shown.
      CommitPairing();
      ChooseRoles();
      if (AssignRoles()) {
        InvalidateMeshTextures(app_->GetLongFlag(mesh_align::kFlagMovingView));
        RedrawViews({mesh_align::kFlagMovingView, mesh_align::kFlagFixedView}, secondList);
      }
      else {
        RedrawViews({mesh_align::kFlagCommonViewA, mesh_align::kFlagCommonViewB}, secondList);
      }
      return true;
    case mesh_align::kTreeShowAll:
    case mesh_align::kTreeShowAllMeshes:
    case mesh_align::kTreeHideAll:
    case mesh_align::kTreeHideAllMeshes:
      // Showing or hiding everything at once leaves the pairing without a clear meaning, so it is
      // dropped instead of committed.
      CancelPairing();
      Redraw(twRedrawView::kAllQueued);
      return true;
    case mesh_align::kTreeHide:
      if (!isMesh)
        return true;
      if (index == movingMesh_) {
        CancelPairing();
        InvalidateMeshTextures(app_->GetLongFlag(mesh_align::kFlagMovingView));
        RedrawViews({mesh_align::kFlagMovingView}, secondList);
      }
      else {
        // A hidden fixed mesh leaves the group but the pairing goes on; erasing a mesh that was
        // not in the group does nothing.
        fixedGroup_.erase(index);
      }
      return true;
    default: return true;
  }
}

bool twToolMeshAlign::StartPass()
{
  auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(mesh_align::kAlignTask));
  if (!defaults)
    return false;
  // The pass runs on a copy: the default record is the module's own, and
  // the command library writes it from this thread while the pass runs.
  twTaskDataAlignMesh request = *defaults;
  // The default record does not know the armed operation or the moving mesh, so both are filled in
  // for each pass.
  request.opCode = armedOperation_;
  request.alignMeshIndex = movingMesh_;
  return RunInBackground(mesh_align::kAlignTask, &request);
}

void twToolMeshAlign::OnUpdate()
{
  // Waiting while the application is busy keeps a new pass from starting on top of a running one;
  // the tick stands still meanwhile.
  if (app_->IsBusy())
    return;
  // The run is looked at on every tenth idle update only. After a reset to 0 the increment below
  // makes the tick 1, so the next look comes at 10.
  if (mesh_align::g_tick % 10 == 0) {
    auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(mesh_align::kAlignTask));
    if (app_->GetBooleanFlag(mesh_align::kFlagRunning)) {
      // Without a default record the limit is 0, so a run ends at the first look.
      const int limit = defaults ? defaults->iterationCount : 0;
      if (app_->GetBooleanFlag(mesh_align::kFlagAbort)) {
        app_->SetBooleanFlag(mesh_align::kFlagAbort, false, true);
        app_->SetBooleanFlag(mesh_align::kFlagRunning, false, true);
        mesh_align::g_tick = 0;
      }
      else if (app_->GetLongFlag(mesh_align::kFlagPasses) < limit) {
        app_->SetLongFlag(mesh_align::kFlagSinceRedraw, app_->GetLongFlag(mesh_align::kFlagSinceRedraw) + 1, true);
        app_->SetLongFlag(mesh_align::kFlagPasses, app_->GetLongFlag(mesh_align::kFlagPasses) + 1, true);
        StartPass();
      }
      else if (defaults && defaults->globalConvergenceMode == mesh_align::kKeepIterating) {
        app_->SetLongFlag(mesh_align::kFlagSinceRedraw, app_->GetLongFlag(mesh_align::kFlagSinceRedraw) + 1, true);
        // The counter starts over and the pass begun here is not counted, so with a limit of 3
        // each further round has four passes.
        app_->SetLongFlag(mesh_align::kFlagPasses, 0, true);
        StartPass();
      }
      else {
        app_->SetBooleanFlag(mesh_align::kFlagRunning, false, true);
        // OnTaskDone may have skipped the redraw of the last passes, so the final state is drawn
        // here.
        InvalidateMeshTextures(kAllTextureLayers);
        Redraw(twRedrawView::kAllQueued);
        mesh_align::g_tick = 0;
      }
    }
    else if (mesh_align::g_mergePending) {
      RequestMerge();
    }
  }
  ++mesh_align::g_tick;
  // Polled on each idle update, not just every tenth, but held back while an alignment run is on.
  if (!app_->GetBooleanFlag(mesh_align::kFlagRunning))
    twHalvikRoutines::Poll(*this);
}

void twToolMeshAlign::RequestMerge()
{
  // Cleared before anything can return, so a merge is requested at most once for each global run.
  mesh_align::g_mergePending = false;
  // No module may register the merge task: then there is nothing to ask.
  auto* merge = dynamic_cast<twTaskDataMergeMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(mesh_align::kMergeTask));
  if (!merge)
    return;
  float mean = mesh_align::kDefaultEdgeLength;
  if (twSurfaceMgr* meshes = Meshes()) {
    meshes->SetTraversalFilter(true, true, false);
    theComputeAverageEdgeLengthFunc average;
    meshes->ApplyMeshFunc(&average, mesh_align::kAllMeshes, twTypeCode::kMeshes, nullptr, 1);
    // With no mesh counted, the default edge length stands and the division by zero is avoided.
    if (average.meshes > 0)
      mean = average.sum / static_cast<float>(average.meshes);
  }
  // The resolution is finer than the mean edge: the default length of 0.4 gives 0.32.
  merge->volumeResolution = mesh_align::kMergeFactor * mean;
  OnTaskRequest(mesh_align::kMergeTask, merge, true);
  const twMsg merged = twMsg::Ints(twMsg::kNotice, mesh_align::kMsgMerge, mesh_align::kMergeTool);
  app_->SendMsg(&merged);
}

bool twToolMeshAlign::OnTaskDone(int taskId, twTaskData* data, int state)
{
  if (taskId >= mesh_align::kFirstHalvikDevice && taskId <= mesh_align::kLastHalvikTask)
    return twHalvikRoutines::TaskDone(*this, taskId, data, state);
  // Without a record there is nothing to read or release.
  if (!data)
    return true;
  if (taskId == mesh_align::kAlignTask) {
    // A pass that sampled fewer vertices leaves that for the next ones.
    auto* pass = dynamic_cast<twTaskDataAlignMesh*>(data);
    auto* defaults = dynamic_cast<twTaskDataAlignMesh*>(app_->GetTaskMgr()->GetDefaultTaskData(mesh_align::kAlignTask));
    // The pass worked on a copy, so a lowered sample rate would be lost with it. It is only ever
    // lowered here, never raised.
    if (pass && defaults && pass->sampleRate < defaults->sampleRate)
      defaults->sampleRate = pass->sampleRate;
    const int op = data->opCode;
    if (op == twAlignOp::kPairwise || op == twAlignOp::kGlobal) {
      if (app_->GetBooleanFlag(mesh_align::kFlagRunning)) {
        // During a run only every so many passes are drawn. With a refresh rate of 5, results at
        // counts 1 to 4 just release their record, and the fifth is drawn and sets the counter
        // back to 0.
        if (app_->GetLongFlag(mesh_align::kFlagSinceRedraw) < app_->GetLongFlag(mesh_align::kFlagRefreshRate)) {
          data->Release();
          return true;
        }
      }
      else if (op == twAlignOp::kPairwise && app_->GetLongFlag(mesh_align::kFlagSinceRedraw) == -1) {
        // The pass converged: the moving mesh joins the fixed group.
        CommitPairing();
      }
      app_->SetLongFlag(mesh_align::kFlagSinceRedraw, 0, true);
    }
  }
  InvalidateMeshTextures(kAllTextureLayers);
  Redraw(twRedrawView::kAllQueued);
  // Past the null test each path releases the record exactly once: here, or in the early return
  // for a pass that is not drawn.
  data->Release();
  return true;
}
