// Turning a scanned model: the rotate task (0x2025, operation 1: the
// selected mesh, identity frame, pivot at the origin, axis choice 2, 30
// degrees) on the closed noisy 1M-vertex sphere through twMesh's task on
// the kernel host of the task tests, against a plain loop that applies the
// same matrix to flat arrays of the same positions and normals in the same
// run.
//
// The mesh is loaded untimed with its vertex normals and stored face
// normals (attribute 29) built, as a loaded model has them; the clock
// covers the request alone.  The task turns all three arrays, so two plain
// loops are timed: positions and vertex normals (the reference the goal is
// set against) and positions, vertex normals and face normals (the same
// work as the task).  The task's first result is checked against the
// matrix before any figure counts.
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces (default
// about two million faces, a million vertices); TW_BENCH_REPEATS=N times
// each side at most N times (default 5).  Nothing is asserted about time;
// the goal printed beside the ratio is at most 1.5 times the plain loop.

#include "BenchRun.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twQuat4.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataRotateMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 2000000;  // about a million vertices
constexpr uint32_t kSeed = 20240;       // the mesh benchmark's sphere
constexpr int kDefaultRepeats = 5;
constexpr double kRepeatBelowMs = 5000;
constexpr int kRotateTask = twTaskDataRotateMesh::kTaskId;
constexpr int kSelectedMeshes = 1;
constexpr int kIdentityFrame = 1;
constexpr int kOriginPivot = 1;
constexpr int kFrameZ = 2;
constexpr float kDegrees = 30.0f;
constexpr int kFaceNormals = 29;
constexpr int kVertexNormals = 58;
constexpr int kPositions = 27;
constexpr double kGoal = 1.5;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;
using bench_run::Timing;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("RotateMeshBench", what); }

// The turn the request asks for, built the way a reader of the record
// would: about z through the origin.
twMat4f Turn()
{
  const twQuat4d q = QuaternionFromAxisAngle(twVec3d(0.0, 0.0, 1.0), kDegrees * 0.017453292519943295);
  return QuaternionToMatrix(twQuat4f(float(q.x), float(q.y), float(q.z), float(q.w)));
}

std::vector<twVec3f> Copy(const twVec3f* data, int count) { return std::vector<twVec3f>(data, data + count); }

// --- Ours ----------------------------------------------------------------------------------

class Ours {
public:
  explicit Ours(const NoisySphere& soup) : host_(64, 64, {TW_MESH_PLUGIN})
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    mesh_ = SoupMesh::Load(*host_.Meshes(), 1, soup.points, soup.faces);
    if (!mesh_)
      Fail("the mesh manager made no mesh");
    mesh_->GetTriSet()->CreateAttribute(kFaceNormals);
    mesh_->UpdateNormals(false, false, false);
    host_.Meshes()->SelectObject(1, false);
    record_ = dynamic_cast<twTaskDataRotateMesh*>(host_.NewRecord(kRotateTask));
    if (!record_)
      Fail("twMesh registers no rotate task 0x2025");
    record_->opCode = kSelectedMeshes;
    record_->frameSource = kIdentityFrame;
    record_->pivotSource = kOriginPivot;
    record_->axisChoice = kFrameZ;
    record_->angle = kDegrees;
  }
  ~Ours() { record_->Release(); }

  twPointSet* Vertices() { return mesh_->GetPointSetSlot(0); }
  twTriSet* Faces() { return mesh_->GetTriSet(); }

  double Rotate()
  {
    const auto start = Clock::now();
    const bool answered = host_.Run(kRotateTask, record_);
    const double ms = MillisSince(start);
    if (!answered)
      Fail("task 0x2025 answered false");
    return ms;
  }

private:
  TaskHost host_;
  twTriMesh* mesh_ = nullptr;
  twTaskDataRotateMesh* record_ = nullptr;
};

// --- Plain loop ----------------------------------------------------------------------------

struct Arrays {
  std::vector<twVec3f> positions;
  std::vector<twVec3f> normals;
  std::vector<twVec3f> faceNormals;
};

double PlainLoop(Arrays& a, const twMat4f& m, bool withFaceNormals)
{
  const float* e = m.m;
  const auto start = Clock::now();
  for (twVec3f& p : a.positions)
    p = twVec3f(e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3], e[4] * p.x + e[5] * p.y + e[6] * p.z + e[7],
                e[8] * p.x + e[9] * p.y + e[10] * p.z + e[11]);
  for (twVec3f& n : a.normals)
    n = twVec3f(e[0] * n.x + e[1] * n.y + e[2] * n.z, e[4] * n.x + e[5] * n.y + e[6] * n.z,
                e[8] * n.x + e[9] * n.y + e[10] * n.z);
  if (withFaceNormals)
    for (twVec3f& n : a.faceNormals)
      n = twVec3f(e[0] * n.x + e[1] * n.y + e[2] * n.z, e[4] * n.x + e[5] * n.y + e[6] * n.z,
                  e[8] * n.x + e[9] * n.y + e[10] * n.z);
  return MillisSince(start);
}

// The largest distance between two arrays over the used slots.
double Worst(const std::vector<twVec3f>& a, const std::vector<twVec3f>& b, const uint8_t* used)
{
  double worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (used && !(used[i] & 0x01))
      continue;
    const twVec3f d = a[i] - b[i];
    const double length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    worst = std::max(worst, std::isfinite(length) ? length : HUGE_VAL);
  }
  return worst;
}

void PrintRow(const char* method, const Timing& t, double perVertexNs, const char* verdict)
{
  std::printf("  %-58s %10.2f %4d %10.2f   %s\n", method, t.ms, t.runs, perVertexNs, verdict);
  std::fflush(stdout);
}

}  // namespace

int main()
{
  const int faceTarget = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faceTarget, kSeed, false);
  std::printf("Rotate mesh: closed noisy sphere, %zu faces, %zu vertices (made in %.0f ms); operation 1, %.0f "
              "degrees about z through the origin; best of at most %d runs per side\n\n",
              soup.faces.size(), soup.points.size(), MillisSince(made), kDegrees, repeats);
  std::printf("  %-58s %10s %4s %10s   %s\n", "method", "ms (best)", "runs", "ns/vertex", "verdict");

  Ours ours(soup);
  const twMat4f m = Turn();
  twPointSet* vertices = ours.Vertices();
  twTriSet* faces = ours.Faces();
  const int vertexCount = vertices->GetNumElements();
  const int faceCount = faces->GetNumElements();
  if (!vertices->GetAttributeArrayVec3f(kVertexNormals) || !faces->GetAttributeArrayVec3f(kFaceNormals))
    Fail("the loaded mesh has no normals to turn");

  // What the first request must leave: the matrix applied once to what the
  // mesh holds now.
  Arrays expected{Copy(vertices->GetAttributeArrayVec3f(kPositions), vertexCount),
                  Copy(vertices->GetAttributeArrayVec3f(kVertexNormals), vertexCount),
                  Copy(faces->GetAttributeArrayVec3f(kFaceNormals), faceCount)};
  Arrays start = expected;
  PlainLoop(expected, m, true);

  double worstPosition = 0, worstNormal = 0, worstFaceNormal = 0;
  const Timing ourTime = bench_run::Repeat(
      repeats, kRepeatBelowMs, [&] { return ours.Rotate(); },
      [&] {
        const uint8_t* used = vertices->GetAttributeArrayUChar(0);
        const uint8_t* usedFaces = faces->GetAttributeArrayUChar(0);
        worstPosition = Worst(expected.positions, Copy(vertices->GetAttributeArrayVec3f(kPositions), vertexCount), used);
        worstNormal =
            Worst(expected.normals, Copy(vertices->GetAttributeArrayVec3f(kVertexNormals), vertexCount), used);
        worstFaceNormal =
            Worst(expected.faceNormals, Copy(faces->GetAttributeArrayVec3f(kFaceNormals), faceCount), usedFaces);
      },
      [] {});
  const bool sound = worstPosition < 1e-3 && worstNormal < 1e-5 && worstFaceNormal < 1e-5;
  const double perVertex = 1e6 / double(vertexCount);
  PrintRow("0x2025 op 1 (ours, through RunTask)", ourTime, ourTime.ms * perVertex, sound ? "sound" : "WRONG");
  std::printf("    largest deviation from the matrix: positions %.2g mm, vertex normals %.2g, face normals %.2g\n",
              worstPosition, worstNormal, worstFaceNormal);
  if (!sound)
    Fail("the task's result is not the matrix applied to the mesh");

  Arrays plain = start;
  const Timing plainTime = bench_run::Repeat(
      repeats, kRepeatBelowMs, [&] { return PlainLoop(plain, m, false); }, [] {}, [] {});
  PrintRow("plain loop: positions and vertex normals", plainTime, plainTime.ms * perVertex, "");
  plain = start;
  const Timing fullTime = bench_run::Repeat(
      repeats, kRepeatBelowMs, [&] { return PlainLoop(plain, m, true); }, [] {}, [] {});
  PrintRow("plain loop: positions, vertex and face normals", fullTime, fullTime.ms * perVertex, "");

  const double ratio = plainTime.ms > 0 ? ourTime.ms / plainTime.ms : HUGE_VAL;
  const double fullRatio = fullTime.ms > 0 ? ourTime.ms / fullTime.ms : HUGE_VAL;
  std::printf("\n  %-58s %6.2fx  (goal <= %.1fx: %s)\n", "ours / plain loop (positions, vertex normals)", ratio, kGoal,
              ratio <= kGoal ? "met" : "NOT met");
  std::printf("  %-58s %6.2fx\n", "ours / plain loop (the same three arrays)", fullRatio);
  return 0;
}
