/*
 * Resolves the attribute arrays an offset functor reads and writes during the walk of one mesh.
 * Reset has to come first, since it drops the previous mesh's pointers and backup counts, which
 * the fetch steps then fill in. BaseAt and DirectionAt later use those flags and counts to choose,
 * vertex by vertex, between backup and live values.
 */
#include "theOffsetFuncBase.h"

#include "twPointSet.h"

theOffsetFuncBase::theOffsetFuncBase(float offset, int target, int base, int direction, int weight,
                                     const twVec3f& fixedDirection)
  : offset_(offset),
    targetId_(target < 0 ? kPositions : target),
    baseId_(base < 0 ? kPositions : base),
    directionId_(direction < 0 ? kNormals : direction),
    weightId_(weight < 0 ? kWeights : weight),
    fixed_(fixedDirection)
{
  // Normals follow from the positions, so writing another attribute leaves them as they are.
  refreshNormals_ = targetId_ == kPositions;
}

void theOffsetFuncBase::Reset()
{
  ClearMoved();
  target_ = nullptr;
  base_ = nullptr;
  direction_ = nullptr;
  liveNormals_ = nullptr;
  weights_ = nullptr;
  baseFromBackup_ = false;
  directionFromBackup_ = false;
  baseCovered_ = 0;
  directionCovered_ = 0;
  // The functors only add reasons to skip to this one, so a missing vertex set cannot be overruled
  // later.
  skip_ = !vertexSet;
}

bool theOffsetFuncBase::FetchTarget(bool create)
{
  if (!vertexSet)
    return false;
  if (create && !vertexSet->HasAttribute(targetId_))
    vertexSet->CreateAttribute(targetId_);
  target_ = vertexSet->GetAttributeArrayVec3f(targetId_);
  return target_ != nullptr;
}

bool theOffsetFuncBase::FetchBase(bool fromBackup)
{
  if (!vertexSet)
    return false;
  if (!fromBackup) {
    base_ = vertexSet->GetAttributeArrayVec3f(baseId_);
    return base_ != nullptr;
  }
  // The start position is the positions' backup, the same one the undo
  // steps take; the first stroke after it takes it.
  if (!vertexSet->GetAttributeBackupData(kPositions) && vertexSet->HasAttribute(kPositions))
    vertexSet->BackupAttribute(kPositions);
  base_ = vertexSet->GetAttributeBackupArrayVec3f(kPositions);
  baseFromBackup_ = true;
  // With a count of 100, vertices from 100 on were added later, and BaseAt gives their current
  // position.
  baseCovered_ = vertexSet->GetAttributeBackupCount(kPositions);
  return base_ != nullptr;
}

bool theOffsetFuncBase::FetchDirection(bool fromBackup)
{
  if (!vertexSet)
    return false;
  if (!fromBackup) {
    direction_ = vertexSet->GetAttributeArrayVec3f(directionId_);
    return direction_ != nullptr;
  }
  if (!vertexSet->GetAttributeBackupData(kNormals) && vertexSet->HasAttribute(kNormals))
    vertexSet->BackupAttribute(kNormals);
  direction_ = vertexSet->GetAttributeBackupArrayVec3f(kNormals);
  // Stands in for vertices the normal backup does not cover. It may be null: DirectionAt then
  // returns a zero vector, which adds no offset.
  liveNormals_ = vertexSet->GetAttributeArrayVec3f(kNormals);
  directionFromBackup_ = true;
  directionCovered_ = vertexSet->GetAttributeBackupCount(kNormals);
  return direction_ != nullptr;
}

void theOffsetFuncBase::FetchWeights()
{
  weights_ = vertexSet ? vertexSet->GetAttributeArrayFloat(weightId_) : nullptr;
}

bool theOffsetFuncBase::Covered(int id, int i, int count) const
{
  // Past the backup's count no lookup is needed; below it a deleted index
  // may have been handed out again.
  return i < count && vertexSet->IsCoveredByBackup(id, i);
}
