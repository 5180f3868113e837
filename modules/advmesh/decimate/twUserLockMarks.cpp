/*
 * Carries element locks across a decimation in a user-flag bit. Mark and Restore send the same
 * walker over the meshes with a different action, and the walker applies it to the vertex and face
 * sets. The marks live in the sets themselves, so Mark must run before the locks are changed and
 * Restore after the last unlock.
 */
#include "twUserLockMarks.h"

#include "twMeshFunc.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

namespace twUserLockMarksDetail {

void MarkSet(twIndexedSet* set)
{
  if (!set)
    return;
  const int count = set->GetNumElements();
  bool any = false;
  for (int i = 0; i < count && !any; ++i)
    any = set->IsElementUsed(i) && set->IsElementLocked(i);
  // A set without locks gets no user-flag attribute for nothing.
  if (!any) {
    // Marks left from earlier are cleared, or Restore would lock elements that are free now.
    if (set->HasAttribute(1))
      set->SetUserFlagBitAll(twUserLockMarks::kBit, false);
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (set->IsElementUsed(i) && set->IsElementLocked(i))
      set->SetUserFlagBit(i, twUserLockMarks::kBit);
    else
      set->ClearUserFlagBit(i, twUserLockMarks::kBit);
  }
}

// Only adds locks, never removes one. A marked element no longer in use loses its mark without
// being locked.
void RestoreSet(twIndexedSet* set)
{
  if (!set || !set->HasAttribute(1))
    return;
  const int count = set->GetNumElements();
  for (int i = 0; i < count; ++i)
    if (set->TestUserFlagBit(i, twUserLockMarks::kBit)) {
      if (set->IsElementUsed(i))
        set->SetElementLocked(i, true);
      set->ClearUserFlagBit(i, twUserLockMarks::kBit);
    }
}

// Passes on null sets too; both actions check for them.
class SetWalk : public twMeshFunc {
public:
  explicit SetWalk(void (*action)(twIndexedSet*)) : action_(action) {}
  void Apply(int /*objectIndex*/) override
  {
    if (!mesh)
      return;
    action_(mesh->GetPointSetSlot(0));
    action_(mesh->GetTriSet());
  }

private:
  void (*action_)(twIndexedSet*);
};

}  // namespace twUserLockMarksDetail

void twUserLockMarks::Mark(twSurfaceMgr* meshes, int typeCode)
{
  if (!meshes)
    return;
  twUserLockMarksDetail::SetWalk walk(twUserLockMarksDetail::MarkSet);
  meshes->ApplyMeshFunc(&walk, 0, typeCode, nullptr, 1);
}

void twUserLockMarks::Restore(twSurfaceMgr* meshes, int typeCode)
{
  if (!meshes)
    return;
  twUserLockMarksDetail::SetWalk walk(twUserLockMarksDetail::RestoreSet);
  meshes->ApplyMeshFunc(&walk, 0, typeCode, nullptr, 1);
}
