#pragma once
// The raw dump of a planar scan, written while it runs, in the scanner
// software's binary VRD layout: one header, one scan record per planar frame
// with every scan line as it arrives and the frame's triangles once it is
// meshed, and a names block when the dump closes.
//
// Counts and times are only known when a frame ends, so the record is
// written with placeholders whose file positions are kept and patched then.
// A record reaches the file with its first line: a frame that saw nothing
// leaves no half-open record behind that would make the rest of the file
// unreadable.  The names block counts the records actually in the file.
//
// Every write, flush and seek is checked.  The first failure closes the
// dump and is answered once with false; the caller reports it ({2, 122}) and
// the scan goes on without a dump until the next scan starts.  The file is
// cut back to its last complete record, so the frames written before stay
// on disk and importable: a full disk must not cost the earlier frames.
//
// One mutex guards the state: the task opens the dump and starts records on
// the requester's thread while lines come from whoever applies the driver's
// callbacks.

#include "twZnvDriverApi.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class twChunkWriter;
class twTaskDataOstrelZnvControl;

class twVrdDumpWriter {
public:
  // Wall-clock seconds.  Injected so that names and scan times are
  // reproducible in tests.
  using Clock = std::function<int64_t()>;

  // What a frame's record header holds besides its fixed values.
  struct FrameHeader {
    // Steps per inch of width, height and depth of the scan mode.
    int32_t resolution[3] = {0, 0, 0};
    // The mode's limits as the information record gives them: width,
    // height and third minimum, then the three maxima.
    int32_t limits[6] = {0, 0, 0, 0, 0, 0};
    // Turntable steps per revolution and this frame's position: the
    // points are turned by their angle, as the reader turns them back.
    int32_t stepsPerTurn = 0;
    int32_t frameAngleSteps = 0;
    int32_t widthPitchSteps = 0;
    int32_t heightPitchSteps = 0;
    int32_t widthMinSteps = 0;
    int32_t heightMinSteps = 0;
    int32_t widthMaxSteps = 0;
    int32_t heightMaxSteps = 0;
    // The driver's estimate of one frame; replaced by the elapsed time.
    int32_t estimatedSeconds = 0;
  };

  explicit twVrdDumpWriter(Clock clock = {});
  // Completes and closes an open dump.
  ~twVrdDumpWriter();
  twVrdDumpWriter(const twVrdDumpWriter&) = delete;
  twVrdDumpWriter& operator=(const twVrdDumpWriter&) = delete;

  // Only planar scans are dumped: a rotary scan has no frames to record.
  static bool WantsDump(const twTaskDataOstrelZnvControl& record);

  // The dump file's name for `record`, without creating anything: the
  // record's `filePath` (else the shared scan folder) and its base name
  // (else "twZnvScan<seconds>"), backslashes turned into slashes.  Empty
  // when the base name holds a folder separator or no folder is known.
  std::string DumpName(const twTaskDataOstrelZnvControl& record) const;

  // Opens the dump for the start of a frame of `record` and writes the
  // header.  The first frame of a scan (`frameIndex` 0) closes a dump left
  // open by an earlier scan; later frames keep the open dump.  The file is
  // created exclusively: a taken name gets "-2", "-3" ... and `dumpFileName`
  // receives the name really created.  `machine` is the connected scanner's
  // model text, `firmware` the firmware text whose leading number is kept.
  // False when the dump cannot be created (the caller reports it and starts
  // no scan).  True without writing after a failure earlier in this scan.
  bool Open(twTaskDataOstrelZnvControl& record, std::string_view machine, std::string_view firmware);
  // Starts the current frame's record; it reaches the file with the first
  // line.  The scan time counts from here.
  bool BeginRecord(const FrameHeader& frame);
  // One planar scan line with at least one valid point, every point in
  // driver order.  Nothing to do when no dump is open.
  bool WriteVrdScanLine(std::span<const twZnv::ScanPoint> points);
  // Ends the frame's record: patches its vertex count and scan time and
  // writes the faces, three dump vertex numbers per triangle.  Nothing to
  // do for a frame that wrote no line.
  bool EndRecord(std::span<const int32_t> corners);
  // Ends an unfinished record without faces, writes the names block for the
  // records in the file and closes the dump.  Also clears the failure of
  // the scan, so that the next scan dumps again.
  bool Close();

  bool IsOpen() const;
  // Name of the open (or last) dump.
  std::string FileName() const;
  // The record's `deleteDumppedModel` as the dump's first frame had it.
  bool DeleteDumpedModels() const;
  // Records completed in the open dump.
  int32_t RecordCount() const;

private:
  bool OpenLocked(twTaskDataOstrelZnvControl& record, std::string_view machine, std::string_view firmware);
  bool CloseLocked();
  // Writes the pending record header and the start of its vertex block.
  bool StartPendingRecord();
  bool EndRecordLocked(std::span<const int32_t> corners);
  // Closes the dump after a failed write; answers false for the caller.
  bool Fail(const char* what);

  // The format's blocks.
  bool WriteVrdHeader(int32_t version, const double eyeRotation[3], const double objectRotation[3],
                      std::string_view machine, int32_t firmware);
  uint64_t WriteVrdScanRecordHeader(const std::array<int32_t, 30>& values);
  uint64_t WriteVrdVertexBlockStart();
  bool WriteVrdVertexBlockEnd();
  bool WriteVrdFaceBlockStart(int32_t faces);
  bool WriteVrdFaceBlockEnd();
  bool WriteVrdScanRecordEnd();
  bool WriteVrdNames(int32_t frames);
  bool Flush();

  Clock clock_;
  mutable std::mutex mutex_;
  FILE* dumpFile = nullptr;
  std::unique_ptr<twChunkWriter> out_;
  std::string fileName_;
  bool deleteDumpedModels = false;
  // A write failed in this scan: later frames run without a dump.
  bool abandoned_ = false;
  // The frame's header waits for its first line.
  bool recordPending_ = false;
  // A record is in the file and not yet ended.
  bool recordOpen_ = false;
  FrameHeader frame_;
  int64_t scanStartTime = 0;
  uint64_t timePos = 0;
  uint64_t vertexCountPos = 0;
  int32_t vertexTotal = 0;
  int32_t recordCount_ = 0;
  // Scratch of the words of a line or of a slice of faces.
  std::vector<int32_t> words_;
  // End of the header or of the last complete record: what a failure keeps.
  uint64_t goodEnd_ = 0;
};
