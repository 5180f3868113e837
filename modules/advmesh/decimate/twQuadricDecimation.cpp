#include "twQuadricDecimation.h"

#include "theLockFaceCornerFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twFaceTargets.h"
#include "twPointSet.h"
#include "twQuadricEdgeCollapse.h"
#include "twStdModel.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twUserLockMarks.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

namespace twQuadricDecimationDetail {

constexpr int kMeshes = 0x12000000;
constexpr int kPositions = 27;
constexpr int kUserFlags = 1;

// The simplified surface of one mesh, with the user-lock mark of each
// surviving vertex and face.
struct Surface {
  std::vector<float> positions;
  std::vector<int> faces;
  std::vector<uint8_t> vertexMarks;
  std::vector<uint8_t> faceMarks;
};

std::vector<uint8_t> UserLockMarks(twIndexedSet* set, int count)
{
  std::vector<uint8_t> marks;
  if (!set->HasAttribute(kUserFlags))
    return marks;
  marks.resize(count);
  for (int i = 0; i < count; ++i)
    marks[i] = set->TestUserFlagBit(i, twUserLockMarks::kBit) ? 1 : 0;
  return marks;
}

bool Simplify(twApp* app, twTriMesh* mesh, int targetFaces, Surface& out)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  const int v = vertices->GetNumElements();
  const int f = faces->GetNumElements();
  twStdModel model(v, f);
  for (int i = 0; i < v; ++i) {
    const twVec3f* p = vertices->GetPoint(i);
    if (model.NewVertex(p->x, p->y, p->z) != i)
      return false;
    model.SetVertexLocked(i, vertices->IsElementLocked(i));
  }
  // The vertices and faces go straight into the model: the progress marks
  // of writing them out and reading them back fall together.
  app->SetProgress(15);
  for (int j = 0; j < f; ++j) {
    const int* t = faces->GetFaceVertices(j);
    if (model.NewFace(t[0], t[1], t[2], true) != j)
      return false;
  }
  app->SetProgress(20);
  const std::vector<uint8_t> vertexMarks = UserLockMarks(vertices, v);
  const std::vector<uint8_t> faceMarks = UserLockMarks(faces, f);
  {
    const twQuadricDecimation::Settings& settings = twQuadricDecimation::ModuleSettings();
    twQuadricEdgeCollapse simplifier(model);
    simplifier.targetPlacement = settings.targetPlacement;
    simplifier.quadricWeighting = settings.quadricWeighting;
    simplifier.joinOnly = settings.joinOnly;
    simplifier.boundaryWeight = settings.boundaryWeight;
    simplifier.compactnessThreshold = settings.compactnessThreshold;
    simplifier.penaltyFactor = settings.penaltyFactor;
    simplifier.Setup();
    // Running out of candidates short of the target is no failure: the
    // surface is as small as the locks and the manifold rules allow.
    simplifier.ReduceTo(targetFaces);
  }
  model.CollectSurface(out.positions, out.faces);
  // CollectSurface numbers the survivors in index order and leaves a
  // vertex's valid bit saying whether it survived; the marks follow suit.
  for (int i = 0; i < v && !vertexMarks.empty(); ++i)
    if (model.IsVertexValid(i))
      out.vertexMarks.push_back(vertexMarks[i]);
  for (int j = 0; j < f && !faceMarks.empty(); ++j)
    if (model.IsFaceValid(j))
      out.faceMarks.push_back(faceMarks[j]);
  return true;
}

void WriteMarks(twIndexedSet* set, const std::vector<uint8_t>& marks)
{
  if (marks.empty())
    return;
  set->SetUserFlagBitAll(twUserLockMarks::kBit, false);
  for (int i = 0; i < static_cast<int>(marks.size()); ++i)
    if (marks[i])
      set->SetUserFlagBit(i, twUserLockMarks::kBit);
}

void Fill(twTriMesh* mesh, const Surface& s)
{
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  const int v = static_cast<int>(s.positions.size() / 3);
  const int f = static_cast<int>(s.faces.size() / 3);
  vertices->SetCapacityScaled(static_cast<uint32_t>(v), 1.01f);
  vertices->CreateAttribute(kPositions);
  vertices->SetNumElements(static_cast<uint32_t>(v));
  for (int i = 0; i < v; ++i)
    vertices->SetPointXYZ(i, s.positions[3 * i], s.positions[3 * i + 1], s.positions[3 * i + 2]);
  faces->SetCapacityScaled(static_cast<uint32_t>(f), 1.01f);
  faces->CreateAttribute(kPositions);
  faces->SetNumElements(static_cast<uint32_t>(f));
  for (int j = 0; j < f; ++j)
    faces->SetFaceVertices(j, &s.faces[3 * static_cast<std::size_t>(j)]);
  WriteMarks(vertices, s.vertexMarks);
  WriteMarks(faces, s.faceMarks);
}

}  // namespace twQuadricDecimationDetail

twQuadricDecimation::Settings& twQuadricDecimation::ModuleSettings()
{
  static Settings settings;
  return settings;
}

bool twQuadricDecimation::Run(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  using namespace twQuadricDecimationDetail;
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  meshes->SetTraversalFilter(true, false, false);
  const std::vector<int> chosen = ChooseMeshes(meshes, r);

  if (r.scope == twDecimateScope::kSelectedFaces) {
    // Everything outside the selected faces is fixed; the selection's rim
    // is fixed again below, through the faces the frame locked.
    theLockFaceCornerFunc lock(true);
    meshes->ApplyFaceFunc(&lock, 1, 0, kMeshes, nullptr, 1);
    theLockFaceCornerFunc unlock(false);
    meshes->ApplyFaceFunc(&unlock, 29, 0, kMeshes, nullptr, 1);
  }
  theLockFaceCornerFunc lockLockedFaces(true);
  meshes->ApplyFaceFunc(&lockLockedFaces, 3, 0, kMeshes, nullptr, 1);

  bool all = true;
  for (const int index : chosen)
    all = Replace(meshes, index, targets.For(index), r.scope == twDecimateScope::kSelectedMeshes) && all;
  return all;
}

std::vector<int> twQuadricDecimation::ChooseMeshes(twSurfaceMgr* meshes, const twTaskDataDecimateMesh& r) const
{
  std::vector<int> chosen;
  int index = -1;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
    twTriMesh* mesh = meshes->GetMesh(index);
    if (!mesh || static_cast<int>(mesh->GetTypeCode()) != r.targetKind)
      continue;
    bool take = false;
    if (r.scope == twDecimateScope::kAllMeshes)
      take = true;
    else if (r.scope == twDecimateScope::kSelectedMeshes)
      take = mesh->IsSelected();
    else if (r.scope == twDecimateScope::kSelectedFaces)
      take = mesh->GetTriSet() && mesh->GetTriSet()->GetNumSelectedElements() > 0;
    if (take)
      chosen.push_back(index);
  }
  return chosen;
}

bool twQuadricDecimation::Replace(twSurfaceMgr* meshes, int index, int targetFaces, bool reselect)
{
  using namespace twQuadricDecimationDetail;
  twTriMesh* mesh = meshes->GetMesh(index);
  if (!mesh || !mesh->GetPointSetSlot(0) || !mesh->GetTriSet())
    return false;
  // The new mesh starts untransformed: a placement still pending on the
  // old one goes into the positions first, or the surface would jump.
  mesh->ApplyTransform(0, true);
  mesh->Compact(false);

  app_->SetProgressRange(100);
  app_->SetProgress(2);
  app_->SetProgress(3);
  Surface surface;
  bool simplified = false;
  // Out of memory, or a mesh too large for the model's int numbering
  // (std::length_error): the mesh stays, and the task still undoes its
  // locks and marks.
  try {
    simplified = Simplify(app_, mesh, targetFaces, surface);
  } catch (const std::bad_alloc&) {
    simplified = false;
  } catch (const std::length_error&) {
    simplified = false;
  }
  if (!simplified) {
    app_->EndProgress();
    return false;
  }
  app_->SetProgress(50);

  const wchar_t* oldName = mesh->GetName();
  const wchar_t* oldDescription = mesh->GetDescription();
  const std::wstring name = oldName ? std::wstring(oldName).substr(0, 1024) : std::wstring();
  const std::wstring description = oldDescription ? std::wstring(oldDescription).substr(0, 1024) : std::wstring();
  meshes->DeleteObject(index, false);
  twTriMesh* fresh = meshes->CreateMesh(index, kMeshes, name.c_str(), description.c_str());
  if (!fresh || !fresh->GetPointSetSlot(0) || !fresh->GetTriSet()) {
    app_->EndProgress();
    return false;
  }
  Fill(fresh, surface);

  meshes->SetProgressRange(true, 60, 100);
  fresh->BuildTopology(0, 60, 100);
  fresh->ResetBoundingBox();
  fresh->ResetTransforms();
  fresh->ResetMatrices();
  fresh->ResetVectors();
  fresh->SetFlag0(true, false);
  // Shading needs normals, and nothing after this method makes them.
  fresh->UpdateNormals(true, true, true);
  if (reselect)
    meshes->SelectObject(index, true);
  meshes->SetProgressRange(false, 0, 0);
  app_->EndProgress();
  return true;
}
