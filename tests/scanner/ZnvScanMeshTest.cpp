// Scan lines into scan meshes: the callbacks' meshing fed with hand-made
// lines (the cases a real scan rarely shows), then whole previews and scans
// of the stand-in's vase on a real kernel host.  The stand-in runs at pace
// 0 and every wait ends on the scan's finish, so nothing here depends on
// how fast anything runs.

#include "ZnvScannerHost.h"

#include "OstrelZnvControl.h"
#include "twAlignmentField.h"
#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVrdDumpWriter.h"
#include "twVrdParser.h"
#include "twZnvScanMesher.h"
#include "twZnvScanState.h"
#include "twZnvSimReference.h"
#include "twZnvSimSection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cwchar>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>
#include <thread>

namespace {

using Point = twZnv::ScanPoint;
using Record = twTaskDataOstrelZnvControl;

constexpr int kAutoStop = twZnvCode::kFlagScanAutoStop;
constexpr int kFrameStop = twZnvCode::kFlagScanFrameStop;
constexpr int kNextFrame = twZnvCode::kFlagScanNextFrame;

twSurfaceMgr& Meshes(twApp& app) { return *app.GetDataBaseMgr()->GetSurfaceMgr(); }

uint32_t Place(twPointSet& set, int i) { return *static_cast<uint32_t*>(set.GetAttributeElement(39, i)); }

// ---------------------------------------------------------------------------
// The mesher alone, on hand-made lines

class ZnvScanMesher : public testing::Test {
protected:
  ZnvScannerHost scanner{""};
  twApp& app = scanner.Host().App();
  twZnvScanState s;
  twVrdDumpWriter dump;
  twZnvScanMesher mesher{s, dump};

  void SetUp() override
  {
    s.app = &app;
    s.modeInfo.resolution0 = 2032;
    s.modeInfo.resolution1 = 254;
    s.modeInfo.resolution2 = 254;
    s.baseName = L"Part";
    s.planarScan = 1;
    s.previewScan = false;
    s.gridStart = 0;
    s.gridPitch = 10;
    s.gridLines = 4;
    s.linesPerFrame = 4;
    s.frameCount = 1;
    s.scanning = true;
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      app.SetBooleanFlag(flag, false, false);
  }

  // A planar line at `height`: width steps of 8, one inch deep, points
  // from..to valid.
  static std::vector<Point> Planar(int32_t height, int n, int from, int to)
  {
    std::vector<Point> line;
    for (int i = 0; i < n; ++i) {
      const bool valid = i >= from && i <= to;
      line.push_back({i * 8, valid ? -254 : twZnv::kInvalidCoordinate, height, valid ? 1 : 0});
    }
    return line;
  }

  void Feed(const std::vector<Point>& line) { mesher.Line(int32_t(line.size()), line); }

  twTriMesh* Current() { return Meshes(app).FindMesh(s.currentMesh); }
};

TEST_F(ZnvScanMesher, PlanarLineMeshesInnerValidPointsAndNumbersEveryPoint)
{
  s.frameAngle = float(30.0 * std::numbers::pi / 180.0);
  mesher.Start();
  Feed(Planar(0, 10, 2, 7));
  twTriMesh* mesh = Current();
  ASSERT_NE(mesh, nullptr);
  EXPECT_STREQ(mesh->GetName(), L"Part0030");
  twPointSet& v = *mesh->GetPointSetSlot(0);
  ASSERT_EQ(v.GetNumElements(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Place(v, i), uint32_t(3 + i)) << "row 0, columns 3 to 6";
    EXPECT_EQ(v.GetAttr12Value(i), uint32_t(3 + i)) << "the point's number in the dump";
  }
  EXPECT_EQ(s.gridVertexNumber, 10);
  // Position (x / res0, z / res1, -y / res2) in inches.
  EXPECT_NEAR(v.GetPoint(0)->x, 24.0f / 2032.0f, 1e-6f);
  EXPECT_NEAR(v.GetPoint(0)->z, 1.0f, 1e-6f);

  Feed(Planar(10, 10, 0, 9));
  ASSERT_EQ(v.GetNumElements(), 12);
  EXPECT_EQ(Place(v, 4), 65536u + 1u);
  EXPECT_EQ(v.GetAttr12Value(4), 11u);
  EXPECT_EQ(s.gridVertexNumber, 20);
  // The view the frame was seen from, turned by its angle.
  double view[3];
  dynamic_cast<twAlignmentField*>(mesh)->GetLandmark(view, 0);
  EXPECT_NEAR(view[0], -0.5, 1e-6);
  EXPECT_NEAR(view[2], -std::sqrt(3.0) / 2, 1e-6);
}

TEST_F(ZnvScanMesher, TwoEmptyLinesEndTheFrameOnlyOnceAMeshExists)
{
  struct Case {
    const char* name;
    bool rotary;
    int frame, frames;
    bool meshFirst;
    bool autoStop, frameStop, nextFrame;
  };
  const Case cases[] = {
      {"frame 1 of 3", false, 0, 3, true, false, true, true},
      {"frame 3 of 3", false, 2, 3, true, true, false, false},
      {"empty lines before any points", false, 0, 1, false, false, false, false},
      {"rotary", true, 0, 1, true, true, false, false},
      {"rotary, empty lines before any points", true, 0, 1, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    s.currentMesh = -1;
    s.emptyLines = 0;
    s.autoStop = true;
    s.scanFrame = c.frame;
    s.frameCount = c.frames;
    s.planarScan = c.rotary ? 0 : 1;
    // Rotary lines carry their height in y, planar ones in z.
    auto line = [&](int32_t height, bool measured) {
      std::vector<Point> points = Planar(height, 10, measured ? 2 : 1, measured ? 7 : 0);
      if (c.rotary)
        for (Point& p : points)
          p = {p.x, height, p.valid ? 254 : twZnv::kInvalidCoordinate, p.valid};
      return points;
    };
    mesher.Start();
    int32_t height = 0;
    if (c.meshFirst)
      Feed(line(height++ * 10, true));
    Feed(line(height++ * 10, false));
    EXPECT_FALSE(app.GetBooleanFlag(kAutoStop) || app.GetBooleanFlag(kFrameStop)) << "one empty line is no end";
    Feed(line(height++ * 10, false));
    EXPECT_EQ(app.GetBooleanFlag(kAutoStop), c.autoStop);
    EXPECT_EQ(app.GetBooleanFlag(kFrameStop), c.frameStop);
    EXPECT_EQ(app.GetBooleanFlag(kNextFrame), c.nextFrame);
  }
}

// Rows come from the line's height: a repeated, swapped or stray line must
// not shift the lines after it.
TEST_F(ZnvScanMesher, LinesGoToTheRowOfTheirHeightAndBadOnesAreDropped)
{
  mesher.Start();
  const int32_t before = mesher.DroppedLines();
  Feed(Planar(20, 10, 0, 9));
  Feed(Planar(0, 10, 0, 9));
  Feed(Planar(0, 10, 0, 9));   // repeated row
  Feed(Planar(40, 10, 0, 9));  // one pitch above the frame
  Feed(Planar(-10, 10, 0, 9)); // below it
  Feed(Planar(15, 10, 0, 9));  // between rows
  mesher.Line(-1, {});
  mesher.Line(65536, {});
  const std::vector<Point> shortLine = Planar(30, 10, 0, 9);
  mesher.Line(11, shortLine);  // fewer points than reported
  Feed(Planar(10, 10, 0, 9));
  EXPECT_EQ(mesher.DroppedLines() - before, 7);

  twPointSet& v = *Current()->GetPointSetSlot(0);
  std::vector<uint32_t> rows;
  for (int i = 0; i < v.GetNumElements(); ++i)
    if (rows.empty() || rows.back() != Place(v, i) >> 16)
      rows.push_back(Place(v, i) >> 16);
  EXPECT_EQ(rows, (std::vector<uint32_t>{2, 0, 1}));
  EXPECT_EQ(s.gridVertexNumber, 30) << "only placed lines reach the dump";
}

TEST_F(ZnvScanMesher, PreviewInMillimetresAndTheTopOfTheObject)
{
  s.previewScan = true;
  s.planarScan = 0;
  s.scanInInch = false;
  s.modeInfo.resolution0 = 1800;
  s.previewStep = 127;
  s.previewStart = 127;
  s.gridStart = 127;
  s.gridPitch = 127;
  s.gridLines = 10;
  s.topReached = false;
  s.maxRadius = 0;
  s.previewMesh = -1;

  // An empty first line lies below the object: no top, and the preview
  // goes on.
  mesher.Start();
  scanner.TakeMessages();
  Feed({{0, 127, twZnv::kInvalidCoordinate, 0}});
  auto messages = scanner.TakeMessages();
  EXPECT_TRUE(MessagesOf(messages, 1, 128).empty());
  EXPECT_TRUE(MessagesOf(messages, 1, 129).empty());
  EXPECT_FALSE(app.GetBooleanFlag(kAutoStop));

  // One inch from the axis at turntable step 0.
  const std::vector<Point> line{{0, 254, 254, 1}, {900, 254, 127, 1}};
  Feed(line);
  twTriMesh* preview = Meshes(app).FindMesh(s.previewMesh);
  ASSERT_NE(preview, nullptr);
  twPointSet& v = *preview->GetPointSetSlot(0);
  ASSERT_EQ(v.GetNumElements(), 2);
  EXPECT_NEAR(v.GetPoint(0)->x, 0.0f, 1e-4f);
  EXPECT_NEAR(v.GetPoint(0)->y, 25.4f, 1e-4f);
  EXPECT_NEAR(v.GetPoint(0)->z, 25.4f, 1e-4f);
  EXPECT_NEAR(v.GetPoint(1)->z, -12.7f, 1e-4f) << "half a turn";
  EXPECT_FALSE(s.topReached);

  // The first empty line above it is the top, 1.5 inches up; the widths
  // come from the widest radius below it, with a margin.
  Feed({{0, 381, twZnv::kInvalidCoordinate, 0}});
  messages = scanner.TakeMessages();
  auto tops = MessagesOf(messages, 1, 128);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_FLOAT_EQ(tops[0].GetFloat(0), 38.1f);
  EXPECT_EQ(tops[0].GetInt(1), 0);
  EXPECT_EQ(tops[1].GetInt(1), 1);
  ASSERT_EQ(MessagesOf(messages, 1, 129).size(), 1u);
  EXPECT_FLOAT_EQ(MessagesOf(messages, 1, 129)[0].GetFloat(0), -1.2f * 25.4f);
  EXPECT_FLOAT_EQ(MessagesOf(messages, 1, 130)[0].GetFloat(0), 1.2f * 25.4f);
  EXPECT_TRUE(app.GetBooleanFlag(kAutoStop));

  // Further empty lines report nothing more.
  Feed({{0, 508, twZnv::kInvalidCoordinate, 0}});
  EXPECT_TRUE(MessagesOf(scanner.TakeMessages(), 1, 128).empty());
}

// ---------------------------------------------------------------------------
// Whole scans of the stand-in's vase


class ZnvVaseScan : public testing::Test {
protected:
  // A rotary scan of the vase's side, 1 to 3 inches up, every 10 degrees.
  static void RotaryFill(Record& r)
  {
    r.port = 1;
    r.scanKind = 0;
    r.unitInch = true;
    r.rotatePitch = 10.0f;
    r.heightMin = 1.0f;
    r.heightMax = 3.0f;
    r.heightPitch = 0.1f;
  }

  ZnvScannerHost scanner{TW_ZNVDRV, kZnvFast};
  twApp& app = scanner.Host().App();
  std::vector<twMsg> messages;
  twZnvSimReference vase = twZnvSimReference::Vase();

  void SetUp() override
  {
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      app.SetBooleanFlag(flag, false, false);
  }

  // Collects messages until `done` says the scan's end has come; bounded
  // so that a lost finish fails instead of hanging.
  template <class Done>
  bool Until(Done done)
  {
    return scanner.CollectUntil(messages, done);
  }
  bool UntilFinished()
  {
    return Until([&] { return !MessagesOf(messages, 1, 127).empty(); });
  }

  // Error of rotary vertices (inches) against the outermost surface along
  // their ray: RMS and maximum.
  std::pair<double, double> RadialError(twPointSet& v)
  {
    double sum = 0, worst = 0;
    int n = 0;
    twZnvSimSection section;
    for (int i = 0; i < v.GetNumElements(); ++i) {
      const twVec3f p = *v.GetPoint(i);
      vase.Slice(p.y, section);
      double r = 0;
      if (!section.Outermost(std::atan2(double(p.x), double(p.z)), r))
        r = 0;
      const double e = std::hypot(double(p.x), double(p.z)) - r;
      sum += e * e;
      worst = std::max(worst, std::abs(e));
      ++n;
    }
    return {n ? std::sqrt(sum / n) : 1e9, worst};
  }
};

constexpr double kVaseDiagonal = 7.0;  // inches, about the vase's box

TEST_F(ZnvVaseScan, PreviewFindsTheTopWithinOnePitch)
{
  ASSERT_TRUE(scanner.Run(3, [](Record& r) {
    r.port = 1;
    r.unitInch = true;
    r.heightMinSteps = 127;  // above the table, where the vase begins
    r.heightMaxSteps = 8 * 254;
  }));
  ASSERT_TRUE(UntilFinished());
  const auto tops = MessagesOf(messages, 1, 128);
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_EQ(tops[0].GetFloat(0), tops[1].GetFloat(0));
  const double top = twZnvSimReference::kVaseTop + twZnvSimReference::kDomeHeight;
  EXPECT_GT(tops[0].GetFloat(0), top);
  EXPECT_LE(tops[0].GetFloat(0), top + 0.5 + 1e-6);
  const auto low = MessagesOf(messages, 1, 129);
  const auto high = MessagesOf(messages, 1, 130);
  ASSERT_EQ(low.size(), 1u);
  ASSERT_EQ(high.size(), 1u);
  EXPECT_GT(high[0].GetFloat(0), 1.0f);
  EXPECT_EQ(low[0].GetFloat(0), -high[0].GetFloat(0));
  EXPECT_EQ(MessagesOf(messages, 1, 127)[0].GetInt(0), 0);
  EXPECT_TRUE(app.GetBooleanFlag(kAutoStop));
}

// Rows and columns of a rotary mesh's vertices, from their heights and
// their angles (`pitch` degrees apart).
std::pair<size_t, size_t> RowsAndColumns(twPointSet& v, double pitch)
{
  std::set<long> rows, columns;
  for (int i = 0; i < v.GetNumElements(); ++i) {
    const twVec3f p = *v.GetPoint(i);
    rows.insert(std::lround(p.y * 1000.0));
    double degrees = std::atan2(double(p.x), double(p.z)) * 180.0 / std::numbers::pi;
    if (degrees < -1e-3)
      degrees += 360.0;
    columns.insert(std::lround(degrees / pitch) % std::lround(360.0 / pitch));
  }
  return {rows.size(), columns.size()};
}

TEST_F(ZnvVaseScan, RotaryScanMeetsTheVaseAndGoesOntoTheMeshQueue)
{
  struct Case {
    const char* name;
    float endDeg;
    double noise;
    double maxRms;  // over the box diagonal
    bool ring;
  };
  const Case cases[] = {{"full turn", 360.0f, 0.0, 1e-3, true},
                        {"half turn", 180.0f, 0.0, 1e-3, false},
                        {"full turn with noise", 360.0f, 0.004, 2e-3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    ASSERT_TRUE(scanner.Configure(std::string(kZnvFast) + ";noise=" + std::to_string(c.noise)));
    ASSERT_TRUE(scanner.Run(0, [&](Record& r) {
      r.port = 1;
      r.scanKind = 0;
      r.unitInch = true;
      r.rotatePitch = 4.0f;
      r.rotateEndDeg = c.endDeg;
      r.heightMin = 0.5f;
      r.heightMax = 5.0f;
      r.heightPitch = 0.1f;
      r.numOfPlane = 1;
    }));
    ASSERT_TRUE(UntilFinished());
    EXPECT_EQ(MessagesOf(messages, 1, 127)[0].GetInt(0), 1);
    const auto progress = MessagesOf(messages, 1, 124);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back().GetInt(1), progress.back().GetInt(2)) << "the last line is the frame's last";

    twTriMesh* mesh = Meshes(app).PopMeshQueue();
    ASSERT_NE(mesh, nullptr);
    twPointSet& v = *mesh->GetPointSetSlot(0);
    ASSERT_GT(v.GetNumElements(), 1000);
    // A full turn closes its rows into rings; a part turn leaves the
    // grid open between its first and last column.
    const auto [rows, columns] = RowsAndColumns(v, 4.0);
    EXPECT_EQ(size_t(mesh->GetTriSet()->GetNumElements()), (rows - 1) * (c.ring ? columns : columns - 1) * 2);
    // The faces face away from the turntable's axis (y): a scan wound the
    // other way comes out inside out.
    twTriSet& faces = *mesh->GetTriSet();
    int outward = 0, all = 0;
    for (int f = 0; f < faces.GetNumElements(); ++f) {
      if (!faces.IsElementUsed(f))
        continue;
      const int* t = faces.GetFaceVertices(f);
      const twVec3f a = *v.GetPoint(t[0]), u = *v.GetPoint(t[1]) - a, w = *v.GetPoint(t[2]) - a;
      ++all;
      outward += (u.y * w.z - u.z * w.y) * a.x + (u.x * w.y - u.y * w.x) * a.z > 0.0f;
    }
    EXPECT_GE(outward, all * 98 / 100) << outward << " of " << all << " faces face outward";
    const auto [rms, worst] = RadialError(v);
    EXPECT_LT(rms / kVaseDiagonal, c.maxRms);
    if (c.noise == 0.0)
      EXPECT_LT(worst / kVaseDiagonal, 5e-3);
    else
      EXPECT_GT(rms, c.noise / 2) << "the noise reaches the mesh";
  }
}

// A driver that cannot hand over its lines: each is a device fault and
// dropped, and the scan still ends.
TEST_F(ZnvVaseScan, LineThatCannotBeFetchedIsAFaultAndDropped)
{
  ASSERT_TRUE(scanner.Configure(std::string(kZnvFast) + ";error.GetRawScanDataEx=-5"));
  ASSERT_TRUE(scanner.Run(0, [](Record& r) {
    r.port = 1;
    r.scanKind = 0;
    r.rotatePitch = 10.0f;
    r.heightMin = 1.0f;
    r.heightMax = 1.5f;
    r.heightPitch = 0.1f;
  }));
  ASSERT_TRUE(UntilFinished());
  EXPECT_EQ(MessagesOf(messages, 2, 120).size(), 6u);
  EXPECT_EQ(Meshes(app).PopMeshQueue(), nullptr);
}

// The scanner tool's part: a frame that ends early asks for a stop of the
// frame and the next one; the dump then holds every frame's faces.
TEST_F(ZnvVaseScan, PlanarFramesWithAutoStopDumpWhatTheMeshesHold)
{
  const int frames = 4;
  std::vector<int> faces;
  // Per frame, the corners of every face, live positions turned back by
  // the frame's angle: what the dump must hold.
  std::vector<std::vector<twVec3f>> corners(frames);
  for (int frame = 0; frame < frames; ++frame) {
    SCOPED_TRACE(frame);
    messages.clear();
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      app.SetBooleanFlag(flag, false, false);
    const int before = Meshes(app).GetNumObjects();
    ASSERT_TRUE(scanner.Run(0, [&](Record& r) {
      r.port = 1;
      r.scanKind = 1;
      r.unitInch = true;
      r.numOfPlane = frames;
      r.frameIndex = frame;
      r.smartWidthSetting = false;
      r.planarAutoStop = true;
      r.deleteBadFace = true;
      r.widthMin = -3.5f;
      r.widthMax = 3.5f;
      r.widthPitch = 0.05f;
      r.heightMin = 2.0f;  // the lug stands at 2.4 to 3 inches
      r.heightMax = 7.0f;
      r.heightPitch = 0.1f;
      const std::u16string folder = scanner.Host().Folder().u16string();
      std::copy(folder.begin(), folder.end(), r.filePath);
      r.filePath[folder.size()] = 0;
      std::copy_n(u"Part", 5, r.fileBaseFileName);
    }));
    ASSERT_TRUE(Until([&] {
      return app.GetBooleanFlag(kFrameStop) || app.GetBooleanFlag(kNextFrame) ||
             !MessagesOf(messages, 1, 127).empty();
    }));
    if (app.GetBooleanFlag(kFrameStop)) {
      EXPECT_TRUE(scanner.Run(2, [](Record& r) {
        r.port = 1;
        r.scanKind = 1;
      }));
    }
    EXPECT_EQ(app.GetBooleanFlag(kNextFrame), frame + 1 < frames);
    ASSERT_EQ(Meshes(app).GetNumObjects(), before + 1);
    // Positions 0, 800, 1600 and 2400 of 3,200 steps: 0, 90, 180 and 270 degrees.
    EXPECT_EQ(scanner.DriverParam(1).area.turntable, 800 * frame);
    wchar_t name[16];
    std::swprintf(name, 16, L"Part%04d", 90 * frame);
    twTriMesh* mesh = nullptr;
    for (int index = 0; index < 1000 && !mesh; ++index)
      if (twTriMesh* m = Meshes(app).FindMesh(index); m && std::wstring(name) == m->GetName())
        mesh = m;
    ASSERT_NE(mesh, nullptr) << "no frame mesh named by its angle";
    faces.push_back(mesh->GetTriSet()->GetNumElements());
    const double angle = std::numbers::pi / 2 * frame;
    for (int f = 0; f < faces.back(); ++f) {
      const int* corner = mesh->GetTriSet()->GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        const twVec3f p = *mesh->GetPointSetSlot(0)->GetPoint(corner[k]);
        corners[size_t(frame)].push_back(twVec3f(float(p.x * std::cos(angle) - p.z * std::sin(angle)), p.y,
                                                 float(p.x * std::sin(angle) + p.z * std::cos(angle))));
      }
    }
    // The frame lies on the vase in its own frame: each vertex, turned to
    // the sensor, at the depth where the sensor first meets the vase
    // turned to the frame's position.
    twPointSet& v = *mesh->GetPointSetSlot(0);
    twZnvSimSection section, turned;
    double worst = 0;
    for (int i = 0; i < v.GetNumElements(); ++i) {
      const twVec3f p = *v.GetPoint(i);
      const double sx = p.x * std::cos(angle) - p.z * std::sin(angle);
      const double sz = p.x * std::sin(angle) + p.z * std::cos(angle);
      vase.Slice(p.y, section);
      section.TurnToSensor(angle, turned);
      double depth = 1e9;
      turned.FirstFromSensor(sx, depth);
      worst = std::max(worst, std::abs(sz - depth));
    }
    EXPECT_LT(worst / kVaseDiagonal, 5e-3);
  }
  UntilFinished();
  EXPECT_EQ(MessagesOf(messages, 1, 127).back().GetInt(0), 2);
  // Every frame is judged against the sensor's own view: a turned frame
  // keeps about as many faces as the first.
  for (int f : faces) {
    EXPECT_GT(f, 100);
    EXPECT_GT(f, faces[0] / 2);
  }

  std::ifstream in(scanner.Host().Folder() / "Part.vrd", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  twVrdDocument document;
  ASSERT_EQ(twVrdParser::Parse(bytes.str(), document), twVrdParser::Status::Ok);
  ASSERT_EQ(document.scans.size(), size_t(frames));
  for (int f = 0; f < frames; ++f) {
    const twVrdScan& scan = document.scans[size_t(f)];
    ASSERT_EQ(scan.triangles.size(), size_t(faces[size_t(f)]));
    // The dump keeps the frame as the sensor saw it, both turned axes in
    // width steps rounded to the nearest: within a width step of the live
    // frame turned to the sensor.
    double worst = 0;
    for (size_t t = 0; t < scan.triangles.size(); ++t)
      for (int k = 0; k < 3; ++k) {
        const twVec3f d = scan.points[size_t(scan.triangles[t][size_t(k)])];
        const twVec3f live = corners[size_t(f)][t * 3 + size_t(k)];
        worst = std::max({worst, std::abs(double(d.x - live.x)), std::abs(double(d.y - live.y)),
                          std::abs(double(d.z - live.z))});
      }
    EXPECT_LT(worst, 1.0 / 2032.0) << "frame " << f;
  }
}

// A frame leaves the scene only when the dump holds it: a scan that dumps
// nothing keeps its mesh whatever the last dump asked for.
TEST_F(ZnvVaseScan, OnlyADumpedFrameIsDeletedFromTheScene)
{
  auto planar = [&](bool dumping) {
    return [&, dumping](Record& r) {
      r.port = 1;
      r.scanKind = 1;
      r.unitInch = true;
      r.numOfPlane = 1;
      r.smartWidthSetting = false;
      r.widthMin = -3.0f;
      r.widthMax = 3.0f;
      r.widthPitch = 0.1f;
      r.heightMin = 2.0f;
      r.heightMax = 3.0f;
      r.heightPitch = 0.1f;
      r.deleteDumppedModel = true;
      r.autoSaveInOriginalFileFormat = dumping;
      // Options of the finished frame that must leave its mesh usable.
      r.gridNormals = true;
      r.deleteFloater = true;
      const std::u16string folder = scanner.Host().Folder().u16string();
      std::copy(folder.begin(), folder.end(), r.filePath);
      r.filePath[folder.size()] = 0;
      std::copy_n(u"Gone", 5, r.fileBaseFileName);
    };
  };
  const int before = Meshes(app).GetNumObjects();
  ASSERT_TRUE(scanner.Run(0, planar(true)));
  ASSERT_TRUE(UntilFinished());
  EXPECT_EQ(Meshes(app).GetNumObjects(), before) << "dumped, so deleted";
  std::ifstream in(scanner.Host().Folder() / "Gone.vrd", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  twVrdDocument document;
  ASSERT_EQ(twVrdParser::Parse(bytes.str(), document), twVrdParser::Status::Ok);
  ASSERT_EQ(document.scans.size(), 1u);
  EXPECT_GT(document.scans[0].triangles.size(), 100u);

  messages.clear();
  ASSERT_TRUE(scanner.Run(0, planar(false)));
  ASSERT_TRUE(UntilFinished());
  ASSERT_EQ(Meshes(app).GetNumObjects(), before + 1) << "not dumped, so kept";
}

// While someone else holds the application lock the driver's thread only
// parks its lines; the task manager's periodic turn, or a requester
// waiting for the scan's end, applies them.
TEST_F(ZnvVaseScan, LinesParkedUnderAHeldLockAreAppliedByWhoeverHoldsIt)
{
  const auto rotary = RotaryFill;
  // The periodic turn: the scan runs to its end unseen, then the ticks
  // apply every line and the finish.
  ASSERT_TRUE(app.LockBlock());
  ASSERT_TRUE(scanner.Run(0, rotary));
  ASSERT_TRUE(Until([&] {
    app.OnTimer(0);
    return !MessagesOf(messages, 1, 127).empty();
  }));
  app.Unlock();
  twTriMesh* mesh = Meshes(app).PopMeshQueue();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(RowsOf(*mesh), 21u);

  // A requester that holds the lock while it stops the scan applies what
  // was parked and the finish itself, instead of waiting on its own lock.
  messages.clear();
  ASSERT_TRUE(scanner.Configure(std::string(kZnvFast) + ";step=1"));
  ASSERT_TRUE(app.LockBlock());
  ASSERT_TRUE(scanner.Run(0, rotary));
  EXPECT_TRUE(scanner.Run(1, rotary));
  for (const twMsg& m : scanner.TakeMessages())
    messages.push_back(m);
  app.Unlock();
  ASSERT_EQ(MessagesOf(messages, 1, 127).size(), 1u);
  EXPECT_TRUE(MessagesOf(messages, 2, 120).empty()) << "no fault: the stop was answered";
}

// A device that goes silent mid-scan and cannot confirm the stop: the
// lines that came are kept as a finished mesh, and the fault reported.
TEST_F(ZnvVaseScan, SilentDeviceKeepsTheLinesThatCame)
{
  ASSERT_TRUE(scanner.Configure(std::string(kZnvFast) + ";disconnect=10"));
  const auto rotary = RotaryFill;
  ASSERT_TRUE(scanner.Run(0, rotary));
  ASSERT_TRUE(Until([&] { return MessagesOf(messages, 1, 124).size() == 10; }));
  EXPECT_FALSE(scanner.Run(1, rotary));
  for (const twMsg& m : scanner.TakeMessages())
    messages.push_back(m);
  EXPECT_EQ(MessagesOf(messages, 2, 120).size(), 1u);
  EXPECT_EQ(MessagesOf(messages, 1, 0xA005).size(), 2u) << "the stop's and the abandoned scan's";
  twTriMesh* mesh = Meshes(app).PopMeshQueue();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(RowsOf(*mesh), 10u);
  EXPECT_GT(mesh->GetTriSet()->GetNumElements(), 0);
}

TEST_F(ZnvVaseScan, BadLinesFromTheDriverAreDroppedAndCounted)
{
  using Fn = int32_t (*)();
  auto dropped = reinterpret_cast<Fn>(scanner.Host().ModuleExport("twOZnv.so", "twOZnvDroppedLines"));
  ASSERT_NE(dropped, nullptr);
  struct Case {
    const char* fault;
    int drops;
    int rowsLost;
  };
  // Line 5 of 21 (heights 1 to 3 inches by tenths).
  const Case cases[] = {{"", 0, 0},           {"duplicate=5", 1, 0}, {"swap=5", 0, 0}, {"stray=5", 1, 0},
                        {"negative=5", 1, 1}, {"oversize=5", 1, 1},  {"late=5", 1, 1}};
  size_t allRows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    messages.clear();
    ASSERT_TRUE(scanner.Configure(std::string(kZnvFast) + ";" + c.fault));
    const int32_t before = dropped();
    const auto rotary = RotaryFill;
    ASSERT_TRUE(scanner.Run(0, rotary));
    ASSERT_TRUE(UntilFinished());
    // The stop returns once the driver's thread has ended, late line and all.
    scanner.Run(1, rotary);
    twTriMesh* mesh = Meshes(app).PopMeshQueue();
    ASSERT_NE(mesh, nullptr);
    twPointSet& v = *mesh->GetPointSetSlot(0);
    const size_t rows = RowsOf(*mesh);
    if (allRows == 0)
      allRows = rows;
    EXPECT_EQ(rows, allRows - size_t(c.rowsLost));
    EXPECT_LT(RadialError(v).second / kVaseDiagonal, 5e-3) << "no line in another's row";
    EXPECT_EQ(dropped() - before, c.drops);
  }
}

}  // namespace
