/*
 * Implements one triangle mesh that owns its face sets and its helper objects, while the vertices
 * sit in a separate point set reached through VertexSet(). Most calls are forwarded to a helper
 * inside a scope object; scopes nest through depth_, and the one that brings the depth back to 0
 * runs a pending rebuild and compaction. Transforms, tolerance and kind exist both here and in the
 * vertex set, so the setters write both copies. Compact closes the gaps left by deleted elements
 * and must carry each stored vertex or face index through the renumbering. The memory state
 * records whether the arrays are resident (4) or released to the paging file (0).
 */
#include "twTriMeshImpl.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFileUtil.h"
#include "twMeshCut.h"
#include "twMeshHoleEdits.h"
#include "twMeshEdgeEdits.h"
#include "twMeshVertexOps.h"
#include "twMeshSurfacePoints.h"
#include "twMeshConstraint.h"
#include "twMeshMeasures.h"
#include "twMeshNeighbourhood.h"
#include "twMeshNormals.h"
#include "twMeshRecords.h"
#include "twMeshRangeGrid.h"
#include "twMeshTexCoords.h"
#include "twMeshTopology.h"
#include "twMeshTraversal.h"
#include "twObjectMgr.h"
#include "twPointSet.h"
#include "twTriSetImpl.h"

#include <atomic>
#include <cstdio>
#include <cstring>

// The helpers are handed *this while the mesh is still being built. Their constructors may keep
// the reference, but must not count on members set further down, such as faceSets_[0] or records_.
// The initialisers run in the order in which the class declares the members, whatever order is
// written here.
twTriMeshImpl::twTriMeshImpl(twApp* app, int index, int kind)
    : twPolySurfaceAdaptor(app, kMeshes, static_cast<uint32_t>(kind)),
      topology_(std::make_unique<twMeshTopology>(*this)),
      normals_(std::make_unique<twMeshNormals>(*this)),
      neighbourhood_(std::make_unique<twMeshNeighbourhood>(*this)),
      measures_(std::make_unique<twMeshMeasures>(*this)),
      texCoords_(std::make_unique<twMeshTexCoords>(*this)),
      traversal_(std::make_unique<twMeshTraversal>(*this))
{
  SetIndex(index);
  rangeGrid_ = std::make_unique<twMeshRangeGrid>(*this);
  cut_ = std::make_unique<twMeshCut>(*this);
  holeEdits_ = std::make_unique<twMeshHoleEdits>(*this);
  edgeEdits_ = std::make_unique<twMeshEdgeEdits>(*this);
  vertexOps_ = std::make_unique<twMeshVertexOps>(*this);
  surfacePoints_ = std::make_unique<twMeshSurfacePoints>(*this);
  constraint_ = std::make_unique<twMeshConstraint>(*this);
  // Slot 0 is a raw pointer owned by the mesh; the destructor deletes whatever the slots hold. The
  // set is created with the kind of the mesh, and SetKind keeps the two in step afterwards.
  faceSets_[0] = new twTriSetImpl(app, kMeshes, static_cast<uint32_t>(kind));
  faceSets_[0]->SetApp(app);
  if (static_cast<uint32_t>(kind) == kConstrainedMeshes)
    SetOwnerTypeCode(kConstrainedMeshes);
  // Only the name: a file of that name that this mesh did not write is not
  // the mesh's to delete.
  wchar_t name[1024] = {};
  // The buffer starts zeroed, so it is a terminated string even before the call writes to it. The
  // name follows from the index given at construction.
  twMakeTempFileName(name, 1024, index);
  tempFile_ = name;
  records_ = std::make_unique<twMeshRecords>(*this);
}

namespace {
// One observer for the whole process, null while nobody listens. It is atomic because a mesh may
// be destroyed on one thread while another sets the observer.
std::atomic<void (*)(const void*)> destroyObserver{nullptr};
}

// Replaces the observer set before; null switches the notice off.
void twTriMeshImpl::SetDestroyObserver(void (*observer)(const void* mesh)) { destroyObserver = observer; }

twTriMeshImpl::~twTriMeshImpl()
{
  // Told first, while the mesh is still whole. The address is that of the twTriMesh base, which
  // can differ from the address of the twTriMeshImpl, so an observer should compare it with
  // twTriMesh pointers. One load serves both the test and the call, so the pointer cannot turn
  // null in between.
  if (auto observer = destroyObserver.load())
    observer(static_cast<const twTriMesh*>(this));
  DeleteTempFile();
  // Has to run before the face sets are deleted, because it empties them and uses records_.
  // Virtual calls made from a destructor stop at this class, so an override further down is not
  // reached.
  Clear();
  // The loop variable is a reference to the slot, so that the slot itself becomes null. The helper
  // members are destroyed after this body and could otherwise find a dangling pointer.
  for (twTriSetImpl*& faces : faceSets_) {
    delete faces;
    faces = nullptr;
  }
}

twTriMeshImpl::OperationScope::~OperationScope()
{
  // The decrement stands left of the || so that it happens at each exit, pending repair or not.
  // With two nested scopes the inner one takes the depth from 2 to 1 and returns; the outer one
  // takes it from 1 to 0 and goes on to the repair.
  if (--mesh_.depth_ != 0 || !mesh_.repairPending_)
    return;
  // Lowered before the repair starts: an operation scope opened by the repair ends here at depth 0
  // as well, and a flag still raised would start the repair again from inside itself. The counter
  // below counts repairs started, not repairs that succeeded.
  mesh_.repairPending_ = false;
  ++mesh_.repairsRun_;
  // The repair runs as an operation of its own: a broken fan it meets is
  // repaired by the rebuild itself.
  try {
    // Destructors are noexcept by default, so an exception that left this one would end the
    // program; the empty handler stops it. When the rebuild throws, the compaction is skipped with
    // it.
    mesh_.BuildTopology(-1, 0, 100);
    mesh_.Compact(true);
  } catch (...) {
  }
}

// --- Lifecycle ------------------------------------------------------------------------------------

void twTriMeshImpl::DeleteTempFile()
{
  // Only a file the mesh created goes, and not while it holds the only
  // copy of released arrays.
  if (records_)
    records_->DeletePagingFile();
}

// Runs wherever the element numbers go stale: in Clear, and in Compact both before and after the
// renumbering.
void twTriMeshImpl::EmptyCaches()
{
  neighbourBuffer_.clear();
  faceBuffer_.clear();
  vertexResults_.clear();
  faceResults_.clear();
}

// The argument is a bit mask, so one call can mark the vertices, the faces or both; a set that is
// not there is skipped. Code that writes into the arrays directly, past the setters of the sets,
// has to report the change itself, as Compact does at its end.
void twTriMeshImpl::MarkSetsChanged(unsigned which)
{
  if (which & kVertexContent)
    if (twPointSet* vertices = VertexSet())
      vertices->MarkChanged();
  if (which & kFaceContent)
    if (twTriSetImpl* faces = FaceSet())
      faces->MarkChanged();
}

// Empties the face sets, the caches and the alignment data, and removes the paging file. The
// vertex set is not emptied by this body; only the cached way to it is dropped. The links in other
// meshes are undone before this mesh's own alignment data is reset, because that data says which
// meshes to visit.
void twTriMeshImpl::Clear()
{
  // Looked up afresh: a scene being cleared may have let the vertex set go.
  vertexSetCached_ = false;
  EmptyCaches();
  for (twTriSetImpl* faces : faceSets_)
    if (faces)
      faces->Clear();
  // Meshes aligned to this one forget it.
  twApp* app = GetApp();
  // Each step may come back null, for a mesh without an application or a database without a mesh
  // manager; the unlinking is then skipped and the rest of the clearing still runs.
  twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
  twObjectMgr* meshes = database ? database->GetObjectMgr(static_cast<int>(kMeshes)) : nullptr;
  // Walks a copy of the id set, so the loop stays valid even if a RemoveId call leads back to this
  // mesh's own ids. The dynamic_cast yields null for an id whose object is gone or has no
  // alignment field, and such ids are passed over.
  if (meshes)
    for (int id : std::set<int>(*GetIds()))
      if (auto* other = dynamic_cast<twAlignmentField*>(meshes->GetObject(id)))
        other->RemoveId(GetIndex());
  twComplexObjectAdaptor::Clear();
  twAlignmentFieldAdaptor::Reset();
  DeleteTempFile();
}

void twTriMeshImpl::Reset() { Clear(); }

void twTriMeshImpl::SetKind(uint32_t kind)
{
  twPolySurfaceAdaptor::SetKind(kind);
  for (twTriSetImpl* faces : faceSets_)
    if (faces)
      faces->SetKind(kind);
  // The vertex set carries its mesh's kind (a detached constrained mesh's
  // vertices become those of a plain mesh).
  if (twPointSet* vertices = VertexSet())
    vertices->SetKind(kind);
}

// Slot 0 names the vertex set, whose pointer is cached here; the cache must go with the old index
// or the mesh would keep working on the former set. The other slots have no cache.
void twTriMeshImpl::SetPointSetSlot(int slot, int index)
{
  twPolySurfaceAdaptor::SetPointSetSlot(slot, index);
  if (slot == 0) {
    vertexSet_ = nullptr;
    vertexSetCached_ = false;
  }
}

// --- Boxes and transforms -------------------------------------------------------------------------

void twTriMeshImpl::ResetBoundingBox()
{
  twPointSet* vertices = VertexSet();
  if (!vertices)
    return;
  // The vertex set recomputes first, and the mesh then copies the result; in the other order it
  // would store the old box.
  vertices->ResetBoundingBox();
  twBox3f box;
  vertices->GetBoundingBox(box, 0);
  SetBoundingBox(box);
  // Vector 0 is the centre of the box: corners (0, 0, 0) and (2, 4, 6) give (1, 2, 3).
  SetVector(0, (box.min + box.max) * 0.5f);
}

// Box of the first or second set of corner texture coordinates, laid in the plane z = 0. The set
// arrives through three pointers preset to null; if one of them stays null, the default box is the
// answer. Unused slots are skipped so that deleted coordinates cannot stretch the box.
twBox3f twTriMeshImpl::UVBox(bool second)
{
  twPointSet* set = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  twBox3f box;
  const int image = second ? GetCornerUVSet2(&set, &uv, &corners) : GetCornerUVSet(&set, &uv, &corners);
  (void)image;
  if (!set || !uv || !corners)
    return box;
  const int count = set->GetNumElements();
  for (int i = 0; i < count; ++i)
    if (set->IsElementUsed(i))
      box.AddPoint(twVec3f(uv[i].x, uv[i].y, 0.0f));
  return box;
}

// Modes 0 and 1 are answered by the vertex set, mode 2 by a default box, and modes 5 and 6 by the
// texture coordinates. Another mode gives a default box too, but passes through the compare and
// store at the end.
void twTriMeshImpl::GetBoundingBox(twBox3f& out, int mode)
{
  if (mode == 0 || mode == 1) {
    twPointSet* vertices = VertexSet();
    out = twBox3f();
    if (vertices)
      vertices->GetBoundingBox(out, mode);
    return;
  }
  if (mode == 2) {
    out = twBox3f();
    return;
  }
  // Stored only when it differs: asking for a box (the selection box asks
  // every frame) must not move the change serial and void what the drawing
  // cache keeps of this mesh.
  twBox3f box;
  // The same numbers serve as transform keys in ApplyTransform: 5 for the first corner UV set, 6
  // for the second. The centre is kept as the vector of that number; coordinates filling 0 to 1
  // both ways give (0.5, 0.5, 0).
  if (mode == 5 || mode == 6) {
    box = UVBox(mode == 6);
    twVec3f centre;
    GetVector(centre, mode);
    if (!box.IsEmpty() && !(centre == (box.min + box.max) * 0.5f))
      SetVector(mode, (box.min + box.max) * 0.5f);
  }
  twBox3f stored;
  twComplexObjectAdaptor::GetBoundingBox(stored, mode);
  if (!(stored == box))
    SetBoundingBox(box);
  out = box;
}

// Both copies are reset, since readers differ: GetTransform with a key answers from the vertex
// set, whereas ApplyTransform reads the copy in the mesh.
void twTriMeshImpl::ResetTransforms()
{
  if (twPointSet* vertices = VertexSet())
    vertices->ResetTransforms();
  twComplexObjectAdaptor::ResetTransforms();
}

void twTriMeshImpl::SetTransform(int key, const float m[16])
{
  // The point set inherits a SetTransform from two bases, one for the keyed transforms and one for
  // the alignment placement. The cast names the keyed one, and the casts to twAlignmentField
  // elsewhere name the other.
  if (twPointSet* vertices = VertexSet())
    static_cast<twComplexObject*>(vertices)->SetTransform(key, m);
  twComplexObjectAdaptor::SetTransform(key, m);
}

// The vertex set's copy is the answer. Without a vertex set the result is the identity, even if
// the mesh holds a transform of its own under that key.
void twTriMeshImpl::GetTransform(float out[16], int key)
{
  if (twPointSet* vertices = VertexSet()) {
    static_cast<twComplexObject*>(vertices)->GetTransform(out, key);
    return;
  }
  twXformf identity;
  std::memcpy(out, identity.m, sizeof identity.m);
}

// Bakes a stored transform into the coordinates and then sets it back to the identity, so that a
// second call moves nothing. Key 0 moves the points, keys 5 and 6 the two corner UV sets; another
// key has no effect.
void twTriMeshImpl::ApplyTransform(int key, bool updateNormals)
{
  if (key == 0) {
    twXformf m;
    twComplexObjectAdaptor::GetTransform(m.m, 0);
    twPointSet* vertices = VertexSet();
    // An identity leaves early, without touching the points or the normals. The test reads the
    // mesh's copy, while the move below uses the one in the vertex set, which is why the two have
    // to agree.
    if (m.IsIdentity() || !vertices)
      return;
    vertices->ApplyTransform(0, updateNormals);
    float placement[16];
    // The placement is read back after the move, so the mesh's alignment copy follows whatever the
    // vertex set now holds.
    static_cast<twAlignmentField*>(vertices)->GetTransform(placement);
    twAlignmentFieldAdaptor::SetTransform(placement);
    const twXformf identity;
    // Goes through this class's SetTransform, which resets both copies. The local m still holds
    // the old transform, and the normals below need it.
    SetTransform(0, identity.m);
    if (!updateNormals)
      return;
    // Turning the stored normals is right only for a rigid motion. A scale or a shear, for example
    // a scale by 2 along one axis, changes the angles between faces, so beyond a deviation of
    // 0.0001 the normals are computed anew from the moved points.
    if (m.MaxDeviationFromRigid() >= 0.0001f) {
      UpdateNormals(true, true, true);
      return;
    }
    // The vertex normals turned with the points; stored face normals must
    // turn with them or shading and facing tests read the old attitude.
    twTriSetImpl* faces = FaceSet();
    twVec3f* faceNormals = faces ? faces->GetAttributeArrayVec3f(twTriSetImpl::kNormals) : nullptr;
    if (!faceNormals)
      return;
    const uint8_t* flags = faces->GetAttributeArrayUChar(0);
    const int count = faces->GetNumElements();
    // Only faces with flag bit 0x01 are turned; the others keep what they had. A normal is a
    // direction, so it is transformed as a vector and must not pick up the translation.
    for (int f = 0; f < count; ++f)
      if (flags[f] & 0x01)
        faceNormals[f] = m.TransformAffineVector(faceNormals[f]);
    return;
  }
  if (key != 5 && key != 6)
    return;
  twPointSet* set = nullptr;
  twVec2f* uv = nullptr;
  int* corners = nullptr;
  if (key == 5)
    GetCornerUVSet(&set, &uv, &corners);
  else
    GetCornerUVSet2(&set, &uv, &corners);
  // The corner indices are fetched but not needed: the coordinates move in place, and the indices
  // keep pointing at the same entries.
  if (!set || !uv)
    return;
  twXformf m;
  twComplexObjectAdaptor::GetTransform(m.m, key);
  const int count = set->GetNumElements();
  for (int i = 0; i < count; ++i) {
    if (!set->IsElementUsed(i))
      continue;
    // The coordinate is lifted into the plane z = 0, transformed as a point, and its z dropped
    // again. A shift by 0.25 along x takes (0.5, 0.5) to (0.75, 0.5).
    const twVec3f moved = m.TransformPoint(twVec3f(uv[i].x, uv[i].y, 0.0f));
    uv[i] = twVec2f(moved.x, moved.y);
  }
  // The coordinates belong to the UV point set and moved past its setters.
  set->MarkChanged();
  // Both copies of the transform: the drawing reads the vertex set's, and
  // a copy left there would show the coordinates moved twice.
  const twXformf identity;
  SetTransform(key, identity.m);
}

// The vertex set does the loading; the mesh then copies the keyed transform and the placement back
// from it. The copies are taken whatever the result was, so both objects agree after a load that
// found nothing too. The base setters are called because the vertex set already has the values.
// Without a vertex set the answer is 0.
int twTriMeshImpl::LoadTransformFile(int key, const wchar_t* basePath)
{
  twPointSet* vertices = VertexSet();
  if (!vertices)
    return 0;
  const int loaded = vertices->LoadTransformFile(key, basePath);
  float m[16];
  static_cast<twComplexObject*>(vertices)->GetTransform(m, key);
  twComplexObjectAdaptor::SetTransform(key, m);
  static_cast<twAlignmentField*>(vertices)->GetTransform(m);
  twAlignmentFieldAdaptor::SetTransform(m);
  return loaded;
}

// --- Alignment field ------------------------------------------------------------------------------

void twTriMeshImpl::SetTolerance(float tolerance)
{
  twAlignmentFieldAdaptor::SetTolerance(tolerance);
  if (twPointSet* vertices = VertexSet())
    vertices->SetTolerance(tolerance);
}

// A tolerance of zero or less counts as not set: the first read then measures the mean edge length
// and stores it in the mesh and the vertex set. Later reads return the stored value without
// measuring, until someone sets 0 again. If the mean itself is 0, the next read measures once
// more.
float twTriMeshImpl::GetTolerance()
{
  const float stored = twAlignmentFieldAdaptor::GetTolerance();
  if (stored > 0.0f)
    return stored;
  OperationScope scope(*this);
  const auto mean = static_cast<float>(measures_->MeanEdgeLength());
  SetTolerance(mean);
  return mean;
}

void twTriMeshImpl::SetTransform(const float m[16])
{
  twPointSet* vertices = VertexSet();
  if (!vertices) {
    twAlignmentFieldAdaptor::SetTransform(m);
    return;
  }
  // The vertex set is written first and read back, so the mesh stores the placement as the set
  // holds it rather than as it was passed in.
  static_cast<twAlignmentField*>(vertices)->SetTransform(m);
  float stored[16];
  static_cast<twAlignmentField*>(vertices)->GetTransform(stored);
  twAlignmentFieldAdaptor::SetTransform(stored);
}

// Unlike the keyed GetTransform, which falls back to the identity, this one answers with the
// mesh's own copy when there is no vertex set.
float* twTriMeshImpl::GetTransform(float out[16])
{
  if (twPointSet* vertices = VertexSet())
    return static_cast<twAlignmentField*>(vertices)->GetTransform(out);
  return twAlignmentFieldAdaptor::GetTransform(out);
}

// Reads 16 raw floats, 64 bytes in the byte order of the machine. A short read leaves both
// placements as they were, although the file position may have moved.
void twTriMeshImpl::ReadAlignmentTransform(FILE* file)
{
  float m[16];
  if (!file || std::fread(m, sizeof(float), 16, file) != 16)
    return;
  twAlignmentFieldAdaptor::SetTransform(m);
  if (twPointSet* vertices = VertexSet())
    static_cast<twAlignmentField*>(vertices)->SetTransform(m);
}

// Stops at the first vertex that fails; an empty set gives true.
bool twTriMeshImpl::AreVerticesRingInterior(const std::set<int>& vertices)
{
  for (int v : vertices)
    if (!IsVertexRingInterior(v))
      return false;
  return true;
}

// --- Surface base ---------------------------------------------------------------------------------

void twTriMeshImpl::SetMemoryState(int state)
{
  // Only the moves between 4 and 0 shift data, and there SwapOut and SwapIn set memoryState_
  // themselves, depending on the outcome: asking for 0 while the state is 4 leaves it at 4 if the
  // write fails. Another pair of values is merely recorded.
  if (state == 0 && memoryState_ == 4)
    SwapOut(0, true);
  else if (state == 4 && memoryState_ == 0)
    SwapIn();
  else
    memoryState_ = state;
}

int twTriMeshImpl::GetMemoryState() { return memoryState_; }

// Removes the deleted slots and renumbers what names an element. The order is fixed: save and
// clear the selections, compact both sets, carry the stored indices through the two index maps,
// bring the selections back, and free the maps last.
void twTriMeshImpl::Compact(bool shrink)
{
  // Edge values, caches and the position hash go even when there turns out to be nothing to
  // compact.
  edgeValues_.clear();
  EmptyCaches();
  twPointSet* vertices = VertexSet();
  twTriSetImpl* faces = FaceSet();
  if (!vertices || !faces)
    return;
  vertices->ClearPositionHash();
  // Without deleted elements the numbering is already dense and the indices stay valid. The shrink
  // at the end is skipped as well, so calling with shrink set does not give memory back in this
  // case.
  if (!vertices->HasDeletedElements(0) && !faces->HasDeletedElements(0))
    return;

  // Real copies, not references, because the loop below empties the selections they come from.
  // They hold old numbers until they are mapped at the end.
  const twElementSet vertexSelection = *vertices->GetSelectedElements();
  const twElementSet faceSelection = *faces->GetSelectedElements();
  for (twIndexedSet* set : {static_cast<twIndexedSet*>(vertices), static_cast<twIndexedSet*>(faces)}) {
    set->ClearSelectionChanges();
    set->ClearElementSelection();
  }
  // The old counts bound the index maps, which are addressed by old index, so they have to be read
  // before the sets are compacted.
  const int oldVertexCount = vertices->GetNumElements();
  const int oldFaceCount = faces->GetNumElements();
  vertices->CompactElements();
  faces->CompactElements();
  const int* vertexMap = vertices->GetIndexMap();
  const int* faceMap = faces->GetIndexMap();
  // Turns an old index into the new one, or into -1 if the element is gone, the index lies outside
  // the old range, or there is no map. With a map of 0, -1, 1, 2 for four vertices, old vertex 3
  // becomes 2 and the removed vertex 1 becomes -1.
  auto mapVertex = [&](int v) { return v >= 0 && v < oldVertexCount && vertexMap ? vertexMap[v] : -1; };
  auto mapFace = [&](int f) { return f >= 0 && f < oldFaceCount && faceMap ? faceMap[f] : -1; };

  const int vertexCount = vertices->GetNumElements();
  // The vertices already stand at their new places, but the face index stored with each is still
  // an old one. The channel is unsigned, so -1 is kept as 0xFFFFFFFF; the cast brings it back to
  // -1, mapFace leaves it there, and it is stored as 0xFFFFFFFF again.
  if (vertices->HasAttribute(kFirstFaces))
    for (int v = 0; v < vertexCount; ++v)
      vertices->SetChannelValue(v, static_cast<uint32_t>(mapFace(static_cast<int>(vertices->GetChannelValue(v)))));

  const int faceCount = faces->GetNumElements();
  const bool neighbours = faces->HasAttribute(twTriSetImpl::kNeighbours);
  const bool quads = faces->HasAttribute(twTriSetImpl::kQuadLinks);
  for (int f = 0; f < faceCount; ++f) {
    if (faces->HasAttribute(twTriSetImpl::kVertices)) {
      const int* old = faces->GetFaceVertices(f);
      // The three corners are mapped into a local array before the write, since old may point into
      // the very storage that SetFaceVertices changes.
      const int mapped[3] = {mapVertex(old[0]), mapVertex(old[1]), mapVertex(old[2])};
      faces->SetFaceVertices(f, mapped);
    }
    if (neighbours) {
      int* n = faces->GetFaceNeighbours(f);
      // Negative entries are not face numbers and keep their value; sent through mapFace, they
      // would all become -1.
      for (int k = 0; k < 3; ++k)
        if (n[k] >= 0)
          n[k] = mapFace(n[k]);
    }
    if (quads) {
      const int link = faces->GetQuadLink(f);
      // A link holds the partner face in its low 31 bits and a flag in bit 31. The flag is taken
      // off for the mapping and put back after it: 0x80000007, with face 7 moving to 5, becomes
      // 0x80000005. The test for -1 must come first, because its bits would read as the flag plus
      // face 0x7FFFFFFF. A partner that is gone leaves -1, without the flag.
      if (link != -1) {
        const bool second = (static_cast<uint32_t>(link) & 0x80000000u) != 0;
        int partner = mapFace(static_cast<int>(static_cast<uint32_t>(link) & 0x7FFFFFFFu));
        if (partner < 0 || partner >= faceCount)
          partner = -1;
        else if (second)
          partner = static_cast<int>(static_cast<uint32_t>(partner) | 0x80000000u);
        faces->SetQuadLink(f, partner);
      }
    }
  }
  // The lists in a hole keep their length and order: an element that was removed leaves -1 at its
  // position instead of being taken out.
  for (auto& [id, hole] : faces->Holes()) {
    for (int& v : hole.vertices)
      v = mapVertex(v);
    for (int& f : hole.faces)
      f = mapFace(f);
  }
  // Seams, edge tags and the edge selection name vertices by index: they
  // follow the renumbering, and an edge that lost a vertex goes.
  std::map<int, int> seams;
  // Keys of a map or set cannot be changed in place, so a renumbered copy is built and swapped in.
  // The tags and the selected edges below are treated the same way.
  for (const auto& [a, b] : seams_)
    if (const int na = mapVertex(a), nb = mapVertex(b); na >= 0 && nb >= 0)
      seams.insert({na, nb});
  seams_.swap(seams);
  std::map<twEdgeKey, int> tags;
  for (const auto& [edge, value] : edgeTags_)
    if (const int na = mapVertex(edge.lo), nb = mapVertex(edge.hi); na >= 0 && nb >= 0)
      tags.insert({twEdgeKey::AsGiven(na, nb), value});
  edgeTags_.swap(tags);
  std::set<twEdgeKey> selected;
  for (const twEdgeKey& edge : selectedEdges_)
    if (const int na = mapVertex(edge.lo), nb = mapVertex(edge.hi); na >= 0 && nb >= 0)
      selected.insert(twEdgeKey::AsGiven(na, nb));
  selectedEdges_.swap(selected);
  // Selecting has to wait until here, when the slots have their final numbers. An old index that
  // maps to nothing, or to a slot not in use, drops out of the selection.
  std::vector<int> keptVertices;
  keptVertices.reserve(vertexSelection.size());
  for (int v : vertexSelection)
    if (const int mapped = mapVertex(v); mapped >= 0 && vertices->IsElementUsed(mapped))
      keptVertices.push_back(mapped);
  vertices->SelectElementList(keptVertices, true);
  std::vector<int> keptFaces;
  keptFaces.reserve(faceSelection.size());
  for (int f : faceSelection)
    if (const int mapped = mapFace(f); mapped >= 0 && faces->IsElementUsed(mapped))
      keptFaces.push_back(mapped);
  faces->SelectElementList(keptFaces, true);
  // Corners, neighbours, links and holes were renumbered in place.
  MarkSetsChanged(kVertexContent | kFaceContent);
  // mapVertex and mapFace hold raw pointers into these maps and must not be called from here on.
  vertices->FreeIndexMap();
  faces->FreeIndexMap();
  EmptyCaches();
  // A real renumbering also switches the edge values off, so a user of them has to call
  // EnableEdgeValues(0) again and refill them.
  edgeValuesEnabled_ = false;
  if (shrink) {
    vertices->ShrinkToFit();
    faces->ShrinkToFit();
  }
}

twTriSet* twTriMeshImpl::GetTriSet() { return FaceSet(); }
void twTriMeshImpl::SetIntA(int value) { intA_ = value; }
int twTriMeshImpl::GetIntA() { return intA_; }
void twTriMeshImpl::SetIntB(int value) { intB_ = value; }
int twTriMeshImpl::GetIntB() { return intB_; }

// Index 0 is the only list there is; another index is refused with false. Enabling starts with an
// empty list, even if it was enabled before. The flag is only a marker for whoever asks:
// SetEdgeValue stores its value without looking at it.
bool twTriMeshImpl::EnableEdgeValues(int index)
{
  if (index != 0)
    return false;
  edgeValuesEnabled_ = true;
  edgeValues_.clear();
  return true;
}

bool twTriMeshImpl::DisableEdgeValues(int index)
{
  if (index != 0)
    return false;
  edgeValuesEnabled_ = false;
  edgeValues_.clear();
  return true;
}

void twTriMeshImpl::ClearEdgeValues(int index)
{
  if (index == 0)
    edgeValues_.clear();
}

bool twTriMeshImpl::AreEdgeValuesEnabled(int index) { return index == 0 && edgeValuesEnabled_; }
void twTriMeshImpl::ReservedOpA(int) {}
void twTriMeshImpl::ReservedOpB() {}
bool twTriMeshImpl::ReservedOpC(int, int) { return true; }

// Equal values go after the existing ones: a multiset inserts at the upper
// bound of its equal range.
void twTriMeshImpl::SetEdgeValue(int va, int vb, float value) { edgeValues_.insert({value, va, vb}); }
void twTriMeshImpl::ResetEdgeValues() { edgeValues_.clear(); }

// Answers for the whole mesh from its first vertex in use, so it relies on the vertices all
// standing on the same mesh. The result is -1 if the attribute is absent, its data is null, or no
// vertex is in use.
int twTriMeshImpl::GetConstraintMeshId(int attribute)
{
  twPointSet* vertices = VertexSet();
  if (!vertices || !vertices->HasAttribute(attribute))
    return -1;
  const int count = vertices->GetNumElements();
  for (int v = 0; v < count; ++v)
    if (vertices->IsElementUsed(v)) {
      const auto* points = static_cast<const ConstrainedPoint*>(vertices->GetAttributeData(attribute));
      return points ? points[v].meshId : -1;
    }
  return -1;
}

// --- Seams and edge marks -------------------------------------------------------------------------

void twTriMeshImpl::SetTextureSeamEdges(const std::map<int, int>& seams)
{
  // Both ends of each seam get flag bit 6 in the vertex set. Bits are only set here, so to replace
  // one group of seams by another, call ClearTextureSeamEdges first, which takes bit 6 off all
  // vertices. The map is keyed by the first vertex, which therefore has one partner at most.
  seams_ = seams;
  twPointSet* vertices = VertexSet();
  if (!vertices)
    return;
  for (const auto& [a, b] : seams_) {
    vertices->SetElementFlagBit(a, 6);
    vertices->SetElementFlagBit(b, 6);
  }
}

void twTriMeshImpl::ClearTextureSeamEdges()
{
  if (twPointSet* vertices = VertexSet())
    vertices->SetElementFlagBitAll(6, false);
  seams_.clear();
}

const std::map<int, int>& twTriMeshImpl::GetTextureSeamEdges() { return seams_; }

void twTriMeshImpl::AddSelectedEdge(int a, int b) { selectedEdges_.insert(twEdgeKey::AsGiven(a, b)); }
void twTriMeshImpl::RemoveSelectedEdge(int a, int b) { selectedEdges_.erase(twEdgeKey::AsGiven(a, b)); }
void twTriMeshImpl::ClearSelectedEdges() { selectedEdges_.clear(); }
void twTriMeshImpl::GetSelectedEdges(std::set<twEdgeKey>& out) { out = selectedEdges_; }
void twTriMeshImpl::SetEdgeTag(int a, int b, int value) { edgeTags_[twEdgeKey::AsGiven(a, b)] = value; }
void twTriMeshImpl::RemoveEdgeTag(int a, int b) { edgeTags_.erase(twEdgeKey::AsGiven(a, b)); }
void twTriMeshImpl::ClearEdgeTags() { edgeTags_.clear(); }
void twTriMeshImpl::GetEdgeTags(std::map<twEdgeKey, int>& out) { out = edgeTags_; }

// --- User value and progress ----------------------------------------------------------------------

void twTriMeshImpl::SetUserValue(int value) { userValue_ = value; }
int twTriMeshImpl::GetUserValue() { return userValue_; }

// Only stores the range. A walk over several meshes can give each its share this way, for example
// 0 to 50 for the first of two and 50 to 100 for the second.
void twTriMeshImpl::SetTraversalProgress(bool report, int from, int to)
{
  progressReport_ = report;
  progressFrom_ = from;
  progressTo_ = to;
}

// --- Forwarded and not yet built ------------------------------------------------------------------
bool twTriMeshImpl::SwapOut(int level, bool release)
{
  // The state follows only a verified write: on failure the arrays are
  // still resident, and the state says so.
  const bool written = records_->SwapOut(level, release);
  // A write without release leaves a copy on disk and the arrays in memory, so the state does not
  // change.
  if (written && release)
    memoryState_ = 0;
  return written;
}

bool twTriMeshImpl::SwapIn()
{
  // Without released arrays the data is resident whether or not a file
  // could be read.
  const bool read = records_->SwapIn();
  // Only state 0 is lifted to 4; a different state set by a caller survives.
  if ((read || !records_->IsPagedOut()) && memoryState_ == 0)
    memoryState_ = 4;
  // False does not have to mean that the data is away: with no released arrays and no readable
  // file the state still becomes 4. Ask GetMemoryState to learn whether the mesh is resident.
  return read;
}

// The three record calls go straight to the helper and, unlike the forwards below, open no scope
// at this level.
bool twTriMeshImpl::WriteMeshRecord(twChunkWriter& out, int recordTag, const wchar_t* modelPath)
{
  return records_->WriteMeshRecord(out, static_cast<uint32_t>(recordTag), modelPath);
}

bool twTriMeshImpl::WriteReducedRecord(twChunkWriter& out, int which, const wchar_t* modelPath)
{
  return records_->WriteReducedRecord(out, which, modelPath);
}

bool twTriMeshImpl::ReadMeshRecord(twChunkReader& in, int a, int b, const wchar_t* modelPath)
{
  return records_->ReadMeshRecord(in, a, b, modelPath);
}

// The pattern for the forwards from here on: the scope is opened before the helper is called, so a
// repair asked for halfway waits until the outermost call is done and cannot renumber elements
// under a helper still at work. The return value is computed before the scope closes.
int twTriMeshImpl::GetVertexUVLayer(int layer, twVec2f** uv, void** aux)
{
  OperationScope scope(*this);
  return texCoords_->GetVertexUVLayer(layer, uv, aux);
}

int twTriMeshImpl::GetVertexUVLayer2(int layer, twVec2f** uv, void** aux)
{
  OperationScope scope(*this);
  return texCoords_->GetVertexUVLayer2(layer, uv, aux);
}

// Answers through the three pointers. The callers in this class preset them to null and decide by
// them, not by the return value, whether the set exists.
int twTriMeshImpl::GetCornerUVSet(twPointSet** set, twVec2f** uv, int** corners)
{
  OperationScope scope(*this);
  return texCoords_->GetCornerUVSet(set, uv, corners);
}

// The second corner UV set, on which key 6 of ApplyTransform and mode 6 of GetBoundingBox work.
int twTriMeshImpl::GetCornerUVSet2(twPointSet** set, twVec2f** uv, int** corners)
{
  OperationScope scope(*this);
  return texCoords_->GetCornerUVSet2(set, uv, corners);
}

twUVSet twTriMeshImpl::GetVertexCornerUVs(twUVSet& out, int vertex)
{
  OperationScope scope(*this);
  return texCoords_->GetVertexCornerUVs(out, vertex);
}

int twTriMeshImpl::GetCornerUV(int face, int vertex, twVec2f* out)
{
  OperationScope scope(*this);
  return texCoords_->GetCornerUV(face, vertex, out);
}

int twTriMeshImpl::FindVertexUVIndex(int vertex, int cornerVertex, twVec2f* out)
{
  OperationScope scope(*this);
  return texCoords_->FindVertexUVIndex(vertex, cornerVertex, out);
}

void twTriMeshImpl::SetCornerUV(int face, int vertex, const twVec2f* uv)
{
  OperationScope scope(*this);
  texCoords_->SetCornerUV(face, vertex, uv);
}

void twTriMeshImpl::SetVertexUV(int vertex, const twVec2f* uv)
{
  OperationScope scope(*this);
  texCoords_->SetVertexUV(vertex, uv);
}

twUVSet twTriMeshImpl::GetVertexCornerUVs2(twUVSet& out, int vertex)
{
  OperationScope scope(*this);
  return texCoords_->GetVertexCornerUVs2(out, vertex);
}

int twTriMeshImpl::GetCornerUV2(int face, int vertex, twVec2f* out)
{
  OperationScope scope(*this);
  return texCoords_->GetCornerUV2(face, vertex, out);
}

int twTriMeshImpl::FindVertexUVIndex2(int vertex, int cornerVertex, twVec2f* out)
{
  OperationScope scope(*this);
  return texCoords_->FindVertexUVIndex2(vertex, cornerVertex, out);
}

void twTriMeshImpl::SetCornerUV2(int face, int vertex, const twVec2f* uv)
{
  OperationScope scope(*this);
  texCoords_->SetCornerUV2(face, vertex, uv);
}

void twTriMeshImpl::SetVertexUV2(int vertex, const twVec2f* uv)
{
  OperationScope scope(*this);
  texCoords_->SetVertexUV2(vertex, uv);
}

bool twTriMeshImpl::ProjectVerticesToConstraint(const std::set<int>& vertices)
{
  OperationScope scope(*this);
  return constraint_->ProjectVerticesToConstraint(vertices);
}

bool twTriMeshImpl::GetSurfacePointRawNormal(const ConstrainedPoint& p, twVec3f& out)
{
  OperationScope scope(*this);
  return surfacePoints_->GetSurfacePointRawNormal(p, out);
}

bool twTriMeshImpl::UpdateConstrainedNormals()
{
  OperationScope scope(*this);
  return surfacePoints_->UpdateConstrainedNormals();
}

double twTriMeshImpl::GetVolume()
{
  OperationScope scope(*this);
  return measures_->GetVolume();
}

double twTriMeshImpl::GetSurfaceArea()
{
  OperationScope scope(*this);
  return measures_->GetSurfaceArea();
}

bool twTriMeshImpl::GetFaceTriangle(int face, twTriangle3f& out, int positionAttribute)
{
  OperationScope scope(*this);
  return measures_->GetFaceTriangle(face, out, positionAttribute);
}

bool twTriMeshImpl::IsPointInFace(int face, const twVec3f& p, int positionAttribute)
{
  OperationScope scope(*this);
  return measures_->IsPointInFace(face, p, positionAttribute);
}

// An EditScope also names the sets whose content the call changes, with the same bits that
// MarkSetsChanged takes. An operation that starts writing to another set must have its bits
// extended to match.
void twTriMeshImpl::UpdateNormals(bool deleteIsolated, bool repairFaces, bool repairVertices)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  normals_->UpdateNormals(deleteIsolated, repairFaces, repairVertices);
}

// Limited to the elements passed in. It opens a plain scope, so at this level no set is named as
// changed, unlike the full update above.
void twTriMeshImpl::UpdateNormalsAt(const std::vector<int>& elements)
{
  OperationScope scope(*this);
  normals_->UpdateNormalsAt(elements);
}

void twTriMeshImpl::UpdateNormalsAt(const std::set<int>& elements)
{
  OperationScope scope(*this);
  normals_->UpdateNormalsAt(elements);
}

void twTriMeshImpl::UpdateNormalsAtVertices(const std::vector<int>& vertices)
{
  OperationScope scope(*this);
  normals_->UpdateNormalsAtVertices(vertices);
}

void twTriMeshImpl::UpdateNormalsAtVertices(const std::set<int>& vertices)
{
  OperationScope scope(*this);
  normals_->UpdateNormalsAtVertices(vertices);
}

bool twTriMeshImpl::TransformNormals(const twXformf& m)
{
  OperationScope scope(*this);
  return normals_->TransformNormals(m);
}

twVec3f twTriMeshImpl::GetFaceNormal(int face)
{
  OperationScope scope(*this);
  return normals_->GetFaceNormal(face);
}

twVec3f twTriMeshImpl::GetFaceCrossProduct(int face)
{
  OperationScope scope(*this);
  return normals_->GetFaceCrossProduct(face);
}

void twTriMeshImpl::ApplyVertexOperation(int unusedAttribute, const std::set<int>& vertices, float weight, unsigned mode)
{
  OperationScope scope(*this);
  vertexOps_->ApplyVertexOperation(unusedAttribute, vertices, weight, mode);
}

void twTriMeshImpl::ApplyVertexOperationAt(int unusedAttribute, int vertex, float weight, unsigned mode, bool updateNormals)
{
  OperationScope scope(*this);
  vertexOps_->ApplyVertexOperationAt(unusedAttribute, vertex, weight, mode, updateNormals);
}

void twTriMeshImpl::ScaleVertices(double factor, const twVec3f& centre)
{
  OperationScope scope(*this);
  measures_->ScaleVertices(factor, centre);
}

bool twTriMeshImpl::FindEdgeFaces(int p, int q, int out[2])
{
  OperationScope scope(*this);
  return neighbourhood_->FindEdgeFaces(p, q, out);
}

int twTriMeshImpl::GetThirdVertex(int face, int a, int b)
{
  OperationScope scope(*this);
  return neighbourhood_->GetThirdVertex(face, a, b);
}

double twTriMeshImpl::GetDihedralAngle(int va, int vb)
{
  OperationScope scope(*this);
  return measures_->GetDihedralAngle(va, vb);
}

// The quad queries, from here to CollectQuadStrip and again in GetQuadEdges and GetVertexQuads,
// are answered by the normals helper, so that is the place to look for them.
bool twTriMeshImpl::IsQuadDiagonal(int va, int vb)
{
  OperationScope scope(*this);
  return normals_->IsQuadDiagonal(va, vb);
}

// Only face content is named: the pairing of two triangles is kept as quad links in the face set,
// the ones Compact renumbers, and no vertex takes part.
bool twTriMeshImpl::MakeQuad(int firstFace, int secondFace)
{
  EditScope scope(*this, kFaceContent);
  return normals_->MakeQuad(firstFace, secondFace);
}

bool twTriMeshImpl::FindQuadEdgeFaces(int va, int vb, int quads[2])
{
  OperationScope scope(*this);
  return normals_->FindQuadEdgeFaces(va, vb, quads);
}

int* twTriMeshImpl::GetOppositeQuadEdge(int out[2], int va, int vb, int face)
{
  OperationScope scope(*this);
  return normals_->GetOppositeQuadEdge(out, va, vb, face);
}

int twTriMeshImpl::GetQuadAcrossEdge(int va, int vb, int quad)
{
  OperationScope scope(*this);
  return normals_->GetQuadAcrossEdge(va, vb, quad);
}

void twTriMeshImpl::StepQuadGrid(int quad, int fromQuad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD)
{
  OperationScope scope(*this);
  normals_->StepQuadGrid(quad, fromQuad, direction, edgeA, edgeB, edgeC, edgeD, quadA, quadB, quadC, quadD);
}

int twTriMeshImpl::GetQuadNeighbours(int quad, unsigned direction, twEdgeKey& edgeA, twEdgeKey& edgeB, twEdgeKey& edgeC, twEdgeKey& edgeD, int& quadA, int& quadB, int& quadC, int& quadD)
{
  OperationScope scope(*this);
  return normals_->GetQuadNeighbours(quad, direction, edgeA, edgeB, edgeC, edgeD, quadA, quadB, quadC, quadD);
}

void twTriMeshImpl::CollectQuadStrip(twQuadStrip& strip)
{
  OperationScope scope(*this);
  normals_->CollectQuadStrip(strip);
}

bool twTriMeshImpl::AreSurfacePointsAdjacent(const ConstrainedPoint& a, const ConstrainedPoint& b)
{
  OperationScope scope(*this);
  return neighbourhood_->AreSurfacePointsAdjacent(a, b);
}

int twTriMeshImpl::GetCommonFace(const ConstrainedPoint& a, const ConstrainedPoint& b)
{
  OperationScope scope(*this);
  return neighbourhood_->GetCommonFace(a, b);
}

bool twTriMeshImpl::RemoveVertex(int vertex)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return holeEdits_->RemoveVertex(vertex);
}

// Swapping an edge moves no point, yet the vertex content is named too: the vertex set can carry a
// face index per vertex (kFirstFaces), which depends on the faces around it.
bool twTriMeshImpl::SwapEdge(const int edge[2])
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return edgeEdits_->SwapEdge(edge);
}

int twTriMeshImpl::BreakEdge(const int edge[2], float t)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return edgeEdits_->BreakEdge(edge, t);
}

int twTriMeshImpl::CollapseEdgeEx(int a, int b, const twVec3f& position, float minSpread, float minNormalDot)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return edgeEdits_->CollapseEdgeEx(a, b, position, minSpread, minNormalDot);
}

int twTriMeshImpl::CollapseEdge(int a, int b, const twVec3f& position)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return edgeEdits_->CollapseEdge(a, b, position);
}

std::vector<int> twTriMeshImpl::ChainEdges(const std::deque<std::pair<int, int>>& edges)
{
  OperationScope scope(*this);
  return neighbourhood_->ChainEdges(edges);
}

// Hands out a reference, not a copy. A caller that goes on to query or edit the mesh while using
// the result should copy it first; the same goes for the other queries that return a const
// reference.
const std::vector<int>& twTriMeshImpl::GetVertexNeighbours(int vertex)
{
  OperationScope scope(*this);
  return neighbourhood_->GetVertexNeighbours(vertex);
}

const std::set<int>& twTriMeshImpl::GetVertexNeighbours2(int vertex)
{
  OperationScope scope(*this);
  return neighbourhood_->GetVertexNeighbours2(vertex);
}

void twTriMeshImpl::CollectVertexNeighbours2(int vertex, std::vector<int>& out)
{
  OperationScope scope(*this);
  neighbourhood_->CollectVertexNeighbours2(vertex, out);
}

const std::set<int>& twTriMeshImpl::CollectFacesOfVertices(const std::set<int>& vertices)
{
  OperationScope scope(*this);
  return neighbourhood_->CollectFacesOfVertices(vertices);
}

const std::vector<int>& twTriMeshImpl::GetVertexFaces(int vertex)
{
  OperationScope scope(*this);
  return neighbourhood_->GetVertexFaces(vertex);
}

std::vector<std::pair<int, int>> twTriMeshImpl::GetVertexEdges(int vertex)
{
  OperationScope scope(*this);
  return neighbourhood_->GetVertexEdges(vertex);
}

std::vector<std::pair<int, int>>& twTriMeshImpl::GetQuadEdges(std::vector<std::pair<int, int>>& out, int vertex)
{
  OperationScope scope(*this);
  return normals_->GetQuadEdges(out, vertex);
}

const std::set<int>& twTriMeshImpl::CollectFaceVertices(const std::set<int>& faces)
{
  OperationScope scope(*this);
  return neighbourhood_->CollectFaceVertices(faces);
}

const std::set<int>& twTriMeshImpl::CollectInteriorVertices(const std::set<int>& faces)
{
  OperationScope scope(*this);
  return normals_->CollectInteriorVertices(faces);
}

// Returns its own vector by value, unlike CollectFaceVertices, so the result stays good through
// later queries and edits, although its indices are those from before a compaction.
std::vector<int> twTriMeshImpl::FaceVerticesOf(const twElementSet& faces)
{
  OperationScope scope(*this);
  return neighbourhood_->FaceVerticesOf(faces);
}

std::vector<int> twTriMeshImpl::InteriorVerticesOf(const twElementSet& faces)
{
  OperationScope scope(*this);
  return normals_->InteriorVerticesOf(faces);
}

const std::set<int>& twTriMeshImpl::CollectFacesWithinRings(int face, int rings)
{
  OperationScope scope(*this);
  return normals_->CollectFacesWithinRings(face, rings);
}

const std::set<int>& twTriMeshImpl::CollectSurfacePointFaces(const ConstrainedPoint& p)
{
  OperationScope scope(*this);
  return neighbourhood_->CollectSurfacePointFaces(p);
}

std::vector<int>& twTriMeshImpl::GetVertexQuads(std::vector<int>& out, int vertex)
{
  OperationScope scope(*this);
  return normals_->GetVertexQuads(out, vertex);
}

std::vector<int> twTriMeshImpl::GrowVertexRegion(const std::set<int>& seeds)
{
  OperationScope scope(*this);
  return neighbourhood_->GrowVertexRegion(seeds);
}

void twTriMeshImpl::GrowVertexSetExcluding(const std::set<int>& excluded, std::set<int>& vertices, int rings)
{
  OperationScope scope(*this);
  neighbourhood_->GrowVertexSetExcluding(excluded, vertices, rings);
}

void twTriMeshImpl::GrowVertexSet(std::set<int>& vertices, int rings)
{
  OperationScope scope(*this);
  neighbourhood_->GrowVertexSet(vertices, rings);
}

void twTriMeshImpl::GrowVertexSetSelectingFaces(std::set<int>& vertices, int rings)
{
  OperationScope scope(*this);
  normals_->GrowVertexSetSelectingFaces(vertices, rings);
}

void twTriMeshImpl::CollectFaceHoles(const std::set<int>& faces, std::set<int>& out)
{
  OperationScope scope(*this);
  topology_->CollectFaceHoles(faces, out);
}

void twTriMeshImpl::CollectFacesTouching(const std::set<int>& faces, const std::set<int>& holes, std::set<int>& out)
{
  OperationScope scope(*this);
  cut_->CollectFacesTouching(faces, holes, out);
}

void twTriMeshImpl::ClassifyVerticesByFaces(const std::set<int>& vertices, const std::set<int>& faces, const std::set<int>& holes, std::vector<int>& inner, std::vector<int>& border)
{
  OperationScope scope(*this);
  cut_->ClassifyVerticesByFaces(vertices, faces, holes, inner, border);
}

int twTriMeshImpl::GetVertexFanState(int vertex)
{
  OperationScope scope(*this);
  return topology_->GetVertexFanState(vertex);
}

double twTriMeshImpl::GetHolePerimeter(int hole)
{
  OperationScope scope(*this);
  return topology_->GetHolePerimeter(hole);
}

double twTriMeshImpl::GetHoleCornerAngle(int hole, int index, bool useVertexNormal)
{
  OperationScope scope(*this);
  return topology_->GetHoleCornerAngle(hole, index, useVertexNormal);
}

bool twTriMeshImpl::IsVertexRingInterior(int vertex)
{
  OperationScope scope(*this);
  return normals_->IsVertexRingInterior(vertex);
}

int twTriMeshImpl::CutVertexToHole(int vertex)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return holeEdits_->CutVertexToHole(vertex);
}

// The set is returned by value and belongs to the caller.
std::set<int> twTriMeshImpl::AddHoleEar(int hole, int index, bool updateNormals)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return holeEdits_->AddHoleEar(hole, index, updateNormals);
}

void twTriMeshImpl::ZipHoleCorner(int hole, int index, int unused, bool updateNormals)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  holeEdits_->ZipHoleCorner(hole, index, unused, updateNormals);
}

void twTriMeshImpl::FillHoleWithCentreVertex(int hole)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  holeEdits_->FillHoleWithCentreVertex(hole);
}

void twTriMeshImpl::FillHole(int hole, bool keepOrphanVertices)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  holeEdits_->FillHole(hole, keepOrphanVertices);
}

int twTriMeshImpl::DeleteFaces(const std::set<int>& faces, std::vector<twVec3f>* points, twTriangleList* triangles, bool keepOrphanVertices)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return cut_->DeleteFaces(faces, points, triangles, keepOrphanVertices);
}

void twTriMeshImpl::ReplaceHoleWithPatch(int hole, const std::vector<twVec3f>& points, const twTriangleList& triangles)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  cut_->ReplaceHoleWithPatch(hole, points, triangles);
}

void twTriMeshImpl::CreateHoleCurve(int hole)
{
  OperationScope scope(*this);
  constraint_->CreateHoleCurve(hole);
}

void twTriMeshImpl::SmoothHoleBoundary(int hole)
{
  OperationScope scope(*this);
  constraint_->SmoothHoleBoundary(hole);
}

// Holes are records of the face set, as the loop over Holes() in Compact shows, so deleting one or
// all of them names face content only.
void twTriMeshImpl::DeleteHole(int hole)
{
  EditScope scope(*this, kFaceContent);
  topology_->DeleteHole(hole);
}

void twTriMeshImpl::ClearHoles()
{
  EditScope scope(*this, kFaceContent);
  topology_->ClearHoles();
}

bool twTriMeshImpl::MoveSurfacePoint(ConstrainedPoint* p, const twVec3f* target, bool skipHidden)
{
  OperationScope scope(*this);
  return surfacePoints_->MoveSurfacePoint(p, target, skipHidden);
}

bool twTriMeshImpl::FindSurfacePointOnLine(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* point, const twVec3f* direction, bool fallback, bool skipHidden)
{
  OperationScope scope(*this);
  return surfacePoints_->FindSurfacePointOnLine(candidates, out, point, direction, fallback, skipHidden);
}

bool twTriMeshImpl::FindSurfacePoint(const std::vector<ConstrainedPointEx>& candidates, ConstrainedPoint* out, const twVec3f* target, bool fallback, bool skipHidden)
{
  OperationScope scope(*this);
  return surfacePoints_->FindSurfacePoint(candidates, out, target, fallback, skipHidden);
}

ConstrainedPoint twTriMeshImpl::GetClosestSurfacePoint(const twVec3f* p, float maxDistance, bool skipHidden)
{
  OperationScope scope(*this);
  return surfacePoints_->GetClosestSurfacePoint(p, maxDistance, skipHidden);
}

ConstrainedPoint twTriMeshImpl::GetClosestSurfacePointByNormal(const twVec3f* p, const twVec3f* normal, float maxDistance, bool skipHidden)
{
  OperationScope scope(*this);
  return surfacePoints_->GetClosestSurfacePointByNormal(p, normal, maxDistance, skipHidden);
}

// The functor may call back into the mesh. The scope around the whole walk keeps the depth above
// 0, so a repair asked for by such a call waits until the walk has ended. Compact opens no scope
// and is not held back: called from a functor, it would renumber the elements at once. The face,
// edge and hole walks below work the same way.
bool twTriMeshImpl::ForEachPoint(twPointFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes)
{
  OperationScope scope(*this);
  return traversal_->ForEachPoint(f, mode, selector, typeCode, abort, passes);
}

bool twTriMeshImpl::ForEachFace(twFaceFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes)
{
  OperationScope scope(*this);
  return traversal_->ForEachFace(f, mode, selector, typeCode, abort, passes);
}

bool twTriMeshImpl::ForEachEdge(twEdgeFunc* f, int mode, unsigned selector, int typeCode, const twAbortFlag* abort, int passes)
{
  OperationScope scope(*this);
  return traversal_->ForEachEdge(f, mode, selector, typeCode, abort, passes);
}

bool twTriMeshImpl::ForEachHole(twFaceFunc* f, int mode, int typeCode, const twAbortFlag* abort, int passes)
{
  OperationScope scope(*this);
  return traversal_->ForEachHole(f, mode, typeCode, abort, passes);
}

// Names face content only, so a change to the helper that also moves or deletes points needs
// kVertexContent here.
bool twTriMeshImpl::TriangulateRangeGrid(bool filter, const double viewDirection[3], double minDot, double minAngle, double maxAspect, bool reverse)
{
  EditScope scope(*this, kFaceContent);
  return rangeGrid_->Triangulate(filter, viewDirection, minDot, minAngle, maxAspect, reverse);
}

// Also the first half of the deferred repair: the last OperationScope to close calls it with mode
// -1 and the full progress range of 0 to 100, then compacts.
bool twTriMeshImpl::BuildTopology(int mode, int progressFrom, int progressTo)
{
  EditScope scope(*this, kVertexContent | kFaceContent);
  return topology_->BuildTopology(mode, progressFrom, progressTo);
}

// Only vertex content is named, so the helper must keep its results in the vertex set and leave
// the faces as they are.
bool twTriMeshImpl::ComputeFacingWeights(const twVec3f* direction, float angleDegrees, int falloffRings)
{
  EditScope scope(*this, kVertexContent);
  return normals_->ComputeFacingWeights(direction, angleDegrees, falloffRings);
}

bool twTriMeshImpl::IsSurfacePointValid(const ConstrainedPoint& p)
{
  OperationScope scope(*this);
  return surfacePoints_->IsSurfacePointValid(p);
}

bool twTriMeshImpl::GetSurfacePointPosition(const ConstrainedPoint& p, twVec3f& out, int which)
{
  OperationScope scope(*this);
  return surfacePoints_->GetSurfacePointPosition(p, out, which);
}

bool twTriMeshImpl::GetSurfacePointNormal(const ConstrainedPoint& p, twVec3f& out)
{
  OperationScope scope(*this);
  return surfacePoints_->GetSurfacePointNormal(p, out);
}

// Answered by the constraint helper, whereas the plain and raw normals of a surface point come
// from surfacePoints_.
bool twTriMeshImpl::GetSurfacePointAverageNormal(const ConstrainedPoint& p, twVec3f& out, int rings)
{
  OperationScope scope(*this);
  return constraint_->GetSurfacePointAverageNormal(p, out, rings);
}
