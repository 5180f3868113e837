// What a user is left with after scanning a known shape, held against the
// shape: the preview's limits, four planar frames as scanned, the same
// frames read back from the scan's dump as the scan page reads them, and a
// rotary scan finished as the scanner tool finishes it.  The shapes are
// written here as STL files for the stand-in driver (inches, turntable axis
// y): a barrel with a lug on one side, standing on the table or lifted a
// little above it, and the stand-in's own vase.  Distances are taken in the
// horizontal cross-section at each point's height (every scan ray is
// horizontal); coverage is the share of the shape's side surface with a
// scanned point near it.  The stand-in runs at pace 0 and every wait ends
// on a message of the scan, so nothing here depends on timing.

#include "ZnvScanChecks.h"
#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twImportExportData.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDeleteMesh.h"
#include "twTaskDataMeshFaceFeatureSelect.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twZnvSimReference.h"
#include "twZnvSimSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;
using Record = twTaskDataOstrelZnvControl;

// The stand-in's planar and height resolutions (steps per inch).
constexpr double kDepthStep = 1.0 / 254.0;
constexpr double kWidthStep = 1.0 / 2032.0;
constexpr double kPreviewStep = 0.5;  // the preview scans every half inch

// A point of the shape's side is covered when a scanned vertex lies this
// close: a little over the coarsest grid spacing of the scans below.
constexpr double kCoverRadius = 0.08;

// ---------------------------------------------------------------------------
// Shapes

struct Shape {
  std::string name;
  twZnvSimReference reference;
  fs::path stl;  // empty: the stand-in's built-in vase
  double bottom = 0, top = 0, radius = 0;
};

void WriteStl(const fs::path& path, const twZnvSimReference& ref)
{
  std::ofstream out(path, std::ios::binary);
  char header[80] = {};
  out.write(header, 80);
  const uint32_t count = uint32_t(ref.Triangles().size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const auto& t : ref.Triangles()) {
    const float values[12] = {0, 0, 0, float(t.a.x), float(t.a.y), float(t.a.z), float(t.b.x), float(t.b.y),
                              float(t.b.z), float(t.c.x), float(t.c.y), float(t.c.z)};
    out.write(reinterpret_cast<const char*>(values), sizeof values);
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
}

// A barrel 2.6 in high whose cross-section bulges into a smooth lug on one
// side (off every axis, so that a frame turned the wrong way shows), with
// flat caps; its lowest point at `lift` above the table.
Shape LugBarrel(const fs::path& folder, double lift)
{
  constexpr int kAround = 144, kUp = 40;
  constexpr double kHeight = 2.6, kLugAt = 0.6, kLugWidth = 0.45, kLugOut = 0.45;
  Shape s;
  s.name = lift > 0 ? "lifted lug barrel" : "lug barrel on the table";
  const auto radius = [&](double phi, double t) {
    double d = std::remainder(phi - kLugAt, 2 * std::numbers::pi) / kLugWidth;
    return (0.9 + 0.35 * std::sin(std::numbers::pi * t)) * (1.0 + kLugOut * std::exp(-d * d));
  };
  const auto at = [&](int a, int u) {
    const double phi = 2 * std::numbers::pi * a / kAround, t = double(u) / kUp;
    const double r = radius(phi, t);
    s.radius = std::max(s.radius, r);
    return twVec3d(r * std::sin(phi), lift + t * kHeight, r * std::cos(phi));
  };
  for (int u = 0; u < kUp; ++u)
    for (int a = 0; a < kAround; ++a) {
      const twVec3d p00 = at(a, u), p10 = at(a + 1, u), p11 = at(a + 1, u + 1), p01 = at(a, u + 1);
      s.reference.Add(p00, p10, p11);
      s.reference.Add(p00, p11, p01);
    }
  const twVec3d low(0, lift, 0), high(0, lift + kHeight, 0);
  for (int a = 0; a < kAround; ++a) {
    s.reference.Add(low, at(a + 1, 0), at(a, 0));
    s.reference.Add(high, at(a, kUp), at(a + 1, kUp));
  }
  s.reference.Finish();
  s.bottom = lift;
  s.top = lift + kHeight;
  s.stl = folder / (lift > 0 ? "lifted.stl" : "resting.stl");
  WriteStl(s.stl, s.reference);
  return s;
}

Shape Vase()
{
  Shape s;
  s.name = "vase";
  s.reference = twZnvSimReference::Vase();
  s.bottom = twZnvSimReference::kVaseBottom;
  s.top = -1e9;
  for (const auto& t : s.reference.Triangles())
    for (const twVec3d& p : {t.a, t.b, t.c}) {
      s.top = std::max(s.top, p.y);
      s.radius = std::max(s.radius, std::hypot(p.x, p.z));
    }
  return s;
}

// ---------------------------------------------------------------------------
// Measures

double BoxDiagonal(const Shape& shape)
{
  twVec3d low(1e9, 1e9, 1e9), high(-1e9, -1e9, -1e9);
  for (const auto& t : shape.reference.Triangles())
    for (const twVec3d& p : {t.a, t.b, t.c}) {
      low = twVec3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
      high = twVec3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
  return (high - low).Length();
}

// Distance of a point to the shape in the horizontal plane through it.
class ShapeDistance {
public:
  explicit ShapeDistance(const Shape& shape) : shape_(shape) {}
  double To(const twVec3f& p) { return DistanceTo(shape_.reference, twVec3d(p), section_); }

private:
  const Shape& shape_;
  twZnvSimSection section_;
};

struct Fit {
  double rms = 0, worst = 0;  // inches
  size_t points = 0;
};

Fit FitOf(const Shape& shape, const std::vector<twVec3f>& points)
{
  ShapeDistance distance(shape);
  Fit fit;
  double sum = 0;
  for (const twVec3f& p : points) {
    const double d = distance.To(p);
    sum += d * d;
    fit.worst = std::max(fit.worst, d);
  }
  fit.points = points.size();
  fit.rms = points.empty() ? 1e9 : std::sqrt(sum / double(points.size()));
  return fit;
}

// Points of the shape's side, 400 a square inch.
std::vector<twVec3d> SideSamples(const Shape& shape) { return ::SideSamples(shape.reference, 400); }

double Coverage(const Shape& shape, const std::vector<twVec3f>& scanned)
{
  const auto key = [](double x, double y, double z) {
    const auto c = [](double v) { return int64_t(std::floor(v / kCoverRadius)) & 0x1FFFFF; };
    return (c(x) << 42) | (c(y) << 21) | c(z);
  };
  std::unordered_map<int64_t, std::vector<twVec3f>> grid;
  for (const twVec3f& p : scanned)
    grid[key(p.x, p.y, p.z)].push_back(p);
  const std::vector<twVec3d> samples = SideSamples(shape);
  size_t covered = 0;
  for (const twVec3d& s : samples) {
    bool near = false;
    for (int dx = -1; dx <= 1 && !near; ++dx)
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dz = -1; dz <= 1 && !near; ++dz) {
          auto it = grid.find(key(s.x + dx * kCoverRadius, s.y + dy * kCoverRadius, s.z + dz * kCoverRadius));
          if (it == grid.end())
            continue;
          for (const twVec3f& p : it->second)
            if ((twVec3d(p) - s).Length() < kCoverRadius) {
              near = true;
              break;
            }
        }
    covered += near;
  }
  return samples.empty() ? 0 : double(covered) / double(samples.size());
}

std::vector<twVec3f> Vertices(twTriMesh& mesh)
{
  std::vector<twVec3f> points;
  twPointSet& set = *mesh.GetPointSetSlot(0);
  for (int v = 0; v < set.GetNumElements(); ++v)
    if (set.IsElementUsed(v))
      points.push_back(*set.GetPoint(v));
  return points;
}

size_t ZeroAreaFaces(twTriMesh& mesh)
{
  const std::vector<twVec3f> c = FaceCorners(mesh);
  size_t zero = 0;
  for (size_t i = 0; i + 2 < c.size(); i += 3)
    zero += (twVec3d(c[i + 1]) - twVec3d(c[i])).Cross(twVec3d(c[i + 2]) - twVec3d(c[i])).Length() == 0.0;
  return zero;
}

// ---------------------------------------------------------------------------
// The scans

class ZnvScanTrust : public testing::Test {
protected:
  std::unique_ptr<ZnvScannerHost> scanner;
  std::vector<twMsg> messages;

  void SetUp() override
  {
    scanner = std::make_unique<ZnvScannerHost>(TW_ZNVDRV, kZnvFast, std::vector<std::string>{TW_VRD_MODULE},
                                               std::vector<std::string>{TW_MESH_SELECTION_PLUGIN});
  }
  twApp& App() { return scanner->Host().App(); }
  twSurfaceMgr& Meshes() { return *scanner->Host().Meshes(); }
  size_t Count(int code) const { return MessagesOf(messages, 1, code).size(); }
  bool UntilFinished()
  {
    return scanner->CollectUntil(messages, [&] { return Count(kMsgFinished) > 0; });
  }
  void ClearFlags()
  {
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      App().SetBooleanFlag(flag, false, false);
  }
  std::set<int> MeshIndices()
  {
    std::set<int> found;
    int index = -1;
    for (bool more = Meshes().GetFirstObjectIndex(&index); more; more = Meshes().GetNextObjectIndex(&index))
      found.insert(index);
    return found;
  }
  // By index and name: a scan start deletes the preview mesh, whose index
  // the first frame may take again.
  std::set<std::pair<int, std::wstring>> MeshNames()
  {
    std::set<std::pair<int, std::wstring>> found;
    for (int index : MeshIndices())
      found.emplace(index, Meshes().FindMesh(index)->GetName());
    return found;
  }
  std::vector<twTriMesh*> MeshesAfter(const std::set<std::pair<int, std::wstring>>& before)
  {
    std::vector<twTriMesh*> added;
    for (const auto& entry : MeshNames())
      if (!before.count(entry))
        added.push_back(Meshes().FindMesh(entry.first));
    return added;
  }

  void UseShape(const Shape& shape)
  {
    ASSERT_TRUE(scanner->Configure(std::string(kZnvFast) + (shape.stl.empty() ? "" : ";mesh=" + shape.stl.string())));
  }

  // What the scan page takes from a preview: the top and the two widths,
  // when they came.
  struct Preview {
    bool top = false, widths = false;
    float upper = 0, widthMin = 0, widthMax = 0;
    size_t tops = 0, widthReports = 0;  // messages 128 and 129
  };
  Preview RunPreview()
  {
    messages.clear();
    ClearFlags();
    EXPECT_TRUE(scanner->Run(3, [](Record& r) {
      r.port = 1;
      r.unitInch = true;
      r.heightMin = 0;
      r.heightMax = 1000;
    }));
    EXPECT_TRUE(UntilFinished());
    Preview p;
    for (const twMsg& m : messages) {
      if (m.msgClass != 1)
        continue;
      if (m.code == kMsgTop) {
        p.top = true;
        p.upper = m.GetFloat(0);
        ++p.tops;
      } else if (m.code == kMsgWidthMin) {
        p.widths = true;
        ++p.widthReports;
        p.widthMin = m.GetFloat(0);
      } else if (m.code == kMsgWidthMax) {
        p.widthMax = m.GetFloat(0);
      }
    }
    return p;
  }

  // Four planar frames with the scan page's options after `preview`: the
  // width of each frame from the preview, frames ending on empty lines,
  // bad faces deleted, every frame dumped and kept.
  std::vector<twTriMesh*> RunPlanar(const Preview& preview, float heightMin, fs::path& dump)
  {
    constexpr int kFrames = 4;
    const auto before = MeshNames();
    for (int frame = 0; frame < kFrames; ++frame) {
      messages.clear();
      ClearFlags();
      EXPECT_TRUE(scanner->Run(0, [&](Record& r) {
        r.port = 1;
        r.scanKind = 1;
        r.unitInch = true;
        r.numOfPlane = kFrames;
        r.frameIndex = frame;
        r.smartWidthSetting = true;
        r.planarAutoStop = true;
        r.deleteBadFace = true;
        // Floaters go after the frame is dumped: kept here, so that the
        // frame read back is the live one face for face.
        r.deleteFloater = false;
        r.autoSaveInOriginalFileFormat = true;
        r.deleteDumppedModel = false;
        r.widthMin = preview.widthMin;
        r.widthMax = preview.widthMax;
        r.widthPitch = 0.04f;
        r.heightMin = heightMin;
        r.heightMax = preview.upper;
        r.heightPitch = 0.04f;
        const std::u16string folder = scanner->Host().Folder().u16string();
        std::fill(std::begin(r.filePath), std::end(r.filePath), u'\0');
        std::copy(folder.begin(), folder.end(), r.filePath);
        const std::u16string base = u"Trust";
        std::fill(std::begin(r.fileBaseFileName), std::end(r.fileBaseFileName), u'\0');
        std::copy(base.begin(), base.end(), r.fileBaseFileName);
      }));
      if (scanner->LastRecord().dumpFileName[0] != 0)
        dump = fs::path(std::u16string(scanner->LastRecord().dumpFileName));
      EXPECT_TRUE(scanner->CollectUntil(messages, [&] {
        return App().GetBooleanFlag(kFrameStop) || App().GetBooleanFlag(kNextFrame) || Count(kMsgFinished) > 0;
      }));
      if (App().GetBooleanFlag(kFrameStop)) {
        EXPECT_TRUE(scanner->Run(2, [](Record& r) {
          r.port = 1;
          r.scanKind = 1;
        }));
      }
    }
    EXPECT_TRUE(UntilFinished());
    return MeshesAfter(before);
  }

  // The dump read back as the scan page reads it.
  std::vector<twTriMesh*> ReadBack(const fs::path& dump)
  {
    const auto before = MeshNames();
    twImportExportData request = FileIOHost::Request(dump);
    request.asMesh = 1;
    EXPECT_TRUE(scanner->Host().Import(request));
    return MeshesAfter(before);
  }

  // A full turn, finished as the scanner tool finishes a rotary mesh with
  // the page's default options (bad faces and floaters deleted).
  twTriMesh* RunRotary(float heightMin, float heightMax, float heightPitch, float turnPitch)
  {
    messages.clear();
    ClearFlags();
    EXPECT_TRUE(scanner->Run(0, [&](Record& r) {
      r.port = 1;
      r.scanKind = 0;
      r.unitInch = true;
      r.numOfPlane = 1;
      r.heightMin = heightMin;
      r.heightMax = heightMax;
      r.heightPitch = heightPitch;
      r.rotatePitch = turnPitch;
      r.deleteBadFace = true;
      r.deleteFloater = true;
      r.autoSaveInOriginalFileFormat = false;
    }));
    EXPECT_TRUE(UntilFinished());
    twTriMesh* mesh = Meshes().PopMeshQueue();
    if (!mesh)
      return nullptr;
    // The deletion may take the whole mesh when nothing but floaters is left.
    const int index = mesh->GetIndex();
    DeleteFloaters(index);
    return Meshes().FindMesh(index);
  }

  void DeleteFloaters(int index)
  {
    twTaskMgr* tasks = App().GetTaskMgr();
    auto* select = dynamic_cast<twTaskDataMeshFaceFeatureSelect*>(tasks->CreateTaskData(0x2003));
    auto* remove = dynamic_cast<twTaskDataDeleteMesh*>(tasks->CreateTaskData(twTaskDataDeleteMesh::kTaskId));
    ASSERT_TRUE(select && remove);
    select->AddRef();
    remove->AddRef();
    select->opCode = 2;
    select->selectionMode = 46;
    select->meshIndex = index;
    if (tasks->RunTaskDirect(0x2003, select)) {
      remove->opCode = 2;
      tasks->RunTaskDirect(twTaskDataDeleteMesh::kTaskId, remove);
    }
    select->Release();
    remove->Release();
  }
};

TEST_F(ZnvScanTrust, ScansOfKnownShapesLieOnTheShape)
{
  const fs::path folder = scanner->Host().Folder();
  const Shape shapes[] = {LugBarrel(folder, 0.0), LugBarrel(folder, 0.05), Vase()};
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    UseShape(shape);
    const double diagonal = BoxDiagonal(shape);

    // The preview: a top above the shape by at most two of its lines, and
    // widths that take in the whole shape.
    const Preview preview = RunPreview();
    EXPECT_TRUE(preview.top && preview.widths) << "the preview reported no limits";
    // One report, from the lines that saw the shape: an empty line below
    // it (the table, a lifted shape's gap) is no top.
    EXPECT_EQ(preview.tops, 2u);
    EXPECT_EQ(preview.widthReports, 1u);
    std::printf("[figures] %s: preview top %.3f (shape %.3f), widths %.3f..%.3f (radius %.3f)\n", shape.name.c_str(),
                preview.upper, shape.top, preview.widthMin, preview.widthMax, shape.radius);
    EXPECT_GE(preview.upper, shape.top);
    EXPECT_LE(preview.upper, shape.top + 2 * kPreviewStep);
    EXPECT_LE(preview.widthMin, -shape.radius);
    EXPECT_GE(preview.widthMax, shape.radius);

    // Four planar frames, left in one coordinate frame on the shape.
    fs::path dump;
    const std::vector<twTriMesh*> live = RunPlanar(preview, 0.0f, dump);
    ASSERT_EQ(live.size(), 4u);
    std::vector<twVec3f> all;
    for (twTriMesh* frame : live) {
      SCOPED_TRACE(frame->GetName());
      const std::vector<twVec3f> points = Vertices(*frame);
      const Fit fit = FitOf(shape, points);
      EXPECT_GT(points.size(), 500u);
      EXPECT_LT(fit.worst, 1.5 * kDepthStep);
      all.insert(all.end(), points.begin(), points.end());
    }
    const Fit liveFit = FitOf(shape, all);
    const double liveCover = Coverage(shape, all);

    // The dump read back frame for frame: the live frame's faces on the
    // live frame's corners, within half a step, and no face without area.
    const std::vector<twTriMesh*> read = ReadBack(dump);
    ASSERT_EQ(read.size(), live.size());
    double apart = 0;
    size_t zero = 0;
    std::vector<twVec3f> readPoints;
    for (size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      const std::vector<twVec3f> back = FaceCorners(*read[i]);
      const std::vector<twVec3f> kept = FaceCorners(*live[i]);
      EXPECT_EQ(back.size(), kept.size());
      for (size_t k = 0; k < std::min(back.size(), kept.size()); ++k)
        apart = std::max(apart, (twVec3d(back[k]) - twVec3d(kept[k])).Length());
      zero += ZeroAreaFaces(*read[i]);
      const std::vector<twVec3f> points = Vertices(*read[i]);
      readPoints.insert(readPoints.end(), points.begin(), points.end());
    }
    EXPECT_LT(apart, 0.5 * kDepthStep);
    EXPECT_EQ(zero, 0u);
    const Fit readFit = FitOf(shape, readPoints);
    const double readCover = Coverage(shape, readPoints);

    // A full turn of the same shape, the height pitch as fine as the
    // scanner goes (cells eight times wider than high) and as coarse as the
    // planar frames: at least what the planar frames cover, in a few pieces
    // once the floaters are gone.  The vase's lug is a block whose sides
    // lie along the turntable's radii: a turn sees them only edge-on, so
    // there it may miss what the frames see of them.
    const double lugSides = shape.stl.empty() ? 0.02 : 0.0;
    double rotaryCover = 1, rotaryRms = 0, rotaryWorst = 0;
    size_t pieces = 0;
    for (const float heightPitch : {float(kDepthStep), 0.04f}) {
      SCOPED_TRACE(heightPitch);
      twTriMesh* rotary = RunRotary(0.0f, preview.upper, heightPitch, 1.0f);
      ASSERT_NE(rotary, nullptr) << "nothing left of the scan";
      const std::vector<twVec3f> turned = Vertices(*rotary);
      const Fit fit = FitOf(shape, turned);
      const double cover = Coverage(shape, turned);
      const size_t parts = Pieces(*rotary);
      EXPECT_GE(cover, liveCover - lugSides);
      EXPECT_LE(parts, 3u);
      EXPECT_LT(fit.worst, 1.5 * kDepthStep);
      rotaryCover = std::min(rotaryCover, cover);
      rotaryRms = std::max(rotaryRms, fit.rms);
      rotaryWorst = std::max(rotaryWorst, fit.worst);
      pieces = std::max(pieces, parts);
    }

    std::printf("[figures] %s: planar live cover %.1f%% rms %.2e max %.2e; dump cover %.1f%% rms %.2e max %.2e, "
                "read back vs live %.2e in, %zu zero-area faces; rotary cover %.1f%% rms %.2e max %.2e, %zu pieces "
                "(over the box diagonal %.3f in)\n",
                shape.name.c_str(), 100 * liveCover, liveFit.rms / diagonal, liveFit.worst / diagonal, 100 * readCover,
                readFit.rms / diagonal, readFit.worst / diagonal, apart, zero, 100 * rotaryCover,
                rotaryRms / diagonal, rotaryWorst / diagonal, pieces, diagonal);

    // The next shape starts from an empty scene.
    for (int index : MeshIndices())
      Meshes().DeleteObject(index, false);
  }
}

// A preview that never sees the object (here it stands above the scanner's
// height range) reports no limits: the scan page keeps its own.
TEST_F(ZnvScanTrust, APreviewThatSeesNothingReportsNoLimits)
{
  UseShape(LugBarrel(scanner->Host().Folder(), 9.0));
  const Preview preview = RunPreview();
  EXPECT_EQ(Count(kMsgFinished), 1u);
  EXPECT_FALSE(preview.top);
  EXPECT_FALSE(preview.widths);
  EXPECT_EQ(Count(kMsgWidthMax), 0u);
}

}  // namespace
