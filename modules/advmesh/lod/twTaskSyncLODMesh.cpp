/*
 * Carries vertex data and texture settings from the finer meshes of a chain to the coarser ones.
 * Execute turns the operation code into one of three functors and has the surface manager apply it
 * to the meshes of the record's kind. theChainFunc::Apply then walks the chain and passes
 * neighbouring levels to the functor's Copy, so a level hands on what it has itself just received.
 * Attributes are copied only where both meshes already have them.
 */
#include "twTaskSyncLODMesh.h"

#include "twApp.h"
#include "twAppearance.h"
#include "twDataBaseMgr.h"
#include "twLODChain.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataSyncLODMesh.h"
#include "twTriMesh.h"
#include "twVec2.h"

#include <algorithm>

namespace twTaskSyncLODMeshDetail {

// Built when the module is loaded; new records start as copies of it.
twTaskDataSyncLODMesh g_syncDefaults;

constexpr int kPositions = 27;
constexpr int kConstrainedPoints = 32;
constexpr int kColours = 33;
// Each of these two attributes lives in its own extra point set: 352 in set A, 474 in set B.
constexpr int kUVA = 352;
constexpr int kUVB = 474;

// Elements that both sets have; the destination's deleted slots are left
// alone.
int SharedCount(twPointSet& source, twPointSet& destination)
{
  // The smaller count keeps both indices in range: a closed cube has 8 vertices and its
  // subdivision 8 + 12 + 6 = 26, so 8 elements are copied.
  return std::min(source.GetNumElements(), destination.GetNumElements());
}

void CopyUVAttribute(twPointSet* source, twPointSet* destination, int attribute)
{
  if (!source || !destination || !source->HasAttribute(attribute) || !destination->HasAttribute(attribute))
    return;
  const int n = SharedCount(*source, *destination);
  for (int i = 0; i < n; ++i)
    if (destination->IsElementUsed(i))
      destination->SetAttributeElement(attribute, i, source->GetAttributeElement(attribute, i));
  destination->MarkChanged();
}

// Copies the values held once per layer, not the coordinates, so differing element counts do not
// matter here.
void CopyLayerTables(twPointSet* source, twPointSet* destination, int attribute)
{
  if (!source || !destination || !source->HasAttribute(attribute) || !destination->HasAttribute(attribute))
    return;
  destination->SetLayerValue(attribute, source->GetLayerValue(attribute));
  destination->SetLayerTextureId(attribute, source->GetLayerTextureId(attribute));
}

}  // namespace twTaskSyncLODMeshDetail

twTaskData* twTaskSyncLODMesh::CreateTaskData()
{
  // A separate heap record, so changing it leaves the defaults alone.
  auto* record = new twTaskDataSyncLODMesh;
  CopyTaskData(&twTaskSyncLODMeshDetail::g_syncDefaults, record);
  return record;
}

twTaskData* twTaskSyncLODMesh::GetDefaultTaskData() { return &twTaskSyncLODMeshDetail::g_syncDefaults; }

void twTaskSyncLODMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataSyncLODMesh>(source, destination);
}

bool twTaskSyncLODMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataSyncLODMesh*>(data);
  twDataBaseMgr* database = app_ ? app_->GetDataBaseMgr() : nullptr;
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!record || !meshes)
    return false;
  meshes->SetTraversalFilter(true, true, false);
  app_->SetProgressRange(100);

  theUpdateLowerResMeshPositionFunc positions;
  theUpdateLowerResUVPositionFunc uvs;
  theUpdateLowerAppearanceFunc appearance;
  // Points at one of the local functors above, which live until the walk is over. An unknown
  // operation leaves it null, and nothing is copied.
  twMeshFunc* chosen = nullptr;
  switch (record->opCode) {
  case 0: chosen = &positions; break;
  case 1: chosen = &uvs; break;
  case 2: chosen = &appearance; break;
  default: break;
  }
  if (chosen) {
    meshes->SetTraversalFilter(true, true, false);
    meshes->SetProgressRange(true, 0, 100);
    meshes->ApplyMeshFunc(chosen, 1, record->targetKind, nullptr, 1);
  }
  app_->EndProgress();
  return true;
}

void twTaskSyncLODMesh::theChainFunc::Apply(int objectIndex)
{
  if (!manager)
    return;
  const std::vector<int> levels = twLODChain::TopDown(*manager, objectIndex);
  // Levels come finest first. For 7, 5, 3 the pairs are 7 to 5, then 5 to 3; in the opposite
  // order, 3 would receive the old values of 5. A chain of one mesh has no pair, and a missing
  // mesh skips the pairs it belongs to.
  for (size_t k = 1; k < levels.size(); ++k) {
    twTriMesh* source = manager->GetMesh(levels[k - 1]);
    twTriMesh* destination = manager->GetMesh(levels[k]);
    if (source && destination)
      Copy(*source, *destination);
  }
}

void twTaskSyncLODMesh::theUpdateLowerResMeshPositionFunc::Copy(twTriMesh& source, twTriMesh& destination)
{
  using namespace twTaskSyncLODMeshDetail;
  twPointSet* from = source.GetPointSetSlot(0);
  twPointSet* to = destination.GetPointSetSlot(0);
  if (from && to) {
    const int n = SharedCount(*from, *to);
    // Tested once for the whole set, as an attribute belongs to the set and not to single
    // elements. Each kind is copied independently of the others.
    const bool positions = from->HasAttribute(kPositions) && to->HasAttribute(kPositions);
    const bool colours = from->HasAttribute(kColours) && to->HasAttribute(kColours);
    const bool constrained = from->HasAttribute(kConstrainedPoints) && to->HasAttribute(kConstrainedPoints);
    for (int i = 0; i < n; ++i) {
      if (!to->IsElementUsed(i))
        continue;
      if (positions)
        to->SetPointV(i, from->GetPoint(i));
      if (colours)
        to->SetColour(i, from->GetColour(i));
      if (constrained)
        to->SetAttr32Value(i, from->GetAttr32Value(i));
    }
    // One notice after the loop covers all the elements written.
    to->MarkChanged();
  }
  // Outside the test above, so texture coordinates travel even when a main point set is missing.
  theUpdateLowerResUVPositionFunc::CopyUV(source, destination);
}

void twTaskSyncLODMesh::theUpdateLowerResUVPositionFunc::CopyUV(twTriMesh& source, twTriMesh& destination)
{
  using namespace twTaskSyncLODMeshDetail;
  CopyUVAttribute(source.GetExtraPointSetA(), destination.GetExtraPointSetA(), kUVA);
  CopyUVAttribute(source.GetExtraPointSetB(), destination.GetExtraPointSetB(), kUVB);
}

void twTaskSyncLODMesh::theUpdateLowerResUVPositionFunc::Copy(twTriMesh& source, twTriMesh& destination)
{
  CopyUV(source, destination);
}

void twTaskSyncLODMesh::theUpdateLowerAppearanceFunc::Copy(twTriMesh& source, twTriMesh& destination)
{
  using namespace twTaskSyncLODMeshDetail;
  // A mesh without an appearance misses only the texture id; the layer tables below are still
  // copied.
  twAppearance* from = source.GetAppearance();
  twAppearance* to = destination.GetAppearance();
  if (from && to)
    to->SetTextureId(0, from->GetTextureId(0));
  CopyLayerTables(source.GetExtraPointSetA(), destination.GetExtraPointSetA(), kUVA);
  CopyLayerTables(source.GetExtraPointSetB(), destination.GetExtraPointSetB(), kUVB);
}
