#pragma once
// The mesh selection task (0x2002): selects and deselects whole meshes,
// faces and vertices.  Operations 1-3 work on objects, 4-6 on faces and
// 10-12 on vertices (deselect, replace, add), by the record's shape:
//
//   0 rectangle and 2 lasso on the view's pick picture.  Faces with bool
//     flag 0x10D02 off are taken through the model instead: every vertex
//     that projects into the shape, front or back, hidden behind others or
//     not.  The visible variants start from the front-facing faces the
//     picture shows and grow over the surface while it stays in the shape.
//   1 circle brush around the face under (x0, y0) (faces only).
//   3 sphere brush around the face under (x0, y0) (faces and vertices).
//   4 sphere brush around the record's surface seed (faces only).
//
// Operations 13-24 change whole selections: select all objects, faces or
// vertices, invert the object or face selection, clear the object, face
// (with the brush weights), edge or vertex selection.  The replacing
// operations 2, 5 and 11 clear first, before the shape is looked at, so a
// rejected shape still leaves the selection cleared.
//
// Execute answers false for a record of another class, an unknown
// operation, a shape the operation has no meaning for, a missing pick
// picture where the shape reads one, a lasso of fewer than two points and
// a weighted brush whose profile is shorter than the record's profile
// size.  A pick on the background, on an object or face that is gone, or
// an empty shape select nothing and answer true.
//
// The walks over meshes take the record's target kind; "any kind"
// (0xFF000000, what the camera and light tools write into every request)
// means both mesh kinds, plain and constrained.
//
// Pick reads never leave the picture: a brush centre outside it reads as
// the background, and rectangles are cut to the picture as well as to the
// viewport.

#include "twBox.h"
#include "twMat4.h"
#include "twMeshFunc.h"
#include "twPointFunc.h"
#include "twPolygonClip.h"
#include "twTaskAdaptor.h"

#include <vector>

class twCamera;
class twComplexObject;
class twDataBaseMgr;
class twObjectMgr;
class twTaskDataSurfSelectionImpl;
class twTriMesh;
class twTriSet;

class twTaskSurfSelection : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2002;

  // A fresh record with the record's own defaults (not the default
  // record's current values).
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field, the lasso and profile as copies; both records must be
  // selection records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Clears a mesh's vertex selection.
  class ClearSelectionFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
  };

  // Whether a face clear has anything to do on a mesh: selected faces, or
  // the weights a brush leaves on the vertices.
  class FaceClearNeededFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
    bool needed = false;
  };

  // Faces through the model by rectangle: keeps the vertices that project
  // into the rectangle (its border included) and, at the end of each
  // mesh, deselects (operation 4) or selects (5, 6) the faces around them.
  class theCollectPointInBoxFunc : public twPointFunc {
  public:
    theCollectPointInBoxFunc(int operation, const twBox2d& rect, const twMat4d& projection);
    void Begin() override;
    bool Apply(int vertex) override;
    void End() override;

  private:
    int operation_;
    twBox2d rect_;
    twMat4d projection_;
    // The vertex set's position array, looked up once per mesh.
    const twVec3f* positions_ = nullptr;
    std::vector<int> kept_;
  };

  // The same by lasso: a vertex counts when it projects strictly between
  // the span ends of its row; rows outside the table never match.
  class theCollectPointInLassoFunc : public twPointFunc {
  public:
    theCollectPointInLassoFunc(int operation, const twPolygonSpan* spans, int rowCount, const twMat4d& projection);
    void Begin() override;
    bool Apply(int vertex) override;
    void End() override;

  private:
    int operation_;
    const twPolygonSpan* spans_;
    int rowCount_;
    twMat4d projection_;
    // The vertex set's position array, looked up once per mesh.
    const twVec3f* positions_ = nullptr;
    std::vector<int> kept_;
  };

private:
  enum class Target { Faces, Vertices };

  bool Run(twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  bool SelectObjects(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  bool SelectFaces(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  bool SelectVertices(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  bool SelectVisible(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database, Target target);
  bool SelectFacesThrough(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  bool BrushAtPick(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database, Target target);
  bool SphereAtSeed(const twTaskDataSurfSelectionImpl& record, twDataBaseMgr& database);
  // From the seed faces (ascending) of one mesh to the vertices inside the
  // brush, and for faces to the seeds and the faces around those vertices.
  void Brush(const twTaskDataSurfSelectionImpl& record, twTriMesh& mesh, Target target,
             const std::vector<int>& seeds);

  void ClearObjectSelection(twDataBaseMgr& database, uint32_t kind);
  // The manager holding the objects of a kind: no manager is registered
  // under the constrained meshes' or the composite surfaces' own kinds.
  static twObjectMgr* ObjectMgrOf(twDataBaseMgr& database, uint32_t kind);
  static void WalkMeshes(twDataBaseMgr& database, twMeshFunc& func, uint32_t kind);

  twCamera* ActiveCamera() const;
  // The rectangle the record's corners span, cut to the viewport (and
  // remembered in box_); false without a camera.
  bool ScreenRect(const twTaskDataSurfSelectionImpl& record, twBox2d& rect);
  // Rasterizes the record's lasso into the span table; false when the
  // record holds no lasso line.
  bool RefillLasso(const twTaskDataSurfSelectionImpl& record);
  int LassoRows() const { return static_cast<int>(lassoSpans_.size()); }

  // Deselects (operations 4 and 10) or selects (5, 6, 11, 12; hidden
  // elements skipped) the elements, given in ascending order, in the face
  // or vertex set.
  static void ApplyOperation(twComplexObject& set, int operation, const std::vector<int>& elements);

  int pickLayer_ = 1;
  twObjectMgr* targetMgr_ = nullptr;
  twBox2f box_;
  // One row per view row, at least 2048, kept between lasso requests.
  std::vector<twPolygonSpan> lassoSpans_;
};
