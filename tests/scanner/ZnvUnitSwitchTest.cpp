// The unit list turned between the preview and the scan, as the scan page
// turns it: the page's commands run on the scanner task's default record
// (the preview, the limits it reports handed back, the unit switch with its
// conversions of every limit and pitch, then the planar frames as the
// scanner tool asks for them).  A scan taken after a switch must cover the
// shape as one taken in a single unit does: the same faces, the same
// pieces, the same distance to the shape.  The shapes go to the stand-in
// driver as STL files (inches, turntable axis y): a leaning oval column
// with an ear, lifted a little off the table, and the shared scan
// fixture's shape with its overhang and thin parts.  The stand-in runs at
// pace 0 and every wait ends on a message of the scan.

#include "ZnvScanChecks.h"
#include "ZnvScannerHost.h"
#include "twScannedShape.h"

#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twZnvSimReference.h"
#include "twZnvSimSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <set>

namespace {

namespace fs = std::filesystem;
using Record = twTaskDataOstrelZnvControl;

constexpr int kControlTask = 0x8036;
constexpr double kMmPerInch = 25.4;
constexpr int kFrames = 4;

// An oval column 2.2 in high (radii 1.1 and 0.65, its long axis turned off
// the table's axes) with an ear sticking out 0.5 in on one side near its
// top, its lowest point 0.05 in above the table.
twScannedShape::Mesh EaredColumn()
{
  constexpr int kAround = 160, kUp = 44;
  constexpr double kHeight = 2.2, kLift = 0.05, kTurn = 0.4;
  twScannedShape::Mesh mesh;
  const auto vertex = [&](double x, double y, double z) {
    for (double v : {x, y, z})
      mesh.positions.push_back(float(v));
    return int32_t(mesh.VertexCount() - 1);
  };
  // Ring u, corner a (a wraps round).
  const auto at = [&](int a, int u) { return int32_t(u * kAround + a % kAround); };
  for (int u = 0; u <= kUp; ++u)
    for (int a = 0; a < kAround; ++a) {
      const double phi = 2 * std::numbers::pi * a / kAround, t = double(u) / kUp;
      double r = std::hypot(1.1 * std::sin(phi), 0.65 * std::cos(phi));
      const double d = std::remainder(phi - 2.2, 2 * std::numbers::pi) / 0.18, h = (t - 0.7) / 0.12;
      r += 0.5 * std::exp(-d * d - h * h);
      const double x = r * std::sin(phi), z = r * std::cos(phi);
      vertex(x * std::cos(kTurn) + z * std::sin(kTurn), kLift + t * kHeight, -x * std::sin(kTurn) + z * std::cos(kTurn));
    }
  const int32_t low = vertex(0, kLift, 0), high = vertex(0, kLift + kHeight, 0);
  const auto face = [&](int32_t a, int32_t b, int32_t c) { mesh.faces.insert(mesh.faces.end(), {a, b, c}); };
  for (int u = 0; u < kUp; ++u)
    for (int a = 0; a < kAround; ++a) {
      face(at(a, u), at(a + 1, u), at(a + 1, u + 1));
      face(at(a, u), at(a + 1, u + 1), at(a, u + 1));
    }
  for (int a = 0; a < kAround; ++a) {
    face(low, at(a + 1, 0), at(a, 0));
    face(high, at(a, kUp), at(a + 1, kUp));
  }
  return mesh;
}

double Diagonal(const twZnvSimReference& shape)
{
  twVec3d low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
  for (const auto& t : shape.Triangles())
    for (const twVec3d& p : {t.a, t.b, t.c}) {
      low = twVec3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = twVec3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
  return (high - low).Length();
}

// What a scan left in the scene, measured in inches whatever its unit.
struct ScanFigures {
  size_t frames = 0, faces = 0, pieces = 0, vertices = 0;
  // Over the shape's box diagonal: the scan's points to the shape, and the
  // shape's side to the nearest scanned point (what the scan misses).
  double rms = 1e9, gap = 1e9;
  float frameWidths[kFrames][2] = {};  // each frame's width range, inches
};

class ZnvUnitSwitch : public testing::Test {
protected:
  std::unique_ptr<ZnvScannerHost> scanner;
  std::vector<twMsg> messages;
  twZnvSimReference shape;

  void SetUp() override
  {
    scanner = std::make_unique<ZnvScannerHost>(TW_ZNVDRV, kZnvFast);
    Record& r = Defaults();
    r.port = 1;
    r.smartWidthSetting = true;
    r.planarAutoStop = true;
    r.deleteBadFace = true;
    r.deleteFloater = false;
    r.autoSaveInOriginalFileFormat = false;
    r.deleteDumppedModel = false;
  }

  // The stand-in measures the shape of `stl`, which the distances are
  // taken to.
  void UseShape(const fs::path& stl)
  {
    shape = twZnvSimReference();
    ASSERT_TRUE(shape.LoadStl(stl.string()));
    ASSERT_TRUE(scanner->Configure(std::string(kZnvFast) + ";mesh=" + stl.string()));
  }

  twApp& App() { return scanner->Host().App(); }
  twSurfaceMgr& Meshes() { return *scanner->Host().Meshes(); }
  Record& Defaults() { return *scanner->Defaults(); }
  size_t Count(int code) const { return MessagesOf(messages, 1, code).size(); }

  // A command of the task command library: the default record, an
  // operation code, a request run at once.
  bool Request(int op)
  {
    Defaults().opCode = op;
    testing::internal::CaptureStdout();
    const bool done = App().GetTaskMgr()->RunTaskDirect(kControlTask, &Defaults());
    testing::internal::GetCapturedStdout();
    return done;
  }
  void ClearFlags()
  {
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      App().SetBooleanFlag(flag, false, false);
  }

  // The unit list: the record's unit, then every limit and pitch
  // recomputed from its steps in the new unit.
  void SelectUnit(bool inch)
  {
    Defaults().unitInch = inch;
    for (int op : {13, 14, 15, 16, 17, 18})
      EXPECT_TRUE(Request(op));
  }

  // Preview Scan and the page's handling of its finish: the limits it
  // reported go back into the record, and the pitches are set to 0.04 in.
  void Preview()
  {
    const float unit = Defaults().unitInch ? 1.0f : float(kMmPerInch);
    Defaults().heightMax = 1000.0f * unit;
    ASSERT_TRUE(Request(7));
    Defaults().heightMin = 0.0f;
    ASSERT_TRUE(Request(6));
    Defaults().scanKind = 1;
    messages.clear();
    ClearFlags();
    ASSERT_TRUE(Request(3));
    ASSERT_TRUE(scanner->CollectUntil(messages, [&] { return Count(kMsgFinished) > 0; }));
    ASSERT_EQ(Count(kMsgTop), 2u);
    ASSERT_EQ(Count(kMsgWidthMin), 1u);
    Defaults().widthMin = MessagesOf(messages, 1, kMsgWidthMin)[0].GetFloat(0);
    ASSERT_TRUE(Request(9));
    Defaults().widthMax = MessagesOf(messages, 1, kMsgWidthMax)[0].GetFloat(0);
    ASSERT_TRUE(Request(10));
    Defaults().heightMax = MessagesOf(messages, 1, kMsgTop)[0].GetFloat(0);
    ASSERT_TRUE(Request(7));
    Defaults().heightPitch = 0.04f * unit;
    ASSERT_TRUE(Request(8));
    Defaults().widthPitch = 0.04f * unit;
    ASSERT_TRUE(Request(11));
  }

  // Scan: the planar frames one after the other, each ended by its empty
  // lines, as the scanner tool asks for them.
  ScanFigures Scan()
  {
    ScanFigures figures;
    int index = -1;
    Defaults().numOfPlane = kFrames;
    const float toInch = Defaults().unitInch ? 1.0f : float(1.0 / kMmPerInch);
    for (int frame = 0; frame < kFrames; ++frame) {
      Defaults().frameIndex = frame;
      messages.clear();
      ClearFlags();
      EXPECT_TRUE(Request(0));
      // The frame's width range as the scan start posted it.
      EXPECT_TRUE(scanner->CollectUntil(messages, [&] { return Count(kMsgWidthMax) > 0; }));
      EXPECT_EQ(Count(kMsgWidthMin), 1u);
      if (Count(kMsgWidthMin) == 1 && Count(kMsgWidthMax) == 1) {
        figures.frameWidths[frame][0] = MessagesOf(messages, 1, kMsgWidthMin)[0].GetFloat(0) * toInch;
        figures.frameWidths[frame][1] = MessagesOf(messages, 1, kMsgWidthMax)[0].GetFloat(0) * toInch;
      }
      EXPECT_TRUE(scanner->CollectUntil(messages, [&] {
        return App().GetBooleanFlag(kFrameStop) || App().GetBooleanFlag(kNextFrame) || Count(kMsgFinished) > 0;
      }));
      if (App().GetBooleanFlag(kFrameStop)) {
        EXPECT_TRUE(Request(2));
      }
    }
    EXPECT_TRUE(scanner->CollectUntil(messages, [&] { return Count(kMsgFinished) > 0; }));

    twZnvSimSection section;
    double sum = 0;
    std::vector<twVec3d> scanned;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index)) {
      // The scene holds this scan's frames only: the scan start took the
      // preview away.
      twTriMesh& mesh = *Meshes().FindMesh(index);
      ++figures.frames;
      figures.faces += size_t(mesh.GetTriSet()->GetNumLiveElements());
      figures.pieces += Pieces(mesh);
      twPointSet& points = *mesh.GetPointSetSlot(0);
      for (int v = 0; v < points.GetNumElements(); ++v) {
        if (!points.IsElementUsed(v))
          continue;
        const twVec3f p = *points.GetPoint(v);
        const double d = DistanceTo(shape, twVec3d(p.x * toInch, p.y * toInch, p.z * toInch), section);
        sum += d * d;
        ++figures.vertices;
        scanned.emplace_back(p.x * toInch, p.y * toInch, p.z * toInch);
      }
    }
    if (figures.vertices > 0)
      figures.rms = std::sqrt(sum / double(figures.vertices)) / Diagonal(shape);
    figures.gap = Gap(scanned) / Diagonal(shape);
    return figures;
  }

  // Root mean square of the distance from the shape's side to the nearest
  // of `scanned` (inches).
  double Gap(const std::vector<twVec3d>& scanned) const
  {
    if (scanned.empty())
      return 1e9;
    double sum = 0;
    const std::vector<twVec3d> samples = SideSamples(shape, 150);
    for (const twVec3d& s : samples) {
      double best = 1e18;
      for (const twVec3d& p : scanned)
        best = std::min(best, (p - s).Dot(p - s));
      sum += best;
    }
    return std::sqrt(sum / double(samples.size()));
  }

  void ClearScene()
  {
    std::vector<int> all;
    int index = -1;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
      all.push_back(index);
    for (int i : all)
      Meshes().DeleteObject(i, false);
  }
};

// Each row: a shape, the unit of the preview and the unit of the scan.  The
// scan in one unit is the measure of the one after a switch.
TEST_F(ZnvUnitSwitch, FramesAfterASwitchCoverTheShapeAsInOneUnit)
{
  const fs::path eared = scanner->Host().Folder() / "eared.stl";
  ASSERT_TRUE(twScannedShape::WriteBinaryStl(eared, EaredColumn()));
  // The shared scan fixture's shape: an overhanging cap, a handle, a lobe,
  // a thin fin and a thin rod.
  const fs::path parts = scanner->Host().Folder() / "parts.stl";
  ASSERT_TRUE(twScannedShape::WriteBinaryStl(parts, twScannedShape::MakeShape()));
  struct Case {
    const char* name;
    fs::path stl;
    bool previewInch, scanInch;
  };
  const Case cases[] = {{"eared column, inch to mm", eared, true, false},
                        {"eared column, mm to inch", eared, false, true},
                        {"shape with parts, inch to mm", parts, true, false},
                        {"shape with parts, mm to inch", parts, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseShape(c.stl);
    SelectUnit(c.scanInch);
    Preview();
    const ScanFigures plain = Scan();
    ClearScene();

    SelectUnit(c.previewInch);
    Preview();
    SelectUnit(c.scanInch);
    EXPECT_EQ(Defaults().unitInch, c.scanInch);
    const ScanFigures switched = Scan();
    ClearScene();

    std::printf("[figures] %s: one unit %zu faces in %zu pieces, rms %.3f%% gap %.2f%% of the diagonal; "
                "after the switch %zu faces in %zu pieces, rms %.3f%% gap %.2f%%\n",
                c.name, plain.faces, plain.pieces, 100 * plain.rms, 100 * plain.gap, switched.faces,
                switched.pieces, 100 * switched.rms, 100 * switched.gap);
    ASSERT_EQ(plain.frames, size_t(kFrames));
    ASSERT_EQ(switched.frames, size_t(kFrames));
    EXPECT_GT(plain.faces, 5000u);
    EXPECT_NEAR(double(switched.faces), double(plain.faces), 0.03 * double(plain.faces));
    EXPECT_EQ(switched.pieces, plain.pieces);
    EXPECT_NEAR(switched.rms, plain.rms, 0.1 * plain.rms + 1e-4);
    EXPECT_NEAR(switched.gap, plain.gap, 0.1 * plain.gap + 1e-4);
    // Each frame spans the same width of the table, to a width pitch.
    for (int f = 0; f < kFrames; ++f) {
      for (int k = 0; k < 2; ++k)
        EXPECT_NEAR(switched.frameWidths[f][k], plain.frameWidths[f][k], 0.041) << "frame " << f << " end " << k;
    }
  }
}

}  // namespace
