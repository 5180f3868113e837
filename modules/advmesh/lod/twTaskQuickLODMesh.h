#pragma once
// The quick level-of-detail pipeline (0x7A000): turns the one visible mesh
// into a chain of quad control meshes by requesting other tasks step by
// step (smoothing, copy, decimation, quad pairing, control-mesh morphing,
// deletion, subdivision, synchronisation), each step announced by a line
// on standard output.  Operations: 0 base, levels and patch surfaces;
// 1 base and levels; 2 the base alone, input restored; 3 the levels of the
// one selected control mesh; 4 patch surfaces of the finished chain.
//
// The input is smoothed before it is copied; its positions are kept in
// vertex attribute 28 meanwhile and put back on every way out, and the
// relaxation weight (float flag 0x44000) gets back the value it had.

#include "twTaskAdaptor.h"

class twTaskDataQuickSurface;
class twTaskDataMeshSelection;

class twTaskQuickLODMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x7A000;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // The proxy's face budget for a resolution: half of it, 100 to 1000.
  static int ProxyFaceCount(int resolution);

private:
  // What one run must undo on its way out.
  struct Run {
    int input = -1;
  };

  bool BuildBase(const twTaskDataQuickSurface& record, int* base, bool restore, Run& run);
  bool BuildLevels(const twTaskDataQuickSurface& record, int base);
  bool BuildPatchSurfaces(const twTaskDataQuickSurface& record);
  // The input's positions back from attribute 28, which goes.
  void RestoreInput(const Run& run);
  // Positions back on every visible mesh that keeps attribute 28.
  void RestoreVisibleMeshes();
  // Runs selection operation 13 or 17 over the kind; the selection count.
  int Select(twTaskDataMeshSelection& selection, int kind, int operation);
};
