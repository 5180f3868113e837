#pragma once
// The face brush as the brushes built on it configure it: the weight field
// on, the weights back to 0 after every stroke, and a weighted collection
// (gesture parameter 2) along a linear fall-off, so that a stroke leaves
// weights to see.  Its stroke hooks are noted in the probe.  Registered by
// the test module beside a face picker with the weight field on; the test
// program calls only inline members and the tool's virtual operations.

#include "MeshToolProbe.h"
#include "twTaskDataMeshSelection.h"
#include "twToolFaceBrush.h"

class FaceBrushTestTool : public twToolFaceBrush {
public:
  static constexpr int kToolId = 0x7F520;
  // twToolMeshFacePicker with the weight field on.
  static constexpr int kWeightPickerId = 0x7F521;

  FaceBrushTestTool(int objectKind, int brushKind, MeshToolProbe* probe)
      : twToolFaceBrush(objectKind, brushKind), probe_(probe)
  {
    weightFieldOn = true;
    keepWeights = false;
    brushMode2 = 2;
    const size_t n = twTaskDataMeshSelection::kProfileSize;
    falloffTable.resize(n);
    for (size_t i = 0; i < n; ++i)
      falloffTable[i] = 1.0f - static_cast<float>(i) / static_cast<float>(n - 1);
  }

  void OnStrokeApplied(float x, float y) override { probe_->Note(GetID(), "OnStrokeApplied", x, y); }
  void OnDragStrokeApplied(float x, float y) override { probe_->Note(GetID(), "OnDragStrokeApplied", x, y); }
  void OnStrokeFinished(float x, float y) override
  {
    probe_->Note(GetID(), "OnStrokeFinished", x, y);
    twToolFaceBrush::OnStrokeFinished(x, y);
  }

  // The records the tests read: which views show the screen box.
  using twToolFaceBrush::screenBoxRecord;
  using twToolMeshSelectionBase::lists;

private:
  MeshToolProbe* probe_;
};
