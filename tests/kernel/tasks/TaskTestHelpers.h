#pragma once
// Small helpers that the kernel task tests share: the application flags
// several tasks read, the live element counts of a mesh, and task records
// that give their reference back when the test lets go of them.
//
//   Held<twTaskDataTriangleInfo> record(dynamic_cast<twTaskDataTriangleInfo*>(host.NewRecord(id)));

#include "twPointSet.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include <memory>

// Boolean flag: a deletion destroys the objects instead of keeping them for undo.
inline constexpr int kDestroyFlag = 0x10002;
// Float flags of the brushes: the paint and smoothing strength, and the
// scale of the weights a brush paints.
inline constexpr int kStrengthFlag = twViewFlag::kBrushStrength;
inline constexpr int kWeightScaleFlag = twViewFlag::kWeightScale;

inline int LiveFaces(twTriMesh* mesh) { return mesh->GetTriSet()->GetNumLiveElements(); }
inline int LiveVertices(twTriMesh* mesh) { return mesh->GetPointSetSlot(0)->GetNumLiveElements(); }

struct Releaser {
  void operator()(twTaskData* record) const
  {
    if (record)
      record->Release();
  }
};
template <class Record>
using Held = std::unique_ptr<Record, Releaser>;
