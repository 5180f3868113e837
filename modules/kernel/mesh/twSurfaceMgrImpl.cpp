// Mesh manager.  Life cycle: CreateMesh puts a new mesh under the caller's
// index with its vertex set in the point-set manager; DeleteObject either
// destroys it or parks it in the trash under the same index, from where
// RestoreDeletedObjects brings it back.  A mesh never stays behind in the
// table half-read: a record that fails to load takes its mesh with it.
//
// Every walk admits meshes by a table per walk (mode -> rule); a mode
// outside the table admits none, and the walk then answers false.  The
// element walks hand each mesh its share of the manager's progress range
// and let the mesh's own walk report inside that share.

#include "twSurfaceMgrImpl.h"

#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twChunkReader.h"
#include "twChunkWriter.h"
#include "twCompSurfaceMgr.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twEdgeFunc.h"
#include "twFaceFunc.h"
#include "twFileUtil.h"
#include "twHeldTaskData.h"
#include "twImage.h"
#include "twMeshFunc.h"
#include "twMeshTraversal.h"
#include "twMsg.h"
#include "twPointFunc.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twTaskData.h"
#include "twTaskDataTagEditor.h"
#include "twTaskMgr.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twXformf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <set>

namespace {

constexpr uint16_t kObjectCreated = 0xA000;
constexpr uint16_t kObjectDeleted = 0xA001;

constexpr int kPointSets = 0x11000000;
constexpr int kImages = 0x1C000000;
constexpr uint32_t kMeshes = 0x12000000;
constexpr uint32_t kConstrained = 0x1A000000;
// The two kinds of the composite-surface manager.
constexpr uint32_t kCompositeKind = 0x19000000;
constexpr uint32_t kCompositeKind2 = 0x18000000;

constexpr uint32_t kTagMesh = 0x20000;
constexpr uint32_t kTagConstrainedMesh = 0x3A000;
// Chunk head and three i32: mesh, vertex-set and face-set index.
constexpr uint32_t kHeadSize = 24;
// An index must leave the type code of its id alone.
constexpr int kMaxIndex = 0x00FFFFFF;

constexpr int kLayerBitFlag = 0x27003;
constexpr int kCompositePickFlag = 0x1220F;
constexpr int kSceneUnitFlag = 0x26000;

constexpr int kTagEditorTask = 12;
constexpr int kSeamAttribute = 352;
constexpr int kFaceNumbers = 12;
constexpr int kLayerMasks = 8;

bool IsAnnounced(uint32_t typeCode) { return typeCode == kMeshes || typeCode == kConstrained; }

// The composite surface named by the mesh's sub-kind must count the mesh
// among its members.  Without a composite-surface manager no mesh is one.
bool InCompositeSurface(twDataBaseMgr* database, twTriMeshImpl& mesh)
{
  twCompSurfaceMgr* composites = database ? database->GetCompSurfaceMgr() : nullptr;
  return composites && composites->IsSurfaceMember(static_cast<int>(mesh.GetSubKind()), mesh.GetIndex());
}

// The object's box of boxKind, its eight corners carried through its
// transform of the same kind; an empty box adds nothing.
void AddTransformedBox(twBox3f& total, twComplexObject& object, int boxKind)
{
  twBox3f local;
  object.GetBoundingBox(local, boxKind);
  if (local.IsEmpty())
    return;
  twXformf m;
  object.GetTransform(m.m, boxKind);
  for (int corner = 0; corner < 8; ++corner) {
    const twVec3f p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                    (corner & 4) ? local.max.z : local.min.z);
    total.AddPoint(m.TransformPoint(p));
  }
}

// Passes over the chunks of a mesh record after its head.  They all belong
// to the point-set (0x10003-0x1FFFF) or the face-set and mesh families
// (0x20001-0x2FFFF); the first chunk outside them starts the next record.
bool SkipRecordBody(twChunkReader& in)
{
  for (;;) {
    const uint64_t start = in.Position();
    twChunkHead head;
    switch (in.ReadHead(head)) {
      case twChunkReader::Head::End: return in.Seek(start);
      case twChunkReader::Head::Bad: return false;
      case twChunkReader::Head::Ok: break;
    }
    const bool body = (head.tag >= 0x10003 && head.tag <= 0x1FFFF) || (head.tag >= 0x20001 && head.tag <= 0x2FFFF);
    if (!body)
      return in.Seek(start);
    if (!in.Seek(head.End()))
      return false;
  }
}

// Ends the application's progress however the load leaves.
class ProgressEnd {
public:
  explicit ProgressEnd(twApp* app) : app_(app) {}
  ~ProgressEnd()
  {
    if (app_)
      app_->EndProgress();
  }
  ProgressEnd(const ProgressEnd&) = delete;
  ProgressEnd& operator=(const ProgressEnd&) = delete;

private:
  twApp* app_;
};

// --- Functors of the manager ------------------------------------------------------------------

class CountFaceSelectionFunc : public twMeshFunc {
public:
  int total = 0;
  void Apply(int) override
  {
    if (faceSet)
      total += faceSet->GetNumSelectedElements();
  }
};

class CountHoleSelectionFunc : public twMeshFunc {
public:
  int total = 0;
  void Apply(int) override
  {
    if (faceSet)
      total += faceSet->GetNumSelectedHoles();
  }
};

// Puts every live vertex back onto its surface point.  A vertex whose point
// no longer evaluates takes the point of the nearest vertex that does,
// looking below its index first.  Each point is evaluated once: when the
// database manager can evaluate none, the update costs one call per vertex
// instead of one per pair of vertices.
class UpdateConstrainedMeshFunc : public twMeshFunc {
public:
  void Apply(int) override
  {
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    if (!database || !vertexSet || !vertexSet->HasAttribute(twVertexAttr::kConstrainedPoints))
      return;
    const int count = vertexSet->GetNumElements();
    std::vector<uint8_t> evaluates(static_cast<size_t>(count), 0);
    std::vector<twVec3f> positions(static_cast<size_t>(count));
    for (int j = 0; j < count; ++j) {
      const ConstrainedPoint* point = vertexSet->GetAttr32Value(j);
      float at[3];
      if (point && database->GetPickPosition(point, at, 0, true)) {
        evaluates[j] = 1;
        positions[j] = twVec3f(at[0], at[1], at[2]);
      }
    }
    // The nearest evaluating index above each vertex, as the points stand
    // before the update (nothing above a vertex has been touched when it
    // is reached).
    std::vector<int> nextAbove(static_cast<size_t>(count), -1);
    for (int j = count - 2; j >= 0; --j)
      nextAbove[j] = evaluates[j + 1] ? j + 1 : nextAbove[j + 1];

    int below = -1;  // nearest evaluating index below, repaired vertices included
    for (int i = 0; i < count; ++i) {
      if (!vertexSet->IsElementUsed(i)) {
        if (evaluates[i])
          below = i;
        continue;
      }
      int source = i;
      if (!evaluates[i]) {
        source = below >= 0 ? below : nextAbove[i];
        if (source < 0)
          continue;
        const ConstrainedPoint copy = *vertexSet->GetAttr32Value(source);
        vertexSet->SetAttr32Value(i, &copy);
        evaluates[i] = 1;
        positions[i] = positions[source];
      }
      const twVec3f& p = positions[i];
      vertexSet->SetPointXYZ(i, p.x, p.y, p.z);
      below = i;
    }
  }
};

// Unties the constrained meshes standing on the wanted mesh (-1: on any)
// and records each with the mesh it stood on.
class DetachConstrainedMeshFunc : public twMeshFunc {
public:
  DetachConstrainedMeshFunc(int wanted, std::map<int, int>& detached) : wanted_(wanted), detached_(detached) {}
  void Apply(int index) override
  {
    if (!mesh)
      return;
    const int constraining = mesh->GetConstraintMeshId(twVertexAttr::kConstrainedPoints);
    if (wanted_ != -1 && wanted_ != constraining)
      return;
    detached_[index] = constraining;
    if (vertexSet && vertexSet->HasAttribute(twVertexAttr::kConstrainedPoints))
      vertexSet->DeleteAttribute(twVertexAttr::kConstrainedPoints);
  }

private:
  int wanted_;
  std::map<int, int>& detached_;
};

}  // namespace


// --- Life cycle -----------------------------------------------------------------------------------

twSurfaceMgrImpl::~twSurfaceMgrImpl() { Clear(); }

twDataBaseMgr* twSurfaceMgrImpl::Database() { return app_ ? app_->GetDataBaseMgr() : nullptr; }

twTriMeshImpl* twSurfaceMgrImpl::MeshAt(int index) { return dynamic_cast<twTriMeshImpl*>(Find(index)); }

void twSurfaceMgrImpl::PostCreated(twBasicObject* object)
{
  const uint32_t typeCode = object->GetTypeCode();
  if (!IsAnnounced(typeCode))
    return;
  InvalidatePictures();
  PostCreatedObject(typeCode, object);
}

void twSurfaceMgrImpl::InvalidatePictures()
{
  twDataBaseMgr* database = Database();
  if (auto* images = database ? dynamic_cast<tw2DImageMgr*>(database->GetObjectMgr(kImages)) : nullptr)
    images->InvalidateMeshTextures(8);
}

void twSurfaceMgrImpl::PostDeleted(twBasicObject* object)
{
  const uint32_t typeCode = object->GetTypeCode();
  if (IsAnnounced(typeCode))
    PostLifeCycle(kObjectDeleted, typeCode, object->GetIndex());
}

std::unique_ptr<twTriMeshImpl> twSurfaceMgrImpl::NewMesh(twApp* app, int index, int kind)
{
  return std::make_unique<twTriMeshImpl>(app, index, kind);
}

std::unique_ptr<twTriMeshImpl> twSurfaceMgrImpl::MakeMesh(int index, int kind)
{
  std::unique_ptr<twTriMeshImpl> mesh = NewMesh(app_, index, kind);
  mesh->SetApp(app_);
  // By type code, as the database manager's typed getter finds it (and as
  // the mesh itself finds its point sets).
  twDataBaseMgr* database = Database();
  auto* points = database ? dynamic_cast<twPointMgr*>(database->GetObjectMgr(kPointSets)) : nullptr;
  if (points) {
    // The vertex set carries the mesh's kind, so the point-set manager
    // keeps it out of the host's sight and out of the point-cloud walks.
    const int vertexIndex = points->GetNewObjectIndex();
    if (points->CreatePointSet({vertexIndex, kind, nullptr, nullptr}))
      mesh->SetPointSetSlot(0, vertexIndex);
  }
  return mesh;
}

twTriMesh* twSurfaceMgrImpl::CreateMesh(int index, int kind, const wchar_t* name, const wchar_t* description)
{
  if (HasObject(index))
    return FindMesh(index);
  std::unique_ptr<twTriMeshImpl> mesh = MakeMesh(index, kind);
  if (name) {
    mesh->SetName(name);
  } else {
    wchar_t generated[128];
    std::swprintf(generated, 128, L"Mesh_%d", index);
    mesh->SetName(generated);
  }
  if (description)
    mesh->SetDescription(description);
  twTriMeshImpl* live = mesh.release();
  objects_[index] = live;
  PostCreated(live);
  return live;
}

twTriMesh* twSurfaceMgrImpl::FindMesh(int index) { return dynamic_cast<twTriMesh*>(Find(index)); }
twTriMesh* twSurfaceMgrImpl::GetMesh(int index) { return FindMesh(index); }

void twSurfaceMgrImpl::UnlinkAlignment(int index, twBasicObject* object)
{
  auto* field = dynamic_cast<twAlignmentField*>(object);
  if (!field)
    return;
  const std::set<int> ids = *field->GetIds();
  field->ClearIndices();
  for (int id : ids) {
    field->RemoveId(id);
    if (auto* other = dynamic_cast<twAlignmentField*>(GetMesh(id))) {
      other->ClearIndices();
      other->RemoveId(index);
    }
  }
}

bool twSurfaceMgrImpl::DeleteObject(int index, bool keepInTrash)
{
  RemoveFromSelectionLists(index);
  const auto it = objects_.find(index);
  if (it == objects_.end())
    return false;
  twBasicObject* object = it->second;
  if (object->GetTypeCode() == kMeshes)
    UnlinkAlignment(index, object);
  InvalidatePictures();
  PostDeleted(object);
  // Out of the table before it is destroyed: a destroyed mesh looks its
  // aligned partners up here and must not find itself.
  objects_.erase(it);
  ParkOrDestroy(index, object, keepInTrash);
  return true;
}

bool twSurfaceMgrImpl::RestoreDeletedObjects()
{
  std::map<int, twBasicObject*> parked;
  parked.swap(trash_);
  for (const auto& [index, object] : parked) {
    // A live mesh that took the index since keeps it: others may hold it by
    // index, while the parked one is referenced by nobody.  A parked object
    // of another kind is not restored either; both are destroyed rather
    // than lost.
    if (!IsAnnounced(object->GetTypeCode()) || objects_.count(index)) {
      delete object;
      continue;
    }
    objects_[index] = object;
    PostCreated(object);
  }
  return true;
}

bool twSurfaceMgrImpl::PurgeDeletedObjects()
{
  std::map<int, twBasicObject*> parked;
  parked.swap(trash_);
  // One mesh that fails to go must not keep the others alive.
  for (const auto& [index, object] : parked) {
    try {
      delete object;
    } catch (...) {
      std::printf("Delete none existing object!\n");
    }
  }
  return true;
}

void twSurfaceMgrImpl::Clear()
{
  links_.clear();
  std::map<int, twBasicObject*> parked;
  parked.swap(trash_);
  for (const auto& [index, object] : parked)
    delete object;
  while (!objects_.empty()) {
    const auto it = objects_.begin();
    twBasicObject* object = it->second;
    PostDeleted(object);
    objects_.erase(it);
    delete object;
  }
  ResetContainers();
}

// --- Queue, links ---------------------------------------------------------------------------------

void twSurfaceMgrImpl::PushMeshQueue(int index) { queue_.push_back(index); }

twTriMesh* twSurfaceMgrImpl::PopMeshQueue()
{
  if (queue_.empty())
    return nullptr;
  const int index = queue_.front();
  queue_.pop_front();
  return GetMesh(index);
}

void twSurfaceMgrImpl::SetMeshLink(int from, int to) { links_[from] = to; }

int twSurfaceMgrImpl::GetMeshLink(int from)
{
  const auto it = links_.find(from);
  return it == links_.end() ? from : it->second;
}

void twSurfaceMgrImpl::RemoveMeshLink(int from) { links_.erase(from); }

// --- Walks ----------------------------------------------------------------------------------------

enum class twSurfaceMgrImpl::Admit : uint8_t {
  None,
  All,
  Selected,
  NotSelected,
  HasSelectedFaces,
  HasSelectedHoles,
  HasSelectedVertices,
  HasSelectedEdges,
  AlignmentTag0,
  AlignmentTag1,
  Primary,
  Secondary,
  Visible,
  InCompositeSurface,
};

twSurfaceMgrImpl::Admit twSurfaceMgrImpl::RuleOf(Walk walk, int mode)
{
  using enum Admit;
  using Table = std::array<Admit, 39>;
  // Mode by mode, 0 to 38.
  static constexpr Table kMesh = {All, Selected, NotSelected, HasSelectedFaces, HasSelectedHoles, AlignmentTag0,
                                  AlignmentTag1, Primary, Secondary, Visible};
  static constexpr Table kPoint = {
      All, All, All, All, All, All, All, Primary, Secondary,                        // 0-8
      Selected, Selected, Selected, Selected, Selected, Selected, Selected,         // 9-15
      HasSelectedVertices, HasSelectedVertices, HasSelectedVertices, None,          // 16-19
      HasSelectedFaces, HasSelectedFaces, HasSelectedFaces, HasSelectedFaces,       // 20-23
      HasSelectedFaces, None, HasSelectedFaces, HasSelectedFaces, HasSelectedFaces, // 24-28
      None, None, Primary, Secondary};                                              // 29-32, 33-38 none
  static constexpr Table kFace = {
      All, All, All, All, None, All, InCompositeSurface, Primary, Secondary,        // 0-8
      Primary, Secondary, AlignmentTag0, AlignmentTag1, AlignmentTag0, AlignmentTag1, // 9-14
      Selected, Selected, Selected, Selected, Selected, Selected, Selected,         // 15-21
      NotSelected, NotSelected, NotSelected, NotSelected, NotSelected, NotSelected, NotSelected, // 22-28
      All, All, All, All, All, All, All, All, All, All};                           // 29-38
  static constexpr Table kEdge = {
      All, All, All, All, All, Selected, All, Selected, Selected, Selected,         // 0-9
      HasSelectedEdges, HasSelectedEdges, HasSelectedEdges, All, All, All, All,     // 10-16
      None, None, All, All, All, Selected, Selected, All, All};                     // 17-25, 26-38 none
  static constexpr Table kHole = {All, All, None, None, None, None, None, None, None, None, None, None, None,
                                  None, None, Selected, Selected, Selected, None, None, None, None, None, None,
                                  None, None, None, None, None, All, None, All, All};  // 33-38 none
  static_assert(Admit::None == Admit{}, "absent table entries admit nothing");
  if (mode < 0 || mode >= static_cast<int>(kMesh.size()))
    return None;
  switch (walk) {
    case Walk::Meshes: return kMesh[mode];
    case Walk::Points: return kPoint[mode];
    case Walk::Faces: return kFace[mode];
    case Walk::Edges: return kEdge[mode];
    case Walk::Holes: return kHole[mode];
  }
  return None;
}

bool twSurfaceMgrImpl::Admits(Admit rule, int index, twTriMeshImpl& mesh)
{
  switch (rule) {
    case Admit::None: return false;
    case Admit::All: return true;
    case Admit::Selected: return mesh.IsSelected();
    case Admit::NotSelected: return !mesh.IsSelected();
    case Admit::HasSelectedFaces: return mesh.GetTriSet() && mesh.GetTriSet()->GetNumSelectedElements() >= 1;
    case Admit::HasSelectedHoles: return mesh.GetTriSet() && mesh.GetTriSet()->GetNumSelectedHoles() != 0;
    case Admit::HasSelectedVertices: return mesh.VertexSet() && mesh.VertexSet()->GetNumSelectedElements() >= 1;
    case Admit::HasSelectedEdges: {
      std::set<twEdgeKey> edges;
      mesh.GetSelectedEdges(edges);
      return !edges.empty();
    }
    case Admit::AlignmentTag0: return mesh.GetTag() == 0;
    case Admit::AlignmentTag1: return mesh.GetTag() == 1;
    case Admit::Primary: return index == primary_;
    case Admit::Secondary: return index == secondary_;
    case Admit::Visible: return mesh.IsVisible();
    case Admit::InCompositeSurface: return InCompositeSurface(Database(), mesh);
  }
  return false;
}

twSurfaceMgrImpl::Collected twSurfaceMgrImpl::Collect(int typeCode, Walk walk, int mode)
{
  Collected meshes;
  const Admit rule = RuleOf(walk, mode);
  if (rule == Admit::None)
    return meshes;
  for (const auto& [index, object] : objects_) {
    if (!PassesTraversalFilter(object, typeCode))
      continue;
    auto* mesh = dynamic_cast<twTriMeshImpl*>(object);
    if (mesh && Admits(rule, index, *mesh))
      meshes.emplace_back(index, mesh);
  }
  return meshes;
}

bool twSurfaceMgrImpl::ApplyMeshFunc(twMeshFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes)
{
  if (mode == -1)
    return true;
  const Collected meshes = Collect(typeCode, Walk::Meshes, mode);
  if (meshes.empty() || !f)
    return false;
  f->app = app_;
  f->manager = this;

  ProgressSteps steps(*this, progress_on_ && passes > 0, meshes.size(), passes);
  if (steps.On())
    Report(steps.Here());
  for (int pass = 0; pass < passes && !twMeshTraversal::Aborted(abort); ++pass) {
    for (const auto& [index, collected] : meshes) {
      if (twMeshTraversal::Aborted(abort))
        break;
      // A functor may have deleted a mesh collected for a later call.
      twTriMeshImpl* mesh = MeshAt(index);
      if (!mesh)
        continue;
      f->mesh = mesh;
      f->vertexSet = mesh->VertexSet();
      f->faceSet = mesh->GetTriSet();
      f->Apply(index);
      steps.Advance();
    }
  }
  steps.Finish();
  return true;
}

// Each mesh's share is (to - from) / meshes: the mesh walk splits that share
// among its own passes, so dividing it by the passes here as well would
// leave the progress short of `to` whenever more than one pass is asked.
template <class Func, class Visit>
bool twSurfaceMgrImpl::WalkElements(Walk walk, int mode, int typeCode, Func* f, const twAbortFlag* abort, Visit visit)
{
  if (mode == -1)
    return true;
  const Collected meshes = Collect(typeCode, walk, mode);
  if (meshes.empty() || !f)
    return false;
  f->app = app_;
  f->manager = this;
  ProgressSteps steps(*this, progress_on_, meshes.size(), 1);
  for (const auto& [index, collected] : meshes) {
    if (twMeshTraversal::Aborted(abort))
      break;
    twTriMeshImpl* mesh = MeshAt(index);
    if (!mesh)
      continue;
    if (steps.On()) {
      Report(steps.Here());
      mesh->SetTraversalProgress(true, steps.Here(), steps.Next());
    } else {
      mesh->SetTraversalProgress(false, 0, 0);
    }
    visit(*mesh);
    if (steps.On()) {
      mesh->SetTraversalProgress(false, 0, 0);
      steps.Advance();
    }
  }
  return true;
}

bool twSurfaceMgrImpl::ApplyPointFunc(twPointFunc* f, int mode, int pointSet, int typeCode, const twAbortFlag* abort,
                                      int passes)
{
  return WalkElements(Walk::Points, mode, typeCode, f, abort, [&](twTriMeshImpl& mesh) {
    mesh.ForEachPoint(f, mode, static_cast<unsigned>(pointSet), typeCode, abort, passes);
  });
}

bool twSurfaceMgrImpl::ApplyFaceFunc(twFaceFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort,
                                     int passes)
{
  return WalkElements(Walk::Faces, mode, typeCode, f, abort, [&](twTriMeshImpl& mesh) {
    mesh.ForEachFace(f, mode, static_cast<unsigned>(arg), typeCode, abort, passes);
  });
}

bool twSurfaceMgrImpl::ApplyEdgeFunc(twEdgeFunc* f, int mode, int arg, int typeCode, const twAbortFlag* abort,
                                     int passes)
{
  return WalkElements(Walk::Edges, mode, typeCode, f, abort, [&](twTriMeshImpl& mesh) {
    mesh.ForEachEdge(f, mode, static_cast<unsigned>(arg), typeCode, abort, passes);
  });
}

bool twSurfaceMgrImpl::ApplyHoleFunc(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes)
{
  return WalkElements(Walk::Holes, mode, typeCode, f, abort,
                      [&](twTriMeshImpl& mesh) { mesh.ForEachHole(f, mode, typeCode, abort, passes); });
}

int twSurfaceMgrImpl::CountSelectedFaces()
{
  SetTraversalFilter(true, false, false);
  CountFaceSelectionFunc count;
  ApplyMeshFunc(&count, 0, kTypeCode, nullptr, 1);
  return count.total;
}

int twSurfaceMgrImpl::CountSelectedHoles()
{
  SetTraversalFilter(true, false, false);
  CountHoleSelectionFunc count;
  ApplyMeshFunc(&count, 0, kTypeCode, nullptr, 1);
  return count.total;
}

void twSurfaceMgrImpl::Update()
{
  UpdateConstrainedMeshFunc constrained;
  ApplyMeshFunc(&constrained, 0, kConstrainedTypeCode, nullptr, 1);
  UpdateConstrainedMeshFunc composite;
  ApplyMeshFunc(&composite, 0, static_cast<int>(kCompositeKind), nullptr, 1);
}

void twSurfaceMgrImpl::DetachConstrainedMeshes(int constrainingMeshIndex)
{
  SetTraversalFilter(true, false, false);
  std::map<int, int> detached;
  DetachConstrainedMeshFunc detach(constrainingMeshIndex, detached);
  ApplyMeshFunc(&detach, 0, kConstrainedTypeCode, nullptr, 1);
  for (const auto& [index, constraining] : detached) {
    twBasicObject* mesh = Find(index);
    if (!mesh)
      continue;
    PostLifeCycle(kObjectDeleted, kConstrained, index);
    mesh->SetKind(kMeshes);
    PostLifeCycle(kObjectCreated, kMeshes, index);
  }
}

void twSurfaceMgrImpl::NumberAllFaces()
{
  for (const auto& [index, object] : objects_) {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(object);
    twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
    if (!faces)
      continue;
    faces->CreateAttribute(kFaceNumbers);
    if (faces->GetNumLiveElements() == 0)
      continue;
    uint32_t number = 0;
    const int count = faces->GetNumElements();
    int i = 0;
    for (faces->GetFirstElement(i); i < count; faces->GetNextElement(i))
      faces->SetAttr12Value(i, number++);
  }
}

void twSurfaceMgrImpl::ClearFaceNumbers()
{
  for (const auto& [index, object] : objects_)
    if (auto* mesh = dynamic_cast<twTriMeshImpl*>(object))
      if (twTriSet* faces = mesh->GetTriSet())
        faces->DeleteAttribute(kFaceNumbers);
}

// --- Boxes ----------------------------------------------------------------------------------------

twBox3f twSurfaceMgrImpl::GetBoundingBox(int mode, int boxKind)
{
  stored_box_ = twBox3f();
  twBox3f total;
  auto counts = [](twBasicObject* object) {
    return object && object->IsVisible() && IsAnnounced(object->GetTypeCode());
  };
  auto add = [&](twBasicObject* object) {
    if (!counts(object))
      return;
    if (auto* complex = dynamic_cast<twComplexObject*>(object))
      AddTransformedBox(total, *complex, boxKind);
  };
  if (mode == 0) {
    for (const auto& [index, object] : objects_)
      add(object);
  } else if (mode == 1) {
    for (int index : selection_)
      add(Find(index));
  } else if (mode == 4) {
    const int32_t bit = app_ ? app_->GetLongFlag(kLayerBitFlag) : 0;
    if (bit < 0 || bit > 63)
      return total;
    for (const auto& [index, object] : objects_) {
      auto* mesh = dynamic_cast<twTriMeshImpl*>(object);
      if (!mesh || !counts(object) || object->GetTypeCode() != kMeshes)
        continue;
      twTriSet* faces = mesh->GetTriSet();
      twPointSet* vertices = mesh->VertexSet();
      const int64_t* masks = faces ? faces->GetAttributeArrayInt64(kLayerMasks) : nullptr;
      if (!masks || !vertices)
        continue;
      const int vertexCount = vertices->GetNumElements();
      std::vector<uint8_t> taken(static_cast<size_t>(vertexCount), 0);
      const int count = faces->GetNumElements();
      int f = 0;
      for (faces->GetFirstElement(f); f < count; faces->GetNextElement(f)) {
        if (!((static_cast<uint64_t>(masks[f]) >> bit) & 1u))
          continue;
        const int* corners = faces->GetFaceVertices(f);
        for (int k = 0; corners && k < 3; ++k) {
          const int v = corners[k];
          if (v < 0 || v >= vertexCount || taken[v])
            continue;
          taken[v] = 1;
          if (const twVec3f* p = vertices->GetPoint(v))
            total.AddPoint(*p);
        }
      }
    }
  }
  return total;
}

// --- Pick channels --------------------------------------------------------------------------------

int twSurfaceMgrImpl::BuildPickIndex(int channel, int mode, int viewBit)
{
  if (channel < 0 || channel >= kPickChannels)
    return 0;
  twPickIndex& pick = picks_[channel];
  pick.Begin();
  const bool compositeMembersOnly = app_ && app_->GetBooleanFlag(kCompositePickFlag);
  uint32_t wanted = 0;
  switch (mode) {
    case 0: wanted = kMeshes; break;
    case 1: wanted = kConstrained; break;
    case 2: wanted = kCompositeKind; break;
    case 3: wanted = kCompositeKind2; break;
    default: break;
  }
  for (const auto& [index, object] : objects_) {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(object);
    if (!wanted || !mesh || !object->GetFlag0() || !object->IsVisible() || !object->IsSelectable() ||
        object->GetTypeCode() != wanted)
      continue;
    if (mode == 2 && compositeMembersOnly && !InCompositeSurface(Database(), *mesh))
      continue;
    pick.Add(index, mesh->GetTriSet() ? mesh->GetTriSet()->GetNumElements() : 0);
  }
  twDisplayMgr* display = app_ ? app_->GetDisplayMgr() : nullptr;
  return pick.Finish(display && display->GetNumVisibleViews() > 1, viewBit);
}

unsigned char* twSurfaceMgrImpl::GetPickBase(int channel, int index)
{
  return channel < 0 || channel >= kPickChannels ? nullptr : picks_[channel].Base(index);
}

int twSurfaceMgrImpl::GetPickLength(int channel, int index)
{
  return channel < 0 || channel >= kPickChannels ? 0 : picks_[channel].Length(index);
}

void twSurfaceMgrImpl::MarkVisibleIndices(int channel)
{
  if (channel < 0 || channel >= kPickChannels || !app_)
    return;
  twDisplayMgr* display = app_->GetDisplayMgr();
  twDataBaseMgr* database = Database();
  auto* images = database ? dynamic_cast<tw2DImageMgr*>(database->GetObjectMgr(kImages)) : nullptr;
  if (!display || !images)
    return;
  picks_[channel].MarkFromImage(images->GetMeshImage(-1, channel), display->GetActiveView());
}

// --- Model file -----------------------------------------------------------------------------------

bool twSurfaceMgrImpl::WriteRecord(twTriMeshImpl& mesh, twChunkWriter& out, int recordTagOrReducedType,
                                   const wchar_t* modelPath)
{
  if (recordTagOrReducedType == 6 || recordTagOrReducedType == 7)
    return mesh.WriteReducedRecord(out, recordTagOrReducedType, modelPath);
  return mesh.WriteMeshRecord(out, recordTagOrReducedType, modelPath);
}

bool twSurfaceMgrImpl::ReadRecord(twTriMeshImpl& mesh, twChunkReader& in, int a, int b, const wchar_t* modelPath)
{
  return mesh.ReadMeshRecord(in, a, b, modelPath);
}

void twSurfaceMgrImpl::DropDanglingCornerUVs(twTriMeshImpl& mesh)
{
  twTriSet* faces = mesh.GetTriSet();
  if (!faces || !faces->HasAttribute(twFaceAttr::kCornerUVs))
    return;
  twPointSet* uv = mesh.GetExtraPointSetA();
  if (!uv || !uv->HasAttribute(kSeamAttribute) || uv->GetNumLiveElements() == 0)
    faces->DeleteAttribute(twFaceAttr::kCornerUVs);
}

namespace {

// Operation 9 walks the one mesh at meshIndex.  A record of another class
// (a task module other than the kernel's under id 12) cannot say which mesh
// to tag, so the run is refused.
bool FillTagEditorRecord(twTaskData& record, int selector, int meshIndex, int attribute)
{
  auto* tags = dynamic_cast<twTaskDataTagEditor*>(&record);
  if (!tags)
    return false;
  tags->opCode = 9;
  tags->tagKind = selector;
  tags->meshIndex = meshIndex;
  tags->parameter = attribute;
  return true;
}

}  // namespace

// Seam tags of a loaded mesh are made anew from its seam layer: first every
// face's seam tag cleared (selector 19), then the faces along the seams
// tagged (selector 18).  Without the tag editor the tags stay as read.
void twSurfaceMgrImpl::RetagSeams(int index)
{
  twTaskMgr* tasks = app_ ? app_->GetTaskMgr() : nullptr;
  const twHeldTaskData held(tasks, kTagEditorTask);
  twTaskData* record = held.get();
  if (!record)
    return;
  try {
    for (int selector : {19, 18})
      if (!FillTagEditorRecord(*record, selector, index, kSeamAttribute) ||
          !tasks->RunTaskDirect(kTagEditorTask, record))
        break;
  } catch (...) {
    // The mesh is read; stale seam tags do not make it unreadable.
  }
}

bool twSurfaceMgrImpl::Load(const wchar_t* modelPath, twChunkReader* in, int fileType, int*, uint32_t headerVersion,
                            bool headerMagicOk, int fileUnit, int)
{
  ProgressEnd progressEnd(app_);
  if (!in)
    return false;
  const bool opens = fileType >= 1 && fileType <= 5;
  const bool merges = fileType == 25;
  const bool reduced = fileType == 6 || fileType == 7;
  if (!opens && !merges && !reduced)
    return true;

  const uint64_t start = in->Position();
  twChunkHead head;
  switch (in->ReadHead(head)) {
    case twChunkReader::Head::End: return true;
    case twChunkReader::Head::Bad: return false;
    case twChunkReader::Head::Ok: break;
  }
  const bool plain = head.tag == kTagMesh;
  if ((!plain && head.tag != kTagConstrainedMesh) || (reduced && !plain)) {
    in->Seek(start);
    return true;
  }
  int32_t fileIndex = 0, vertexSetIndex = 0, faceSetIndex = 0;
  if (head.size < kHeadSize || !in->I32(fileIndex) || !in->I32(vertexSetIndex) || !in->I32(faceSetIndex) ||
      !in->Seek(head.End()))
    return false;
  const int a = static_cast<int>(headerVersion);
  const int b = headerMagicOk ? 1 : 0;

  if (reduced) {
    if (twTriMeshImpl* mesh = MeshAt(fileIndex)) {
      Report(50);
      return ReadRecord(*mesh, *in, a, b, modelPath);
    }
    // Nothing to update: the record is passed over, and the meshes after it
    // are still updated.
    return SkipRecordBody(*in);
  }

  const uint32_t typeCode = plain ? kMeshes : kConstrained;
  int index = fileIndex;
  if (fileIndex < 1 || fileIndex > kMaxIndex || HasObject(fileIndex))
    index = GetNewObjectIndex();
  const auto earlierLink = links_.find(fileIndex);
  const std::optional<int> earlier =
      earlierLink == links_.end() ? std::nullopt : std::optional<int>(earlierLink->second);
  SetMeshLink(fileIndex, index);
  auto* mesh = dynamic_cast<twTriMeshImpl*>(CreateMesh(index, static_cast<int>(typeCode), nullptr, nullptr));
  Report(50);
  // The user chunks belong to the mesh as it is now, under its new index
  // when its own was taken: under the file's id they would reach whichever
  // mesh holds that index in the scene.
  const int objectId = static_cast<int>(typeCode | static_cast<uint32_t>(index));
  if (!mesh || !ReadRecord(*mesh, *in, a, b, modelPath) || !ReadUserChunks(*in, objectId)) {
    DeleteObject(index, false);
    if (earlier)
      SetMeshLink(fileIndex, *earlier);
    else
      RemoveMeshLink(fileIndex);
    return false;
  }
  if (plain)
    DropDanglingCornerUVs(*mesh);
  if (opens) {
    if (plain) {
      twPointSet* vertices = mesh->VertexSet();
      if (vertices && vertices->HasAttribute(kSeamAttribute) && vertices->GetLayerValue(kSeamAttribute) == 1)
        RetagSeams(index);
      Report(90);
    } else {
      // The base announces renames of plain meshes only.
      PostName(kConstrained, mesh);
      Report(70);
    }
  } else {
    Report(70);
    const int32_t sceneUnit = app_ ? app_->GetLongFlag(kSceneUnitFlag) : 0;
    if (plain && fileUnit != -1 && sceneUnit != 0 && sceneUnit != fileUnit)
      mesh->ScaleVertices(twGetUnitScale(static_cast<uint32_t>(fileUnit)) /
                              twGetUnitScale(static_cast<uint32_t>(sceneUnit)),
                          twVec3f(0.0f, 0.0f, 0.0f));
  }
  mesh->UpdateNormals(true, true, true);
  mesh->ResetBoundingBox();
  mesh->ResetTransforms();
  mesh->ResetMatrices();
  mesh->ResetVectors();
  mesh->SetFlag0(true, true);
  Report(100);
  return true;
}

bool twSurfaceMgrImpl::Save(const wchar_t* modelPath, twChunkWriter* out, int kind, int fileType, int*, int*, int*, int, int,
                            bool selectedOnly)
{
  if (!out)
    return false;
  const auto typeCode = static_cast<uint32_t>(kind);
  if (!IsAnnounced(typeCode))
    return true;
  for (const auto& [index, object] : objects_) {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(object);
    if (!mesh || object->GetTypeCode() != typeCode || (selectedOnly && !object->IsSelected()))
      continue;
    // A mesh without live faces is no model: it is never written.
    twTriSet* faces = mesh->GetTriSet();
    if (!faces || faces->GetNumLiveElements() <= 0)
      continue;
    bool written = false;
    if (typeCode == kMeshes && (fileType == 6 || fileType == 7))
      written = WriteRecord(*mesh, *out, fileType, modelPath);
    else
      written = WriteRecord(*mesh, *out, static_cast<int>(typeCode == kMeshes ? kTagMesh : kTagConstrainedMesh),
                            modelPath) &&
                WriteUserChunks(*out, static_cast<int>(typeCode | static_cast<uint32_t>(index)));
    if (!written)
      return false;
  }
  return out->Ok();
}
