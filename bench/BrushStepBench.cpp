// A brush stroke over a scanned sphere of 500,000 faces (and of 50,000,
// for what grows with the mesh), through the kernel's C interface as the
// desktop program drives it: the face, weighted, smooth, sculpt and paint
// brushes of twMesh (sphere brushes 0x3023, 0x3059, 0x305E, 0x306C,
// 0x3073), footprints of about 500 and 5,000 vertices, a press and a
// 200-step stroke of twApi_OnMouseDrag about one pixel at a time along the
// equator where it faces the eye (the UV sphere's vertices are evenly spaced
// there; across a pole one radius would hold footprints of very different
// sizes).  Each step is timed whole (the pick, the selection task's brush,
// the editing task and the redraw the tool asks for).
//
// The step split: the same 200 positions run again through the three tasks
// a step requests, each timed by itself with records filled as the brushes
// fill theirs: the pick (0x2000), the selection task (0x2002, operation 5
// with the clearing step it starts with, or 6 for the face brush) and the
// editing task (0x200C, 0x200D, 0x2011; none for the face and weighted
// brushes).  Their sum per step is the kernel's work, which is what the
// peer is compared with; what is left of the step is the redraw, printed
// apart with each phase's share.  What grows with the
// mesh and not with the footprint, the clearing step (operation 22 zeroes
// attribute 31 on every vertex and clears the face selection), is timed
// alone and printed with its share of the selection task.  Each position
// is then run again, the three tasks timed a second time straight after an
// untimed first run: the warm figures, printed apart, tell how much of the
// split is the cold caches the redraw of the whole scene leaves behind.
//
// The peer, in the same run: a plain loop over flat arrays (positions,
// normals, colours, the vertex rings and vertex fans, copied from the
// kernel's mesh untimed) that gathers the same footprint from the hit face
// (the picked face's vertices inside the sphere, then outward over ring
// neighbours), selects the faces around it (as every brush's selection
// task does: those faces are the footprint the quality check compares),
// weighs it with the same 1024-entry profile, makes the same weighted
// update (Laplacian step, offset along the normals, colour blend) and
// refreshes the normals of the faces and vertices it moved.  It starts
// from the face and point the kernel's pick found at each position and is
// timed the same two ways as the kernel's tasks: cold, each step straight
// after the same full redraw of the scene (what that redraw evicts is the
// peer's own arrays, as it is the kernel's mesh for the kernel), and warm,
// each step straight after an untimed run of the same step.  The goal
// figure is the cold ratio, the kernel's cold split against the peer's cold
// step: both as a user's stroke meets them, a step after each redraw.  The
// warm ratio sets the two against each other with their caches full.
//
// Quality first, which ends the run with a failure: at one stroke position
// of every brush and footprint the kernel's footprint (the faces around the
// vertices found), its weights (within 1e-6) and the positions after one
// step (within 1e-5; colours within one unit) equal the peer's.  Nothing
// here asserts anything about time; the goals printed beside the figures
// are the kernel's work within 3 times the peer's (cold against cold), and
// the same footprint on the 500,000-face sphere within 1.2 times of the
// 50,000-face one.
// TW_BENCH_FACES=N runs spheres of N and N / 10 faces instead;
// TW_BENCH_BRUSH=word runs only the brushes whose name holds the word;
// TW_BENCH_FOOT=500 or 5000 only that footprint.

#include "BenchRun.h"
#include "KernelMesh.h"
#include "NoisySphere.h"
#include "RenderBenchHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCameraOp.h"
#include "twTaskDataMeshSelection.h"
#include "twTaskDataPaintMeshAttribute.h"
#include "twTaskDataSculptMesh.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"
#include "twVec4.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

// Named: the sources of the program share unity batches.
namespace brush_step_bench {

constexpr int kHeight = RenderBenchHost::kHeight;
constexpr uint32_t kSeed = 20240;
constexpr int kSteps = 200;
// A side view: it looks across the sphere's axis (z), at its equator.
constexpr int kSideView = 7;
constexpr int kMeshSelectionTool = 0x3000;
constexpr int kPositions = 27;
constexpr int kWeights = 31;
constexpr int kColours = 33;
constexpr int kStrokeMaxima = 17;
constexpr int kFlagWeightScale = 0x41000;
constexpr int kFlagStrength = 0x44000;
constexpr int kFlagOffset = 0x44001;
constexpr int kFlagSphereRadius = 0x44002;
constexpr int kFlagPaintMethod = 0x24000;
constexpr int kFlagPaintColour = 0x72000;
constexpr float kStrength = 0.5f;
constexpr float kOffset = 0.01f;
constexpr double kStepGoal = 3.0, kGrowthGoal = 1.2;

enum class Edit { None, Smooth, Sculpt, Paint };

struct Brush {
  const char* name;
  int tool;
  bool weighted;
  Edit edit;
};

const Brush kBrushes[] = {
    {"face brush", 0x3023, false, Edit::None},     {"weighted brush", 0x3059, true, Edit::None},
    {"smooth brush", 0x305E, true, Edit::Smooth},  {"sculpt brush", 0x306C, true, Edit::Sculpt},
    {"paint brush", 0x3073, true, Edit::Paint},
};

double Percentile(std::vector<double> v, double p)
{
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * double(v.size())) - 1));
  return v[i];
}

// A linear profile, 1 at the centre to 0 at the rim.
std::vector<float> LinearProfile()
{
  std::vector<float> p(twTaskDataMeshSelection::kProfileSize);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = 1.0f - float(i) / float(p.size() - 1);
  return p;
}

// The flat arrays of the peer.
struct Flat {
  std::vector<twVec3f> positions, normals;
  // The colours a paint step blends from: those of the stroke's start (the
  // kernel's backup of attribute 33).
  std::vector<TData32> colours, startColours;
  std::vector<std::array<int, 3>> faces;
  std::vector<twVec3f> faceNormals;
  // Ascending one-rings and the faces around each vertex, compressed.
  std::vector<int> ringStart, ring, fanStart, fan;
  // A byte per face: the peer's face selection, and a scratch mark left
  // zeroed between uses.
  std::vector<uint8_t> selected, faceMark;
};

Flat FlatOf(twTriMesh& mesh)
{
  Flat f;
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  twTriSet& faceSet = *mesh.GetTriSet();
  const int n = vertices.GetNumElements();
  const twVec3f* p = vertices.GetAttributeArrayVec3f(kPositions);
  f.positions.assign(p, p + n);
  for (int v = 0; v < n; ++v)
    f.normals.push_back(vertices.GetNormal(v, 0));
  f.colours.resize(n);
  f.startColours.resize(n);
  for (int i = 0; i < faceSet.GetNumElements(); ++i) {
    const int* c = faceSet.GetFaceVertices(i);
    f.faces.push_back({c[0], c[1], c[2]});
  }
  f.faceNormals.resize(f.faces.size());
  f.selected.assign(f.faces.size(), 0);
  f.faceMark.assign(f.faces.size(), 0);
  f.ringStart.push_back(0);
  f.fanStart.push_back(0);
  for (int v = 0; v < n; ++v) {
    for (const int q : mesh.GetVertexNeighbours2(v))
      f.ring.push_back(q);
    f.ringStart.push_back(int(f.ring.size()));
    for (const int face : mesh.GetVertexFaces(v))
      if (face >= 0)
        f.fan.push_back(face);
    f.fanStart.push_back(int(f.fan.size()));
  }
  return f;
}

// The peer's footprint: the hit face's vertices inside the sphere, then
// outward over the rings; ascending, with the weights.  `mark` is a
// scratch byte per vertex, left zeroed.
struct Footprint {
  std::vector<int> vertices;
  std::vector<float> weights;  // per vertex of the mesh, 0 outside
  std::vector<int> faces;      // selected, as met
};

void Gather(const Flat& f, int face, const twVec3f& centre, float radius, const std::vector<float>& profile,
            bool weighted, std::vector<uint8_t>& mark, Footprint& out)
{
  const float r2 = radius * radius;
  auto inside = [&](int v, float& d2) {
    const twVec3f& p = f.positions[v];
    const float dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
    d2 = dx * dx + dy * dy + dz * dz;
    return weighted ? d2 < r2 : d2 <= r2;
  };
  auto weigh = [&](int v, float d2) {
    if (!weighted)
      return;
    const float scaled = d2 / r2 * float(profile.size() - 1);
    int index = 0;
    if (scaled >= 0.0f)
      index = scaled < float(profile.size() - 1) ? static_cast<int>(scaled) : int(profile.size()) - 1;
    out.weights[v] = std::max(out.weights[v], profile[index]);
  };
  for (const int v : out.vertices)
    out.weights[v] = 0.0f;
  out.vertices.clear();
  for (const int v : f.faces[face]) {
    float d2 = 0;
    if (!mark[v] && inside(v, d2)) {
      mark[v] = 1;
      out.vertices.push_back(v);
      weigh(v, d2);
    }
  }
  for (size_t next = 0; next < out.vertices.size(); ++next) {
    const int v = out.vertices[next];
    for (int k = f.ringStart[v]; k < f.ringStart[v + 1]; ++k) {
      const int q = f.ring[k];
      float d2 = 0;
      if (!mark[q] && inside(q, d2)) {
        mark[q] = 1;
        out.vertices.push_back(q);
        weigh(q, d2);
      }
    }
  }
  for (const int v : out.vertices)
    mark[v] = 0;
  std::sort(out.vertices.begin(), out.vertices.end());
}

// The faces around the vertices not marked yet, marked and listed as met.
void MarkFacesAround(const Flat& f, const std::vector<int>& vertices, std::vector<uint8_t>& mark,
                     std::vector<int>& faces)
{
  for (const int v : vertices)
    for (int k = f.fanStart[v]; k < f.fanStart[v + 1]; ++k)
      if (const int face = f.fan[k]; !mark[face]) {
        mark[face] = 1;
        faces.push_back(face);
      }
}

// The faces around the vertices, each once, as met.
std::vector<int> FacesAround(Flat& f, const std::vector<int>& vertices)
{
  std::vector<int> faces;
  MarkFacesAround(f, vertices, f.faceMark, faces);
  for (const int face : faces)
    f.faceMark[face] = 0;
  return faces;
}

// The faces around the footprint selected, as every brush's selection task
// leaves them: the last step's faces cleared first, as the clearing step
// does.
void SelectFaces(Flat& f, Footprint& fp)
{
  for (const int face : fp.faces)
    f.selected[face] = 0;
  fp.faces.clear();
  MarkFacesAround(f, fp.vertices, f.selected, fp.faces);
}

// The normals of the faces around the moved vertices, then of the vertices
// of those faces (area-weighted sums, normalised).
void RefreshNormals(Flat& f, const std::vector<int>& moved)
{
  const std::vector<int> faces = FacesAround(f, moved);
  for (const int face : faces) {
    const auto& c = f.faces[face];
    f.faceNormals[face] = (f.positions[c[1]] - f.positions[c[0]]).Cross(f.positions[c[2]] - f.positions[c[0]]);
  }
  for (const int v : moved) {
    twVec3f sum(0, 0, 0);
    for (int k = f.fanStart[v]; k < f.fanStart[v + 1]; ++k)
      sum += f.faceNormals[f.fan[k]];
    const float length = sum.Length();
    if (length > 0.0f)
      f.normals[v] = sum * (1.0f / length);
  }
}

// The weighted update of one step on the footprint, as the brush's task
// makes it.
void PeerEdit(Flat& f, Edit edit, const Footprint& fp, const twVec4f& paint)
{
  switch (edit) {
    case Edit::None:
      return;
    case Edit::Smooth:
      // In place, ascending: each vertex sees the ones moved before it.
      for (const int v : fp.vertices) {
        const int from = f.ringStart[v], to = f.ringStart[v + 1];
        if (from == to)
          continue;
        twVec3f sum(0, 0, 0);
        for (int k = from; k < to; ++k)
          sum += f.positions[f.ring[k]];
        const twVec3f mean = sum / float(to - from);
        twVec3f& x = f.positions[v];
        x += (mean - x) * (kStrength * fp.weights[v]);
      }
      break;
    case Edit::Sculpt:
      for (const int v : fp.vertices)
        if (fp.weights[v] != 0.0f)
          f.positions[v] += f.normals[v] * (fp.weights[v] * kOffset);
      break;
    case Edit::Paint: {
      const uint8_t target[3] = {uint8_t(paint.x * 255.0f), uint8_t(paint.y * 255.0f), uint8_t(paint.z * 255.0f)};
      for (const int v : fp.vertices) {
        const float k = std::clamp(fp.weights[v] * kStrength, 0.0f, 1.0f);
        TData32& c = f.colours[v];
        const TData32& start = f.startColours[v];
        const uint8_t from[3] = {start.rgba.r, start.rgba.g, start.rgba.b};
        uint8_t* to[3] = {&c.rgba.r, &c.rgba.g, &c.rgba.b};
        for (int i = 0; i < 3; ++i)
          *to[i] = static_cast<uint8_t>(std::clamp((1.0f - k) * from[i] + k * target[i], 0.0f, 255.0f));
      }
      return;
    }
  }
  RefreshNormals(f, fp.vertices);
}

// The step without its redraw, phase by phase, and their sum per step.
struct Split {
  std::vector<double> pick, select, edit, sum;
};

struct Figures {
  std::string brush;
  size_t faces = 0;
  int footprint = 0;
  size_t found = 0;  // median footprint of the peer's steps, vertices
  std::vector<double> step;
  Split split;
  // The same phases at each position run a second time straight after the
  // first: what the split costs beyond these is the cold caches the redraw
  // leaves.
  Split warm;
  // The peer's step after a redraw (cold) and after an untimed run of
  // itself (warm), as the split and its warm run time the kernel's.
  std::vector<double> peerCold, peerWarm;
  double clearing = 0;
  int misses = 0;
};

// One sphere: the kernel mesh, the peer's arrays, the host.
class Scene {
public:
  Scene(RenderBenchHost& host, int faces) : host_(host)
  {
    soup_ = NoisySphere::OfFaces(faces, kSeed, false);
    twSurfaceMgr* meshes = host.app().GetDataBaseMgr()->GetSurfaceMgr();
    if (!meshes)
      Fail("the kernel has no mesh manager");
    // One mesh in the scene at a time: the earlier sphere goes.  The brush
    // of the earlier sphere is left for the mesh selection tool first, so
    // that each sphere's first brush is entered anew, as on the first.
    {
      const RenderBenchHost::Silence quiet;
      twApi_SetTool(kMeshSelectionTool);
    }
    for (int i = 0; i < 16; ++i)
      if (meshes->GetMesh(i))
        meshes->DeleteObject(i, false);
    mesh_ = &MakeKernelMesh(*meshes, soup_);
    flat_ = FlatOf(*mesh_);
    mark_.assign(flat_.positions.size(), 0);
    auto* view = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
    if (!view)
      Fail("the camera task has no record");
    view->opCode = twCameraOp::kSetViewType;
    view->viewType = kSideView;
    if (twApi_OnTaskRequest(0, view, 1) != 1)
      Fail("the camera task did not set the side view");
    host.FitCamera(host.display().GetRedrawMode());
  }

  size_t Faces() const { return soup_.faces.size(); }
  twTriMesh& Mesh() { return *mesh_; }

  // The radius of a footprint of about `count` vertices.
  float RadiusFor(int count) const
  {
    const double density = double(flat_.positions.size()) / soup_.area;
    return float(std::sqrt(double(count) / (density * std::numbers::pi)));
  }

  // The stroke's window pixels: along the equator where it faces the eye,
  // about one pixel a step.  The sphere is a UV sphere: near a pole its
  // vertices crowd along the rings, so a stroke across a pole would meet
  // footprints of very different sizes at one radius; around the equator
  // the spacing is even in both directions.
  std::vector<twVec2f> Path()
  {
    const twMat4d m = host_.display().GetActiveCamera()->GetWindowTransform();
    // Window depth grows away from the eye: the front of the equator lies
    // against the depth row, across the axis.
    const twVec3d axis(0.0, 0.0, 1.0);
    const twVec3d depth(m(2, 0), m(2, 1), m(2, 2));
    twVec3d front = axis * depth.Dot(axis) - depth;
    if (front.Length() < 1e-3 * depth.Length())
      Fail("the view looks along the sphere's axis: no equator faces the eye");
    front = front * (1.0 / front.Length());
    const twVec3d east = axis.Cross(front);
    auto at = [&](double angle) {
      return ProjectToScreen(m, (front * std::cos(angle) + east * std::sin(angle)) * 100.0);
    };
    const double pixelsPerRadian = (at(1e-3) - at(0.0)).Length() / 1e-3;
    if (!(pixelsPerRadian > 1.0))
      Fail("the sphere's front is not in the view");
    std::vector<twVec2f> path;
    for (int i = 0; i <= kSteps; ++i) {
      const twVec2d p = at(double(i - kSteps / 2) / pixelsPerRadian);
      path.push_back({float(p.x), float(kHeight - p.y)});
    }
    return path;
  }

  Figures Run(const Brush& brush, int footprint);

private:
  // Every brush starts from the scan as it was made: its positions and
  // normals, no colours.
  void Restore()
  {
    twPointSet& v = *mesh_->GetPointSetSlot(0);
    std::copy(soup_.points.begin(), soup_.points.end(), v.GetAttributeArrayVec3f(kPositions));
    v.DeleteAttributeBackup(kColours);
    v.DeleteAttribute(kColours);
    mesh_->MarkChanged();
    mesh_->UpdateNormals(false, false, false);
  }
  void Refresh()
  {
    twPointSet& v = *mesh_->GetPointSetSlot(0);
    const twVec3f* p = v.GetAttributeArrayVec3f(kPositions);
    flat_.positions.assign(p, p + v.GetNumElements());
    const auto* start = static_cast<const TData32*>(v.GetAttributeBackupData(kColours));
    for (size_t i = 0; i < flat_.positions.size(); ++i) {
      flat_.normals[i] = v.GetNormal(int(i), 0);
      const TData32* c = v.HasAttribute(kColours) ? v.GetValueTData32(kColours, int(i)) : nullptr;
      flat_.colours[i] = c ? *c : TData32{};
      flat_.startColours[i] = start ? start[i] : flat_.colours[i];
    }
  }
  void Quality(const Brush& brush, float radius, const twVec2f& at);

  RenderBenchHost& host_;
  NoisySphere soup_;
  twTriMesh* mesh_ = nullptr;
  Flat flat_;
  std::vector<uint8_t> mark_;
  std::vector<float> profile_ = LinearProfile();
  twVec4f paint_{1.0f, 0.2f, 0.1f, 1.0f};
};

// The records a step requests, filled as the brushes fill theirs.
struct StepRecords {
  twTaskDataTriangleInfo pick;
  twTaskDataMeshSelection* select = nullptr;
  twTaskDataSmoothMesh* smooth = nullptr;
  twTaskDataSculptMesh* sculpt = nullptr;
  twTaskDataPaintMeshAttribute* paint = nullptr;
  std::vector<twTaskData*> held;

  StepRecords(twTaskMgr& tasks, const Brush& brush, const std::vector<float>& profile)
  {
    auto make = [&](int id) {
      twTaskData* d = tasks.CreateTaskData(id);
      if (!d)
        Fail("no record of task " + std::to_string(id));
      d->AddRef();
      held.push_back(d);
      return d;
    };
    select = dynamic_cast<twTaskDataMeshSelection*>(make(0x2002));
    select->opCode = brush.weighted ? 5 : 6;
    select->brushMode = brush.weighted ? 2 : 0;
    select->shape = 3;
    select->weightProfile = profile;
    smooth = dynamic_cast<twTaskDataSmoothMesh*>(make(0x200C));
    smooth->opCode = 3;
    smooth->smoothedQuantity = 0;
    smooth->positionMethod = 0;
    smooth->weighted = true;
    smooth->useBackup = false;
    smooth->iterationCount = 1;
    sculpt = dynamic_cast<twTaskDataSculptMesh*>(make(0x200D));
    sculpt->scope = 2;
    sculpt->weightAttribute = kWeights;
    sculpt->direction = 0;
    sculpt->relative = 0;
    sculpt->source = 2;
    sculpt->indent = false;
    sculpt->weighted = true;
    paint = dynamic_cast<twTaskDataPaintMeshAttribute*>(make(0x2011));
    paint->opCode = 3;
    paint->paintTarget = twTaskDataPaintMeshAttribute::kVertexColours;
    paint->unusedByte = 1;
    paint->leaveHolesUnlocked = true;
    paint->weighted = true;
    paint->passes = 1;
  }
  ~StepRecords()
  {
    for (twTaskData* d : held)
      d->Release();
  }
  StepRecords(const StepRecords&) = delete;
  StepRecords& operator=(const StepRecords&) = delete;

  // Window pixel (y down) into the kernel's (y up).
  bool Pick(twTaskMgr& tasks, const twVec2f& at)
  {
    pick.x = at.x;
    pick.y = float(kHeight) - at.y;
    pick.targetKind = 0x12000000;
    return tasks.RunTask(0x2000, &pick) && pick.hit;
  }
  void Select(twTaskMgr& tasks)
  {
    select->x0 = pick.x;
    select->y0 = pick.y;
    select->centre = twVec3f(pick.point);
    tasks.RunTask(0x2002, select);
  }
  void RunEdit(twTaskMgr& tasks, Edit edit)
  {
    switch (edit) {
      case Edit::None: break;
      case Edit::Smooth: tasks.RunTask(0x200C, smooth); break;
      case Edit::Sculpt: tasks.RunTask(0x200D, sculpt); break;
      case Edit::Paint: tasks.RunTask(0x2011, paint); break;
    }
  }
};

void Scene::Quality(const Brush& brush, float radius, const twVec2f& at)
{
  twApp& app = host_.app();
  twTaskMgr& tasks = *app.GetTaskMgr();
  twPointSet& vertices = *mesh_->GetPointSetSlot(0);
  twTriSet& faces = *mesh_->GetTriSet();
  StepRecords records(tasks, brush, profile_);
  host_.TimeRedraw(host_.display().GetRedrawMode());
  if (!records.Pick(tasks, at))
    Fail(std::string(brush.name) + ": the quality pick missed the sphere");
  Refresh();
  records.Select(tasks);
  Footprint fp;
  fp.weights.assign(flat_.positions.size(), 0.0f);
  Gather(flat_, records.pick.face, twVec3f(records.pick.point), radius, profile_, brush.weighted, mark_, fp);

  std::vector<int> peerFaces = FacesAround(flat_, fp.vertices);
  std::sort(peerFaces.begin(), peerFaces.end());
  std::vector<int> kernelFaces;
  for (int i = 0; i < faces.GetNumElements(); ++i)
    if (faces.IsElementSelected(i))
      kernelFaces.push_back(i);
  if (kernelFaces != peerFaces)
    Fail(std::string(brush.name) + ": the footprint differs: " + std::to_string(kernelFaces.size()) +
         " faces selected, the peer's " + std::to_string(peerFaces.size()));
  if (brush.weighted) {
    const float* w = vertices.GetAttributeArrayFloat(kWeights);
    if (!w)
      Fail(std::string(brush.name) + ": no weights");
    for (size_t v = 0; v < flat_.positions.size(); ++v)
      if (std::fabs(w[v] - fp.weights[v]) > 1e-6f)
        Fail(std::string(brush.name) + ": weight of vertex " + std::to_string(v) + " is " + std::to_string(w[v]) +
             ", the peer's " + std::to_string(fp.weights[v]));
  }
  records.RunEdit(tasks, brush.edit);
  PeerEdit(flat_, brush.edit, fp, paint_);
  const twVec3f* p = vertices.GetAttributeArrayVec3f(kPositions);
  for (size_t v = 0; v < flat_.positions.size(); ++v)
    if ((p[v] - flat_.positions[v]).Length() > 1e-5f)
      Fail(std::string(brush.name) + ": vertex " + std::to_string(v) + " lies " +
           std::to_string((p[v] - flat_.positions[v]).Length()) + " from the peer's");
  if (brush.edit == Edit::Paint)
    for (const int v : fp.vertices) {
      const TData32* c = vertices.GetValueTData32(kColours, v);
      const TData32& q = flat_.colours[v];
      if (!c || std::abs(c->rgba.r - q.rgba.r) > 1 || std::abs(c->rgba.g - q.rgba.g) > 1 ||
          std::abs(c->rgba.b - q.rgba.b) > 1)
        Fail(std::string(brush.name) + ": colour of vertex " + std::to_string(v) + " differs from the peer's: " +
             (c ? std::to_string(c->rgba.r) + " " + std::to_string(c->rgba.g) + " " + std::to_string(c->rgba.b)
                : std::string("none")) +
             " against " + std::to_string(q.rgba.r) + " " + std::to_string(q.rgba.g) + " " + std::to_string(q.rgba.b) +
             " (weight " + std::to_string(fp.weights[v]) + ")");
    }
  // The next step starts from an empty selection and no weights.
  records.select->opCode = 22;
  tasks.RunTask(0x2002, records.select);
}

Figures Scene::Run(const Brush& brush, int footprint)
{
  twApp& app = host_.app();
  twTaskMgr& tasks = *app.GetTaskMgr();
  Figures out;
  out.brush = brush.name;
  out.faces = Faces();
  out.footprint = footprint;
  float radius = RadiusFor(footprint);
  Restore();
  app.SetFloatFlag(kFlagSphereRadius, radius, true);
  app.SetFloatFlag(kFlagWeightScale, 1.0f, true);
  app.SetFloatFlag(kFlagStrength, kStrength, true);
  app.SetFloatFlag(kFlagOffset, kOffset, true);
  app.SetLongFlag(kFlagPaintMethod, 1, true);
  app.SetVec4fFlag(kFlagPaintColour, paint_, true);
  // Set again for the second footprint: the set answers 0 then.
  {
    const RenderBenchHost::Silence quiet;
    twApi_SetTool(brush.tool);
  }
  if (app.GetToolMgr()->GetCurrentToolID() != brush.tool)
    Fail(std::string("no ") + brush.name);
  // The estimate from the mean density, corrected twice by the footprint
  // the peer finds at the middle of the stroke.
  const std::vector<twVec2f> path = Path();
  {
    StepRecords probe(tasks, brush, profile_);
    host_.TimeRedraw(host_.display().GetRedrawMode());
    if (!probe.Pick(tasks, path[kSteps / 2]))
      Fail(std::string(brush.name) + ": the stroke's middle misses the sphere");
    Refresh();
    Footprint fp;
    fp.weights.assign(flat_.positions.size(), 0.0f);
    for (int round = 0; round < 2; ++round) {
      Gather(flat_, probe.pick.face, twVec3f(probe.pick.point), radius, profile_, true, mark_, fp);
      if (!fp.vertices.empty())
        radius *= float(std::sqrt(double(footprint) / double(fp.vertices.size())));
    }
  }
  app.SetFloatFlag(kFlagSphereRadius, radius, true);
  // The paint brush keeps its stroke maxima in attribute 17; the quality
  // step starts from none.
  if (twPointSet* v = mesh_->GetPointSetSlot(0); v->HasAttribute(kStrokeMaxima))
    v->FillAttribute(kStrokeMaxima, 0);
  Quality(brush, radius, path[kSteps / 2]);
  if (twPointSet* v = mesh_->GetPointSetSlot(0); v->HasAttribute(kStrokeMaxima))
    v->FillAttribute(kStrokeMaxima, 0);

  // The stroke through the tool.
  twApi_ActivateContext(RenderBenchHost::kView, nullptr);
  twApi_OnMouseButton(0, 0, path[0].x, path[0].y);
  for (int i = 1; i <= kSteps; ++i) {
    glFinish();
    const Clock::time_point at = Clock::now();
    twApi_OnMouseDrag(path[i].x, path[i].y);
    glFinish();
    out.step.push_back(MillisecondsSince(at));
  }
  twApi_OnMouseButton(0, 1, path[kSteps].x, path[kSteps].y);

  // The split: the same positions through the three tasks.
  StepRecords records(tasks, brush, profile_);
  const int pass = host_.display().GetRedrawMode();
  // The two tasks after a timed pick, each timed, and the step's sum.
  const auto TimeSelectAndEdit = [&](Split& split) {
    Clock::time_point at = Clock::now();
    records.Select(tasks);
    split.select.push_back(MillisecondsSince(at));
    at = Clock::now();
    records.RunEdit(tasks, brush.edit);
    split.edit.push_back(MillisecondsSince(at));
    split.sum.push_back(split.pick.back() + split.select.back() + split.edit.back());
  };
  for (int i = 1; i <= kSteps; ++i) {
    // Untimed: the pick reads the picture of the mesh as the last step left
    // it, as the tool's own redraw of the selection layer provides.
    host_.TimeRedraw(pass);
    const Clock::time_point at = Clock::now();
    const bool hit = records.Pick(tasks, path[i]);
    out.split.pick.push_back(MillisecondsSince(at));
    if (!hit) {
      ++out.misses;
      continue;
    }
    TimeSelectAndEdit(out.split);
  }
  for (int i = 1; i <= kSteps; ++i) {
    host_.TimeRedraw(pass);
    if (!records.Pick(tasks, path[i]))
      continue;
    records.Select(tasks);
    records.RunEdit(tasks, brush.edit);
    const Clock::time_point at = Clock::now();
    records.Pick(tasks, path[i]);
    out.warm.pick.push_back(MillisecondsSince(at));
    TimeSelectAndEdit(out.warm);
  }
  {
    // Each time after a brush step, so that there is a footprint to clear.
    const int brushOp = records.select->opCode;
    std::vector<double> clear;
    for (int i = 0; i < 20; ++i) {
      records.select->opCode = brushOp;
      if (records.Pick(tasks, path[kSteps / 2]))
        records.Select(tasks);
      records.select->opCode = 22;
      const Clock::time_point at = Clock::now();
      tasks.RunTask(0x2002, records.select);
      clear.push_back(MillisecondsSince(at));
    }
    out.clearing = Median(clear);
  }
  // A stroke that mostly missed the sphere would time steps that do
  // nothing.
  if (out.misses > kSteps / 10)
    Fail(std::string(brush.name) + ": " + std::to_string(out.misses) + " of the stroke's picks miss the sphere");

  // The peer over the same positions, from the faces and points the
  // kernel picks (the kernel's mesh stands still meanwhile: one pick each).
  struct Hit {
    int face;
    twVec3f centre;
  };
  std::vector<Hit> hits;
  for (int i = 1; i <= kSteps; ++i)
    if (records.Pick(tasks, path[i]))
      hits.push_back({records.pick.face, twVec3f(records.pick.point)});
  Refresh();
  Footprint fp;
  fp.weights.assign(flat_.positions.size(), 0.0f);
  std::vector<double> sizes;
  auto peerStep = [&](const Hit& hit) {
    Gather(flat_, hit.face, hit.centre, radius, profile_, brush.weighted, mark_, fp);
    SelectFaces(flat_, fp);
    PeerEdit(flat_, brush.edit, fp, paint_);
  };
  // Cold, as the split: the step straight after the redraw.
  for (const Hit& hit : hits) {
    host_.TimeRedraw(pass);
    const Clock::time_point at = Clock::now();
    peerStep(hit);
    out.peerCold.push_back(MillisecondsSince(at));
    sizes.push_back(double(fp.vertices.size()));
  }
  // Warm, as the kernel's warm run: redraw, the step untimed, then timed.
  for (const Hit& hit : hits) {
    host_.TimeRedraw(pass);
    peerStep(hit);
    const Clock::time_point at = Clock::now();
    peerStep(hit);
    out.peerWarm.push_back(MillisecondsSince(at));
  }
  out.found = sizes.empty() ? 0 : size_t(Median(sizes));
  return out;
}

void Print(const std::vector<Figures>& all)
{
  std::printf("\nBrush steps on a noisy sphere, sphere brushes, %d-step strokes along the equator (ms; median / "
              "95th percentile)\n",
              kSteps);
  std::printf("  kernel = pick + selection task + editing task of a step (medians of the phases beside it);\n"
              "  step = the whole twApi_OnMouseDrag, redraw = step - kernel; cold = each step straight after a\n"
              "  redraw of the whole scene, warm = straight after an untimed run of the same step;\n"
              "  ratio = cold kernel / cold peer (medians; p95 = of the 95th percentiles), warm = warm kernel /\n"
              "  warm peer\n");
  std::printf("  %-15s %7s %5s %5s | %15s | %15s | %6s %6s %6s | %6s | %15s | %6s %6s | %7s %7s | %6s\n", "brush",
              "faces", "foot", "found", "kernel med/p95", "step med/p95", "pick", "select", "edit", "redraw",
              "peer cold", "ratio", "p95", "kern wm", "peer wm", "warm");
  for (const Figures& f : all) {
    const double step = Median(f.step), kernel = Median(f.split.sum), peer = Median(f.peerCold);
    const double edit = f.split.edit.empty() ? 0.0 : Median(f.split.edit);
    const double kernelWarm = f.warm.sum.empty() ? 0.0 : Median(f.warm.sum), peerWarm = Median(f.peerWarm);
    std::printf("  %-15s %7zu %5d %5zu | %7.3f %7.3f | %7.3f %7.3f | %6.3f %6.3f %6.3f | %6.3f | %7.3f %7.3f | %5.1fx "
                "%5.1fx | %7.3f %7.3f | %5.1fx\n",
                f.brush.c_str(), f.faces, f.footprint, f.found, kernel, Percentile(f.split.sum, 0.95), step,
                Percentile(f.step, 0.95), Median(f.split.pick), Median(f.split.select), edit,
                std::max(0.0, step - kernel), peer, Percentile(f.peerCold, 0.95), kernel / peer,
                Percentile(f.split.sum, 0.95) / Percentile(f.peerCold, 0.95), kernelWarm, peerWarm,
                kernelWarm / peerWarm);
  }
  std::printf("  goal: cold kernel within %.1fx of the cold peer\n", kStepGoal);
  for (const Figures& f : all)
    if (f.misses > 0)
      std::printf("  %s, %zu faces, footprint %d: %d of the split's picks missed (left out)\n", f.brush.c_str(),
                  f.faces, f.footprint, f.misses);

  std::printf("\n  Each phase's share of the whole step (redraw included):\n");
  for (const Figures& f : all) {
    const double step = std::max(1e-9, Median(f.step));
    const double edit = f.split.edit.empty() ? 0.0 : Median(f.split.edit);
    const double redraw = std::max(0.0, Median(f.step) - Median(f.split.sum));
    std::printf("  %-15s %7zu faces, footprint %5d: pick %5.1f%%, select %5.1f%%, edit %5.1f%%, redraw %5.1f%%\n",
                f.brush.c_str(), f.faces, f.footprint, 100.0 * Median(f.split.pick) / step,
                100.0 * Median(f.split.select) / step, 100.0 * edit / step, 100.0 * redraw / step);
  }

  std::printf("\n  The phases run again at each position straight after the split's run, caches warm (the\n"
              "  split's run follows a redraw of the whole scene); ratio = warm kernel / warm peer:\n");
  for (const Figures& f : all) {
    if (f.warm.sum.empty())
      continue;
    const double edit = f.warm.edit.empty() ? 0.0 : Median(f.warm.edit);
    std::printf("  %-15s %7zu faces, footprint %5d: kernel %7.3f (pick %6.3f, select %6.3f, edit %6.3f), peer %7.3f "
                "ms = %5.1fx; cold %7.3f / %7.3f ms = %5.1fx\n",
                f.brush.c_str(), f.faces, f.footprint, Median(f.warm.sum), Median(f.warm.pick),
                Median(f.warm.select), edit, Median(f.peerWarm),
                Median(f.warm.sum) / std::max(1e-9, Median(f.peerWarm)), Median(f.split.sum), Median(f.peerCold),
                Median(f.split.sum) / std::max(1e-9, Median(f.peerCold)));
  }

  std::printf("\n  What walks the whole mesh per step: the clearing step that operation 5 starts with (as\n"
              "  operation 22: attribute 31 zeroed, the face selection cleared), timed alone after a brush step,\n"
              "  with its share of the selection task's step:\n");
  for (const Figures& f : all)
    std::printf("  %-15s %7zu faces, footprint %5d: clearing %7.3f ms = %5.1f%% of the selection step\n",
                f.brush.c_str(), f.faces, f.footprint, f.clearing,
                100.0 * f.clearing / std::max(1e-9, Median(f.split.select)));

  std::printf("\n  Same footprint, the large sphere against the small, phase by phase (goal: kernel within %.1fx):\n",
              kGrowthGoal);
  size_t most = 0;
  for (const Figures& f : all)
    most = std::max(most, f.faces);
  auto ratio = [](const std::vector<double>& large, const std::vector<double>& small) {
    return large.empty() || small.empty() ? 0.0 : Median(large) / std::max(1e-9, Median(small));
  };
  for (const Figures& small : all) {
    if (small.faces == most)
      continue;
    for (const Figures& large : all)
      if (large.faces == most && large.brush == small.brush && large.footprint == small.footprint)
        std::printf("  %-15s footprint %5d (found %5zu / %5zu): kernel %7.3f / %7.3f ms = %.2fx; pick %.2fx, "
                    "select %.2fx, edit %.2fx; step %.2fx\n",
                    small.brush.c_str(), small.footprint, large.found, small.found, Median(large.split.sum),
                    Median(small.split.sum), ratio(large.split.sum, small.split.sum),
                    ratio(large.split.pick, small.split.pick), ratio(large.split.select, small.split.select),
                    ratio(large.split.edit, small.split.edit), ratio(large.step, small.step));
  }
}

}  // namespace brush_step_bench

int main(int argc, char** argv)
{
  using namespace brush_step_bench;
  if (!Selected(argc, argv, "BrushStep"))
    return 0;
  // TW_BENCH_FACES=N: about N faces in place of 500,000, for a quick run.
  const int large = bench_run::EnvInt("TW_BENCH_FACES", 500000);
  const char* only = std::getenv("TW_BENCH_BRUSH");
  const int onlyFootprint = bench_run::EnvInt("TW_BENCH_FOOT", 0);
  RenderBenchHost host;
  std::vector<Figures> all;
  for (const int faces : {large, large / 10}) {
    Scene scene(host, faces);
    for (const Brush& brush : kBrushes)
      for (const int footprint : {500, 5000})
        if ((!only || std::strstr(brush.name, only)) && (!onlyFootprint || footprint == onlyFootprint))
          all.push_back(scene.Run(brush, footprint));
  }
  Print(all);
  return 0;
}
