#include "twVrdDumpWriter.h"

#include "twChunkWriter.h"
#include "twFileSystem.h"
#include "twStringConv.h"
#include "twTaskDataOstrelZnvControl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <numbers>
#include <unistd.h>

namespace {

constexpr std::string_view kDocumentLine = "Ostrel Tessaryn Works Dr.VELMO Document";
constexpr std::string_view kBinaryLine = "BINARY";
constexpr int32_t kFormatVersion = 310;
constexpr double kEyeRotation[3] = {60.0, 0.0, -30.0};
constexpr double kObjectRotation[3] = {90.0, 0.0, 0.0};
// The machine name field is 16 bytes and keeps a NUL.
constexpr size_t kMachineChars = 15;
// Axis code of the turntable in "XATR".
constexpr int32_t kTurntableAxis = 2;

int64_t SystemSeconds() { return static_cast<int64_t>(std::time(nullptr)); }

std::string RecordText(const char16_t (&units)[twTaskDataOstrelZnvControl::kTextUnits])
{
  const char16_t* end = std::find(units, units + twTaskDataOstrelZnvControl::kTextUnits, u'\0');
  return twWideToUtf8(twUtf16ToWide(std::u16string_view(units, static_cast<size_t>(end - units))));
}

// Invalid points carry the driver's out-of-range marker coordinate; turned,
// it can leave the int32 range, where a plain conversion is undefined.
// Rounded, not cut toward zero: a cut drops whole steps wherever the turn
// lands a hair below one and collapses neighbouring points into faces
// without area.
int32_t RoundToSteps(double value)
{
  if (std::isnan(value))
    return 0;
  if (value >= 2147483647.0)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::lround(value));
}

// The one horizontal resolution of a record: both turned axes mix the
// width and the depth, so both are kept in the finer of their steps (the
// record's first and third resolutions say so to the reader).
int32_t TurnedResolution(const int32_t (&resolution)[3])
{
  return std::max(resolution[0], resolution[2]);
}

// The leading decimal number of the firmware text ("105 ZNV-2" gives 105),
// 0 when it has none.
int32_t FirmwareNumber(std::string_view firmware)
{
  const std::string text(firmware);
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

}  // namespace

twVrdDumpWriter::twVrdDumpWriter(Clock clock) : clock_(clock ? std::move(clock) : Clock(SystemSeconds)) {}

twVrdDumpWriter::~twVrdDumpWriter()
{
  std::lock_guard lock(mutex_);
  CloseLocked();
}

bool twVrdDumpWriter::WantsDump(const twTaskDataOstrelZnvControl& record)
{
  return record.autoSaveInOriginalFileFormat && record.scanKind == twZnv::kModePlanar;
}

std::string twVrdDumpWriter::DumpName(const twTaskDataOstrelZnvControl& record) const
{
  const std::string base = RecordText(record.fileBaseFileName);
  // A separator would put the dump outside its folder.
  if (base.find_first_of("/\\") != std::string::npos)
    return {};
  std::string folder = RecordText(record.filePath);
  if (folder.empty())
    folder = twScanDumpFolder();
  if (folder.empty())
    return {};
  std::string name = folder + "/";
  name += base.empty() ? "twZnvScan" + std::to_string(static_cast<int32_t>(clock_())) : base;
  name += ".vrd";
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

bool twVrdDumpWriter::Open(twTaskDataOstrelZnvControl& record, std::string_view machine, std::string_view firmware)
{
  std::lock_guard lock(mutex_);
  return OpenLocked(record, machine, firmware);
}

bool twVrdDumpWriter::OpenLocked(twTaskDataOstrelZnvControl& record, std::string_view machine,
                                 std::string_view firmware)
{
  // A scan stopped before its last frame leaves its dump open; the next
  // scan must not append to it.
  if (record.frameIndex == 0)
    CloseLocked();
  if (dumpFile || abandoned_)
    return true;

  const std::string name = DumpName(record);
  if (name.empty()) {
    printf("Create VRD dump failed: no folder or a base name with a separator\n");
    return false;
  }
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos && slash > 0)
    twCreateFolders(name.substr(0, slash), 0700);

  std::string created;
  FILE* file = twCreateFileNumbered(name.substr(0, name.size() - 4), ".vrd", created);
  if (!file) {
    printf("Create VRD dump %s failed\n", name.c_str());
    return false;
  }
  // The record must name the file really written; a name that does not fit
  // would point the scan page at another file.
  const std::u16string units = twWideToUtf16(twUtf8ToWide(created));
  if (units.size() >= static_cast<size_t>(twTaskDataOstrelZnvControl::kTextUnits)) {
    std::fclose(file);
    unlink(created.c_str());
    printf("Create VRD dump %s failed: name too long\n", created.c_str());
    return false;
  }
  std::fill(std::begin(record.dumpFileName), std::end(record.dumpFileName), u'\0');
  std::copy(units.begin(), units.end(), record.dumpFileName);

  dumpFile = file;
  out_ = std::make_unique<twChunkWriter>(file);
  fileName_ = created;
  recordCount_ = 0;
  recordPending_ = recordOpen_ = false;
  deleteDumpedModels = record.deleteDumppedModel;
  goodEnd_ = 0;
  if (!WriteVrdHeader(kFormatVersion, kEyeRotation, kObjectRotation, machine.substr(0, kMachineChars),
                      FirmwareNumber(firmware))) {
    // No scan starts, so no dump of it: the empty file would only mislead.
    Fail("header");
    unlink(created.c_str());
    abandoned_ = false;
    return false;
  }
  goodEnd_ = out_->Position();
  return true;
}

bool twVrdDumpWriter::BeginRecord(const FrameHeader& frame)
{
  std::lock_guard lock(mutex_);
  if (!dumpFile)
    return true;
  // A frame that was never ended (a stopped frame) is closed without faces
  // so that its lines stay readable.
  if (recordOpen_ && !EndRecordLocked({}))
    return false;
  frame_ = frame;
  scanStartTime = clock_();
  recordPending_ = true;
  return true;
}

bool twVrdDumpWriter::StartPendingRecord()
{
  const FrameHeader& f = frame_;
  const std::array<int32_t, 30> values = {
      0, 0,                                                                   // SSDC
      TurnedResolution(f.resolution), f.resolution[1], TurnedResolution(f.resolution),  // OSER
      f.limits[0], f.limits[1], f.limits[2], f.limits[3], f.limits[4], f.limits[5],  // PCDH
      kTurntableAxis, f.stepsPerTurn, f.frameAngleSteps,                      // XATR
      4600,                                                                   // LTTS
      0,                                                                      // RDCS
      0,                                                                      // CSMS
      1000,                                                                   // PUZS
      0, 0,                                                                   // PPUZ
      f.widthPitchSteps, f.heightPitchSteps,                                  // HCIP
      f.widthMinSteps, f.heightMinSteps, f.heightMinSteps,                    // AERA
      f.widthMaxSteps, f.heightMaxSteps, f.heightMaxSteps,
      f.estimatedSeconds,                                                     // EMIT
      0,                                                                      // DNIK
  };
  recordPending_ = false;
  timePos = WriteVrdScanRecordHeader(values);
  vertexTotal = 0;
  vertexCountPos = WriteVrdVertexBlockStart();
  if (!Flush())
    return Fail("record header");
  recordOpen_ = true;
  return true;
}

bool twVrdDumpWriter::WriteVrdScanLine(std::span<const twZnv::ScanPoint> points)
{
  std::lock_guard lock(mutex_);
  if (!dumpFile)
    return true;
  if (recordPending_ && !StartPendingRecord())
    return false;
  // A line outside a frame has no record to belong to.
  if (!recordOpen_)
    return true;
  if (points.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - vertexTotal))
    return Fail("vertex count");

  // The angle the reader turns back by, from the same two steps values.
  const double angle = frame_.stepsPerTurn != 0
                           ? double(frame_.frameAngleSteps) / double(frame_.stepsPerTurn) * 2.0 * std::numbers::pi
                           : 0.0;
  const double cosA = std::cos(angle), sinA = std::sin(angle);
  const int32_t turned = TurnedResolution(frame_.resolution);
  const double widthScale = frame_.resolution[0] > 0 ? double(turned) / frame_.resolution[0] : 1.0;
  const double depthScale = frame_.resolution[2] > 0 ? double(turned) / frame_.resolution[2] : 1.0;
  // The line goes out in one write: per-value writes cost ten times the
  // disk's own work.
  words_.clear();
  words_.push_back('S');
  for (const twZnv::ScanPoint& p : points) {
    // The driver's (x, y, z) is (width, depth, height) in the turntable's
    // frame; the file keeps (width, height, -depth) as the sensor saw it,
    // turned by the frame's angle, which the reader turns back.
    const double u = double(p.x) * widthScale;
    const double w = -double(p.y) * depthScale;
    words_.insert(words_.end(), {p.valid ? int32_t('V') : int32_t('I'), RoundToSteps(u * cosA - w * sinA), p.z,
                                 RoundToSteps(u * sinA + w * cosA)});
  }
  vertexTotal += static_cast<int32_t>(points.size());
  return out_->I32Array(words_.data(), words_.size()) || Fail("scan line");
}

bool twVrdDumpWriter::EndRecord(std::span<const int32_t> corners)
{
  std::lock_guard lock(mutex_);
  return EndRecordLocked(corners);
}

bool twVrdDumpWriter::EndRecordLocked(std::span<const int32_t> corners)
{
  recordPending_ = false;
  if (!dumpFile || !recordOpen_)
    return true;
  twChunkWriter& out = *out_;
  const int32_t faces = static_cast<int32_t>(std::min<size_t>(corners.size() / 3, std::numeric_limits<int32_t>::max()));
  out.PatchU32(vertexCountPos, static_cast<uint32_t>(vertexTotal));
  WriteVrdVertexBlockEnd();
  WriteVrdFaceBlockStart(faces);
  // In slices, so that a frame of millions of faces needs no second copy.
  constexpr size_t kSliceFaces = 16384;
  for (size_t first = 0; first < static_cast<size_t>(faces) && out.Ok(); first += kSliceFaces) {
    const size_t last = std::min(first + kSliceFaces, static_cast<size_t>(faces));
    words_.clear();
    for (size_t face = first; face < last; ++face)
      words_.insert(words_.end(), {3, corners[3 * face], corners[3 * face + 1], corners[3 * face + 2]});
    out.I32Array(words_.data(), words_.size());
  }
  WriteVrdFaceBlockEnd();
  WriteVrdScanRecordEnd();
  // The wall clock may step back; a negative scan time means nothing.
  const int64_t elapsed = std::clamp<int64_t>(clock_() - scanStartTime, 0, std::numeric_limits<int32_t>::max());
  out.PatchU32(timePos, static_cast<uint32_t>(elapsed));
  if (!Flush())
    return Fail("record end");
  recordOpen_ = false;
  ++recordCount_;
  goodEnd_ = out_->Position();
  return true;
}

bool twVrdDumpWriter::Close()
{
  std::lock_guard lock(mutex_);
  return CloseLocked();
}

bool twVrdDumpWriter::CloseLocked()
{
  bool ok = true;
  if (dumpFile) {
    if (recordOpen_)
      ok = EndRecordLocked({});
    if (ok) {
      WriteVrdNames(recordCount_);
      ok = Flush() || Fail("names");
    }
    if (ok) {
      out_.reset();
      // A deferred write error of the file system shows only here.
      const bool closed = std::fclose(dumpFile) == 0;
      dumpFile = nullptr;
      if (!closed) {
        printf("Write VRD dump %s failed: close\n", fileName_.c_str());
        ok = false;
      }
    }
  }
  recordPending_ = recordOpen_ = false;
  abandoned_ = false;
  return ok;
}

bool twVrdDumpWriter::Fail(const char* what)
{
  printf("Write VRD dump %s failed: %s\n", fileName_.c_str(), what);
  out_.reset();
  if (dumpFile) {
    // Cut what follows the last complete record: a record broken off in the
    // middle would make the reader take coordinates for counts, and could
    // cost the frames before it.
    const int fd = dup(fileno(dumpFile));
    std::fclose(dumpFile);
    if (fd >= 0) {
      if (ftruncate(fd, static_cast<off_t>(goodEnd_)) != 0)
        printf("Write VRD dump %s failed: cannot cut the broken record\n", fileName_.c_str());
      close(fd);
    }
  }
  dumpFile = nullptr;
  recordPending_ = recordOpen_ = false;
  abandoned_ = true;
  return false;
}

bool twVrdDumpWriter::IsOpen() const
{
  std::lock_guard lock(mutex_);
  return dumpFile != nullptr;
}

std::string twVrdDumpWriter::FileName() const
{
  std::lock_guard lock(mutex_);
  return fileName_;
}

bool twVrdDumpWriter::DeleteDumpedModels() const
{
  std::lock_guard lock(mutex_);
  return deleteDumpedModels;
}

int32_t twVrdDumpWriter::RecordCount() const
{
  std::lock_guard lock(mutex_);
  return recordCount_;
}

bool twVrdDumpWriter::Flush() { return out_->Ok() && std::fflush(dumpFile) == 0; }

// --- The format's blocks ----------------------------------------------------------
// Tags are stored as they read in the file, each value little-endian.

namespace {

void Tag(twChunkWriter& out, const char (&tag)[5]) { out.Bytes(tag, 4); }

void Tagged(twChunkWriter& out, const char (&tag)[5], std::initializer_list<int32_t> values)
{
  Tag(out, tag);
  for (int32_t value : values)
    out.I32(value);
}

}  // namespace

bool twVrdDumpWriter::WriteVrdHeader(int32_t version, const double eyeRotation[3], const double objectRotation[3],
                                     std::string_view machine, int32_t firmware)
{
  twChunkWriter& out = *out_;
  out.Bytes(kDocumentLine.data(), kDocumentLine.size());
  out.Bytes("\r\n", 2);
  out.Bytes(kBinaryLine.data(), kBinaryLine.size());
  out.Bytes("\r\n", 2);
  out.U8(0);
  out.Bytes("IIII", 4);

  Tagged(out, "SREV", {version});
  Tag(out, "{RDH");
  Tagged(out, "RLCR", {0, 128, 255});
  Tagged(out, "RLCF", {0, 0, 0});
  Tagged(out, "RLCB", {160, 160, 160});
  Tagged(out, "1LCB", {240, 240, 240});
  Tag(out, "RLCC");
  for (int k = 0; k < 16; ++k)
    out.I32(0x00FFFFFF);
  Tag(out, "TORE");
  for (int k = 0; k < 3; ++k)
    out.F64(eyeRotation[k]);
  Tag(out, "TORO");
  for (int k = 0; k < 3; ++k)
    out.F64(objectRotation[k]);
  Tag(out, "HCAM");
  char name[16] = {};
  std::memcpy(name, machine.data(), std::min(machine.size(), kMachineChars));
  out.Bytes(name, sizeof name);
  Tagged(out, "RVIF", {firmware});
  Tagged(out, "SMRT", {0});
  Tag(out, "RDH}");
  return Flush();
}

uint64_t twVrdDumpWriter::WriteVrdScanRecordHeader(const std::array<int32_t, 30>& values)
{
  // Tags and how many of the values each takes, in file order.
  static constexpr struct {
    char tag[5];
    int count;
  } kBlocks[] = {{"SSDC", 2}, {"OSER", 3}, {"PCDH", 6}, {"XATR", 3}, {"LTTS", 1}, {"RDCS", 1}, {"CSMS", 1},
                 {"PUZS", 1}, {"PPUZ", 2}, {"HCIP", 2}, {"AERA", 6}, {"EMIT", 1}, {"DNIK", 1}};
  twChunkWriter& out = *out_;
  Tag(out, "{CSR");
  uint64_t timeAt = 0;
  size_t next = 0;
  for (const auto& block : kBlocks) {
    Tag(out, block.tag);
    if (std::strcmp(block.tag, "EMIT") == 0)
      timeAt = out.Position();
    for (int k = 0; k < block.count; ++k)
      out.I32(values[next++]);
  }
  Flush();
  return timeAt;
}

uint64_t twVrdDumpWriter::WriteVrdVertexBlockStart()
{
  twChunkWriter& out = *out_;
  Tag(out, "{TRV");
  const uint64_t countAt = out.Position();
  out.I32(0);
  Flush();
  return countAt;
}

bool twVrdDumpWriter::WriteVrdVertexBlockEnd()
{
  Tag(*out_, "TRV}");
  return Flush();
}

bool twVrdDumpWriter::WriteVrdFaceBlockStart(int32_t faces)
{
  Tagged(*out_, "{ECF", {faces});
  return Flush();
}

bool twVrdDumpWriter::WriteVrdFaceBlockEnd()
{
  Tag(*out_, "ECF}");
  return Flush();
}

bool twVrdDumpWriter::WriteVrdScanRecordEnd()
{
  Tag(*out_, "CSR}");
  return Flush();
}

bool twVrdDumpWriter::WriteVrdNames(int32_t frames)
{
  twChunkWriter& out = *out_;
  Tagged(out, "EMAN", {frames});
  for (int32_t k = 1; k <= frames; ++k) {
    const std::string surface = "Surface-" + std::to_string(k);
    out.U8(static_cast<uint8_t>(surface.size()));
    out.Bytes(surface.data(), surface.size());
    out.U8(7);
    out.Bytes("Plane-1", 7);
  }
  return out.Ok();
}
