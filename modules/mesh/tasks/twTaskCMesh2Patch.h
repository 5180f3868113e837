#pragma once
// The control-mesh-to-patch task (0x7001): turns the selected constrained
// meshes into curve-network nodes and curves on their constraining surface,
// then asks for the NURBS fit and the grid editor.

#include "twEdgeFunc.h"
#include "twPointFunc.h"
#include "twTaskAdaptor.h"

#include <map>
#include <utility>

class twCurveMgr;
class twTaskDataCurveOnMesh;
class twTaskMgr;

class twTaskCMesh2Patch : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x7001;

  // Edges ordered by their second vertex, then by their first.
  struct EdgeOrder {
    bool operator()(const std::pair<int, int>& l, const std::pair<int, int>& r) const
    {
      return l.second != r.second ? l.second < r.second : l.first < r.first;
    }
  };
  // An edge (first, second) -> the curve the curve-on-mesh task answered
  // for the edge's first end.
  using EdgeMap = std::map<std::pair<int, int>, int, EdgeOrder>;

  // A curve-network node at the surface point of every vertex that stands
  // on the surface (vertex, edge or face point); its id goes into the
  // vertex's scratch attribute 12.
  class theCreateCNNFromVeretxFunc : public twPointFunc {
  public:
    void Begin() override;
    bool Apply(int vertex) override;

  private:
    twCurveMgr* curves_ = nullptr;
  };

  // One curve on the surface per mesh edge that is not a quad's diagonal,
  // begun at the first end's node and closed at the second's.
  class theCreateCurveFunc : public twEdgeFunc {
  public:
    theCreateCurveFunc(twTaskMgr* tasks, twTaskDataCurveOnMesh* record, EdgeMap& edges)
        : tasks_(tasks), record_(record), edges_(edges)
    {
    }
    void Begin() override;
    void Apply(int first, int second, float value) override;

  private:
    bool HasNode(int vertex) const;

    twTaskMgr* tasks_;
    twTaskDataCurveOnMesh* record_;
    EdgeMap& edges_;
    bool nodesMade_ = false;
  };

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};
