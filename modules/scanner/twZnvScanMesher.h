#pragma once
// Turns the scan events of a preview, rotary scan or planar frame into scan
// meshes, messages and the scanner tool's flags, and planar lines into the
// VRD dump.  Runs only under the application lock (the meshes are the
// kernel's), on whichever thread applies the parked events.
//
// A line finds its grid row from its height, not from how many lines came
// before it: a driver that repeats, reorders or strays a line would
// otherwise shift every later row.  Lines that cannot be placed (an
// unusable point count, a height outside the frame, a row already filled)
// are dropped and counted.

#include "twZnvDriverApi.h"

#include <cstdint>
#include <span>
#include <vector>

struct twZnvScanState;
class twVrdDumpWriter;
class twTriMesh;

class twZnvScanMesher {
public:
  twZnvScanMesher(twZnvScanState& state, twVrdDumpWriter& dump);

  void Start();
  // `reported`: the driver's point count; `points` what was fetched for it,
  // empty when the count was unusable or the fetch failed.
  void Line(int32_t reported, std::span<const twZnv::ScanPoint> points);
  void Finish();
  // A scan the requester gave up on: its mesh is finished with what
  // arrived, without the finish messages (the requester posts the fault).
  void FinishAbandoned();
  // A planar scan stopped in the pause between two of its frames: no frame
  // runs, so no finish callback will come.  The scan ends here as its last
  // frame's finish ends it: the dump is closed and the finish posted.
  // Nothing to do unless the scan is between frames.
  void EndBetweenFrames();

  // Lines dropped since the module loaded.
  int32_t DroppedLines() const { return dropped_; }

private:
  // Grid row of a line; -1 when it has to be dropped.
  int32_t Row(std::span<const twZnv::ScanPoint> points);
  void PreviewLine(int32_t row, std::span<const twZnv::ScanPoint> points);
  void ReportPreviewLimits(int32_t row);
  void RotaryLine(int32_t row, std::span<const twZnv::ScanPoint> points);
  void PlanarLine(int32_t row, std::span<const twZnv::ScanPoint> points);
  void PostProgress(int32_t row);

  // Preview and rotary lines: turntable step -> point, a repeated step
  // keeping its last point; unmeasured entries keep their column.
  void AppendTurnedLine(twTriMesh& mesh, int32_t row, std::span<const twZnv::ScanPoint> points, bool preview);
  int CreatePreviewOrRotaryMesh(bool preview, int32_t lineLength);
  int CreatePlanarMesh(int32_t lineLength);
  twTriMesh* Mesh(int index) const;

  void FinishMesh();
  // The end of a planar scan after its last frame, or after a stop.
  void EndPlanarScan();
  // `heightScale`: heights are judged stretched by it while the bad faces
  // are sorted out (1: as they are).
  void TriangulateGrid(twTriMesh& mesh, const double view[3], double cosLimit, double heightScale = 1.0);
  double RotaryCellProportion(twTriMesh& mesh) const;
  void FinishRotaryMesh(twTriMesh& mesh);
  void FinishPlanarMesh(twTriMesh& mesh);
  void DeleteFloaters(int index);

  twZnvScanState& s_;
  twVrdDumpWriter& dump_;
  std::vector<char> filledRows_;
  int32_t dropped_ = 0;
  // The count when the scan started: the finish reports this scan's drops.
  int32_t droppedAtStart_ = 0;
};
