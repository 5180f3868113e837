/*
 * Runs edge contraction as walks over the meshes a scope names. Each public method prepares the
 * manager, checks the scope, builds a Walker with the modes for that scope and sends contraction
 * functions through it. PlyDecimate first turns the remaining percentage into thresholds, then
 * shares them out over its stages and packs the meshes at the end. The Walker hides whether a walk
 * goes through the manager or to a single mesh, and catches what a walk throws.
 */
#include "twContractionDecimation.h"

#include "theContractBluntAngleFunc.h"
#include "theContractSmallEdgeFunc.h"
#include "theContractSmallEdgeFunc2.h"
#include "thePackMeshFunc.h"
#include "theRebuildMeshTopologyFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTriMesh.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace twContractionDetail {

constexpr int kMeshes = 0x12000000;
constexpr double kDegree = 0.017453292519943295;
// Multiplied by s, these give each edge stage's tolerance relative to the mesh's mean, so later
// stages reach longer edges.
constexpr double kEdgeFactor[6] = {0.12, 0.17, 0.24, 0.34, 0.49, 0.7};
// The share of the base angle in each stage's angle, the rest being 180 degrees: as it falls, the
// flatness asked for rises along with the edge length.
constexpr double kBlendWeight[6] = {1.0, 0.95, 0.9, 0.82, 0.75, 0.65};

// Where the walks of one method go: through the manager with the scope's
// modes, or on the one mesh of scope 2.
class Walker {
public:
  Walker(twSurfaceMgr* meshes, const twTaskDataDecimateMesh& r, int vertexMode, int faceMode)
      : meshes_(meshes), scope_(r.scope), vertexMode_(vertexMode), faceMode_(faceMode)
  {
    if (scope_ == 2)
      mesh_ = meshes->GetMesh(r.meshIndex);
  }

  // Scope 2 has no work when its mesh index finds no mesh; without this test the walks would go
  // through a null mesh_.
  bool HasWork() const { return scope_ != 2 || mesh_; }

  void Progress(bool on, int from, int to)
  {
    if (scope_ == 2) {
      if (mesh_)
        mesh_->SetTraversalProgress(on, from, to);
    } else {
      meshes_->SetProgressRange(on, from, to);
    }
  }

  // Scope 2 walks points with mode 1 whatever vertexMode_ holds, while Faces passes faceMode_ on
  // in both branches.
  void Points(twPointFunc* f)
  {
    Guarded([&] {
      if (scope_ == 2)
        mesh_->ForEachPoint(f, 1, 0, kMeshes, nullptr, 1);
      else
        meshes_->ApplyPointFunc(f, vertexMode_, 0, kMeshes, nullptr, 1);
    });
  }

  void Faces(twFaceFunc* f)
  {
    Guarded([&] {
      if (scope_ == 2)
        mesh_->ForEachFace(f, faceMode_, 0, kMeshes, nullptr, 1);
      else
        meshes_->ApplyFaceFunc(f, faceMode_, 0, kMeshes, nullptr, 1);
    });
  }

private:
  // A walk that throws may leave a mesh half edited; its topology is built
  // again from the vertex triples and the method goes on.
  void Guarded(const std::function<void()>& walk)
  {
    if (!HasWork())
      return;
    try {
      walk();
    } catch (...) {
      // Scope 2 rebuilds its one mesh; the other scopes rebuild through the manager, scope 1 with
      // mode 1 and scopes 0 and 3 with mode 0.
      if (scope_ == 2) {
        mesh_->BuildTopology(0, 0, 100);
      } else {
        theRebuildMeshTopologyFunc rebuild;
        meshes_->ApplyMeshFunc(&rebuild, scope_ == 1 ? 1 : 0, kMeshes, nullptr, 1);
      }
    }
  }

  twSurfaceMgr* meshes_;
  int scope_;
  int vertexMode_;
  int faceMode_;
  twTriMesh* mesh_ = nullptr;
};

twSurfaceMgr* Prepare(twApp* app)
{
  twSurfaceMgr* meshes = app->GetDataBaseMgr()->GetSurfaceMgr();
  if (meshes) {
    meshes->SetTraversalFilter(true, true, false);
    app->SetProgressRange(100);
  }
  return meshes;
}

}  // namespace twContractionDetail

twContractionDecimation::PlySchedule twContractionDecimation::Schedule(float percent)
{
  using namespace twContractionDetail;
  PlySchedule out;
  const double p = percent;
  // s is the number of faces removed for each one kept: 1 at 50 percent, 9 at 10 percent. The
  // large value at 0 avoids a division by zero.
  const double s = p == 0.0 ? 1e20 : (100.0 - p) / p;
  out.facesRemovedPerKept = s;
  // The angle starts at 120 degrees and levels off towards 192 as s grows, so the cap of 165 takes
  // hold from s of about 33, just under 3 percent remaining. At 50 percent it is 120 + 216 / 21 /
  // 3, about 123.4.
  const double angle = std::min(120.0 + (180.0 * 1.2 * s / (s + 20.0)) * 0.33333334, 165.0);
  out.baseAngleDegrees = angle;
  out.bluntDotLimit = std::cos((180.0 - angle) * kDegree);
  for (int k = 0; k < 6; ++k) {
    out.relativeTolerance[k] = s * kEdgeFactor[k];
    // At 50 percent the first stage keeps 123.4 degrees and the last gets 0.65 * 123.4 + 0.35 *
    // 180, about 143.2. Face normals may then lie 56.6 degrees from their mean at first, but 36.8
    // at the end.
    const double stageAngle = kBlendWeight[k] * angle + (1.0 - kBlendWeight[k]) * 180.0;
    out.flatnessLimit[k] = std::cos((180.0 - stageAngle) * kDegree);
  }
  return out;
}

bool twContractionDecimation::ContractSmallEdges(const twTaskDataDecimateMesh& r)
{
  using namespace twContractionDetail;
  twSurfaceMgr* meshes = Prepare(app_);
  if (!meshes || r.scope > 3 || r.scope < 0)
    return false;
  // Indexed by scope, so the range check above has to come first.
  static constexpr int kVertexModes[4] = {1, 10, 1, 27};
  Walker walker(meshes, r, kVertexModes[r.scope], 0);
  // The step compares squared distances, so the limit is squared here and its sign is lost.
  const double limit = double(r.contractLimit);
  theContractSmallEdgeFunc contract(limit * limit, r.flatnessLimit);
  walker.Progress(true, 1, 100);
  walker.Points(&contract);
  walker.Progress(false, 0, 0);
  app_->EndProgress();
  return true;
}

bool twContractionDecimation::ContractBluntAngles(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  using namespace twContractionDetail;
  twSurfaceMgr* meshes = Prepare(app_);
  if (!meshes || r.scope > 3 || r.scope < 0)
    return false;
  static constexpr int kFaceModes[4] = {0, 16, 0, 31};
  Walker walker(meshes, r, 1, kFaceModes[r.scope]);
  theContractBluntAngleFunc contract(r.contractLimit, r.flatnessLimit, &targets);
  walker.Progress(true, 1, 100);
  walker.Faces(&contract);
  walker.Progress(false, 0, 0);
  app_->EndProgress();
  return true;
}

bool twContractionDecimation::PlyDecimate(const twTaskDataDecimateMesh& r, const twFaceTargets& targets)
{
  using namespace twContractionDetail;
  twSurfaceMgr* meshes = Prepare(app_);
  if (!meshes || r.scope > 3 || r.scope < 0)
    return false;
  const PlySchedule schedule = Schedule(r.percent);
  const bool selected = r.scope == 1;
  Walker walker(meshes, r, selected ? 10 : 1, selected ? 16 : 2);
  // Each stage has its own function object, whose Begin works out the length limit again from the
  // mesh as the earlier stages left it.
  const auto edgeStage = [&](int k, int from, int to) {
    theContractSmallEdgeFunc2 contract(schedule.relativeTolerance[k], schedule.flatnessLimit[k], &targets);
    walker.Progress(true, from, to);
    walker.Points(&contract);
  };
  const auto bluntStage = [&](int from, int to) {
    // A flatness limit of -1 turns the flatness test off, so blunt faces are held back by the
    // contraction step's own checks alone.
    theContractBluntAngleFunc contract(schedule.bluntDotLimit, -1.0, &targets);
    walker.Progress(true, from, to);
    walker.Faces(&contract);
  };
  if (walker.HasWork()) {
    edgeStage(0, 1, r.scope == 0 || r.scope == 3 ? 11 : 10);
    edgeStage(1, 11, 20);
    bluntStage(21, 30);
    edgeStage(2, 31, 40);
    edgeStage(3, 41, 50);
    bluntStage(51, 60);
    edgeStage(4, 61, 70);
    edgeStage(5, 71, 80);
    bluntStage(81, 100);
    walker.Progress(false, 0, 0);
  }
  app_->EndProgress();
  // Packing comes after the last stage, as it may renumber what the walks index, and it runs even
  // when scope 2 found no mesh.
  thePackMeshFunc pack(false);
  meshes->ApplyMeshFunc(&pack, 0, kMeshes, nullptr, 1);
  meshes->SetProgressRange(false, 0, 0);
  app_->EndProgress();
  return true;
}
