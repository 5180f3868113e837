/*
 * Turns generated scans into alignment input and gives the tests access to what a run leaves
 * behind. Scans become meshes or point sets under indices the caller chooses, and records are
 * created per task and given an operation code. After a run the tests read the positions back and
 * drain the message queue. Messages stay queued until taken, so a test that counts them drains the
 * queue before the run it checks.
 */
#pragma once
// The alignment tasks as their requesters meet them: the real twKernel and
// twAlign modules on the kernel tasks' host, requests through the task
// manager, scans from the generator the benchmark uses.

#include "AlignScanGenerator.h"
#include "MeshFixture.h"
#include "TaskHost.h"
#include "TaskTestHelpers.h"
#include "twApp.h"
#include "twAppImpl.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twSurfaceMgr.h"
#include "twTaskMgr.h"
#include "twTaskDataAlignMesh.h"
#include "twTaskDataAlignPointCloud.h"

#include <vector>

namespace AlignTasks {

inline constexpr int kMeshTask = 0x201C;
inline constexpr int kCloudTask = 0x1003;
inline constexpr int kRunning = 0x1100A;
inline constexpr int kCounter = 0x21008;
inline constexpr int kSearchFactor = 0x4400F;
inline constexpr int kConvergedBelow = 0x44010;

class AlignHost : public TaskHost {
public:
  AlignHost() : TaskHost(64, 64, {TW_ALIGN_PLUGIN}) {}

  // The scan's normals are not passed on: the mesh is built from points and faces alone.
  twTriMesh* AddScan(int index, const AlignScan& scan)
  {
    MeshShape shape{scan.points, scan.faces};
    return shape.AddTo(*Meshes(), index);
  }
  // Without normals, attribute 58 is not created at all, rather than being created and left
  // unfilled.
  twPointSet* AddCloud(int index, const AlignScan& scan, bool withNormals = true)
  {
    twPointSet* cloud = Points()->CreatePointSet({index, 0x11000000, nullptr, nullptr});
    cloud->CreateAttribute(27);
    if (withNormals)
      cloud->CreateAttribute(58);
    cloud->SetNumElements(uint32_t(scan.points.size()));
    for (size_t i = 0; i < scan.points.size(); ++i) {
      cloud->SetPointV(int(i), &scan.points[i]);
      if (withNormals)
        cloud->SetNormal(int(i), &scan.normals[i]);
    }
    cloud->MarkChanged();
    cloud->ResetBoundingBox();
    return cloud;
  }
  static std::vector<twVec3f> Positions(twPointSet* set)
  {
    std::vector<twVec3f> out;
    for (int i = 0; i < set->GetNumElements(); ++i)
      out.push_back(*set->GetPoint(i));
    return out;
  }

  Held<twTaskDataAlignMesh> MeshRecord(int op)
  {
    // The cast gives null for a record of another class, and the operation code is then left
    // unset.
    Held<twTaskDataAlignMesh> r(dynamic_cast<twTaskDataAlignMesh*>(NewRecord(kMeshTask)));
    if (r)
      r->opCode = op;
    return r;
  }
  Held<twTaskDataAlignPointCloud> CloudRecord(int op)
  {
    Held<twTaskDataAlignPointCloud> r(dynamic_cast<twTaskDataAlignPointCloud*>(NewRecord(kCloudTask)));
    if (r)
      r->opCode = op;
    return r;
  }

  std::vector<twMsg> TakeMessages()
  {
    std::vector<twMsg> out;
    twMsg msg;
    while (App().GetMsg(&msg))
      out.push_back(msg);
    return out;
  }
  static std::vector<twMsg> Only(const std::vector<twMsg>& all, int cls, int code)
  {
    std::vector<twMsg> out;
    for (const twMsg& m : all)
      if (m.msgClass == cls && m.code == code)
        out.push_back(m);
    return out;
  }
};

}  // namespace AlignTasks
