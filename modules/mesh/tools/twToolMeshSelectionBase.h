#pragma once
// twToolMeshSelectionBase: the common base of nearly every mesh tool.  It
// adds to the tool framework
//  - an interaction mode (0-9) and twelve rows of mode-routed handlers, so a
//    tool picks a ready-made gesture (face toggle, box, circle and sphere
//    brushes, lasso, click polygon, vertex, edge, hole and marker hover) in
//    its constructor and overrides single rows;
//  - the records of the tasks the tools request often, made on the first
//    Enter and kept for the tool's life, and one pick record for every pick
//    under the cursor;
//  - seven render lists (twMeshToolRenderLists) and two XOR overlays drawn
//    straight into the visible buffer, so a moving mouse redraws no scene;
//  - a task-request filter that decides, per task, whether a request runs
//    here, on a worker thread on a private copy, or not at all, and the
//    completion handler that refreshes the scene when a background run ends.
//
// The base is abstract (ReportSelection has no body): only subclasses are
// registered as tools.  A mode outside 0-9 makes every routed handler inert.

#include "twBox.h"
#include "twHeldTaskData.h"
#include "twMeshToolRenderLists.h"
#include "twShaderDataBasicXOR.h"
#include "twTaskDataTriangleInfo.h"
#include "twToolCommonControlBase.h"
#include "twVec2.h"
#include "twVec3.h"
#include "twXorShape.h"

#include <set>
#include <vector>

struct ConstrainedPoint;
class twObjectMgr;
class twSurfaceMgr;
class twTaskData;
class twTaskDataCurveInfo;
class twTaskDataDecimateMesh;
class twTaskDataDeleteMesh;
class twTaskDataEdgeInfo;
class twTaskDataMeshHoleBridge;
class twTaskDataMeshHoleFill;
class twTaskDataMeshHoleSelection;
class twTaskDataMeshSelection;
class twTaskDataPaintMeshAttribute;
class twTaskDataPlaneMeshIntersection;
class twTaskDataPlaneSectionCurve;
class twTaskDataSculptMesh;
class twTaskDataSmoothMesh;
class twTaskDataSubdivideMesh;
class twTaskDataTagEditor;
class twTriMesh;

class twToolMeshSelectionBase : public twToolCommonControlBase {
public:
  explicit twToolMeshSelectionBase(int objectKind);
  ~twToolMeshSelectionBase() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  // Runs the delete task's final step (operation 4: empty meshes go) and the
  // pending refreshes.
  void Exit(bool sameGroup) override;
  void Suspend() override;
  // Back to the main list, then AfterResume.
  void Resume() override;
  // Back to the main list; AfterResume is Resume's alone.
  void Activate(int backupMode) override;
  int OnMouseMotion(twVec2f pos) override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  void OnMouseLeave() override;
  void OnViewChanged() override;
  int OnCommand(int command, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  bool AfterFlagChange(int kind, int flagId) override;

  // The adaptor's dispatch, routed by mode.  The modifier state is read by
  // the mode handlers themselves: a box or brush decides its operation from
  // it, so every modifier reaches the same handler.
  void PreMouseButton(twVec2f pos) override;
  void PreMouseDrag(twVec2f pos) override;
  int ButtonDownLeft(twVec2f pos) override;
  // Not routed: clears the selection whatever the mode.
  int ButtonDownMiddle(twVec2f pos) override;
  int ButtonDownRight(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int ButtonUpRight(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int DragRight(twVec2f pos) override;

  // The nearest vertex under (x, y) into pickedMesh, pickedFace and
  // pickedVertex (all -1 on failure).
  virtual bool PickVertex(float x, float y);

  // The twelve rows of mode-routed handlers; each calls the handler of the
  // current mode.  Subclasses override a row for their own mode.
  virtual void OnMoveInMode(float x, float y);
  // Runs first for every press and release.
  virtual void OnButtonInMode(float x, float y);
  virtual void OnLeftDownInMode(float x, float y);
  virtual void OnRightDownInMode(float x, float y);
  virtual void OnLeftUpInMode(float x, float y);
  virtual void OnRightUpInMode(float x, float y);
  // Runs first for every drag step.
  virtual void OnDragInMode(float x, float y);
  virtual void OnLeftDragInMode(float x, float y);
  virtual void OnRightDragInMode(float x, float y);
  virtual void OnWheelInMode(int delta, float x, float y);
  virtual void OnLeaveInMode();
  virtual void OnViewChangedInMode();

  // Runs clearOp on the selection record; operations 1-3 (object
  // selections) only when something was selected, with {0, 32, 0}.
  virtual void ClearSelection();

  // Arrow keys of modes 0, 1, 4, 5, 6, 7 and 8: the sphere radius in mode
  // 6, the marker step in mode 8, nothing in the others.
  virtual void OnArrowUpInMode(int command, int action);
  virtual void OnArrowDownInMode(int command, int action);

  // The seven render lists; each is built once.
  virtual void BuildMainList();
  virtual void BuildSelectionList();
  virtual void BuildPickList();
  virtual void BuildBackgroundList();
  virtual void BuildLayerList();
  virtual void BuildOverlayList();
  virtual void BuildUVList();

  virtual void RedrawSelection(bool allViews);
  virtual void RestoreMainList();
  virtual bool ResetOverlayState();
  virtual void EraseOverlay();
  virtual void DrawOverlay();

  // Hooks for subclasses around strokes.
  virtual void OnStrokeApplied(float /*x*/, float /*y*/) {}
  virtual void OnDragStrokeApplied(float /*x*/, float /*y*/) {}
  virtual void OnStrokeFinished(float /*x*/, float /*y*/) {}
  virtual void OnStrokeHook() {}

  // Called with (-1, -1) after every selection run the filter makes.
  virtual void ReportSelection(float x, float y) = 0;
  // After box, lasso and polygon selections and after decimate, subdivide,
  // merge and reverse-orientation runs.
  virtual void ReportCounts() {}

  // Marker operations: -1 and nothing drawn without a marker manager.
  // PickSurfacePoint gives the point in a face (kind 3) under (x, y).
  virtual bool PickSurfacePoint(float x, float y, ConstrainedPoint* out);
  virtual int PickMarker(float x, float y);
  virtual int AddMarker(float x, float y);
  virtual int MoveMarker(int marker, float x, float y);

  // The last step of Enter, and the step Resume takes after restoring the
  // main list.
  virtual void AfterEnter() {}
  virtual void AfterResume() {}

  virtual void BeforeBuildMainList() {}
  virtual void OnSelectionBoxShown() {}
  virtual void FitWidgetToBox(const twBox3f& /*box*/, int /*how*/) {}
  virtual void AddSelectionListRecords(twPassList* /*list*/) {}
  virtual void AfterBuildLists() {}

  virtual void GrowSphereRadius(int action);
  virtual void ShrinkSphereRadius(int action);
  virtual void RedrawOverlayList(bool allViews);

  // Not virtual: called by subclasses directly.
  void EnterFlatView();
  void LeaveFlatView();
  void ShowGridMode1();

  int GetMode() const { return mode; }

protected:
  // Write (x, y) into pickData and run task 0x2000 here; the hit mesh on
  // success (null without a hit or a mesh).
  twTriMesh* PickAt(float x, float y);
  // The edge under (x, y) into edgeInfoData (task 0x4000 here); whether the
  // run found one.
  bool PickEdge(float x, float y);
  twSurfaceMgr* SurfaceMgr();
  // The hole pick at (x, y) into holeSelectionData: a pick box of halfBox
  // pixels around the cursor, the active camera's window transform; the
  // results are -1 unless the run finds a hole.  The run's answer.
  // tolerance < 0: the hole hover's own distance tolerance.
  bool PickHoleAt(float x, float y, float halfBox, float tolerance = -1.0f);
  // Modifier rules: area gestures (box, lasso, polygon) and brushes.
  int AreaOperation();
  int BrushOperation(int* brushMode);
  bool CtrlOrBrushCtrl();
  // Status messages {0, 15, x, y, z} and {0, 32, n}.
  void SendCoordinates(const twVec3d& p);
  void SendSelectedFaces(int count);
  // The scene in motion style (the motion record instead of the index and
  // visible records, colour and depth cleared) while a widget or a mesh
  // moves: the active view alone, its view textures invalidated first, or
  // every view.  Nothing while the main list is not built.
  void RedrawInMotion(bool allViews);
  // A scene point in pixels of the active view; false without a camera.
  bool ProjectToView(const twVec3d& p, twVec2d& out);
  // The first marker of the tools' marker kind, in index order, shown
  // within `radius` pixels (square, edges included) of (x, y), and its scene
  // position when `position` is given; -1 for none or no marker manager.
  int FindMarkerNear(float x, float y, float radius, twVec3f* position);
  // The point of the curve under (x, y), through the curve-information
  // task and the curve manager: the surface point of a curve at the
  // parameter found, or the point a curve-on-surface object holds there.
  // None without the task or the manager.
  enum class CurveHit { None, Curve, SurfaceCurvePoint };
  CurveHit CurvePointAt(float x, float y, ConstrainedPoint& target);
  // Pick at (x, y) and report the point found (the coordinate report).
  void ReportCoordinates(float x, float y);
  // The report of the last pick, which hit `mesh` (may be null).
  void ReportPicked(twTriMesh* mesh);

  int mode = -1;
  twTaskDataMeshSelection* selectionData = nullptr;
  twTaskDataEdgeInfo* edgeInfoData = nullptr;
  twTaskDataMeshHoleSelection* holeSelectionData = nullptr;
  twTaskDataTriangleInfo pickData;
  bool pickCurve = false;
  bool pickCurvePoints = false;
  // Null while no module registers the curve information task.
  twTaskDataCurveInfo* curveInfoData = nullptr;
  int resetCount = 0;
  twShaderDataBasicXOR overlay;
  int overlayArg = 0;
  twShaderDataBasicXOR overlay2;
  int overlay2Arg = 0;
  // The two overlays on the screen: the box band, the brushes' circle and
  // sphere, the lasso and every hover figure are one of them.
  twXorShape overlayShape{overlay};
  twXorShape overlay2Shape{overlay2};
  int selectOp1 = 0, selectOp2 = 0, selectOp3 = 0;
  int clearOp = 0;
  int brushMode1 = 0, brushMode2 = 0;
  bool useWeightScale = false;
  bool sphereDragging = false;
  twVec2f sphereMouse{0.0f, 0.0f};
  twVec3f sphereCentre{0.0f, 0.0f, 0.0f};
  twVec3f sphereLastPoint{0.0f, 0.0f, 0.0f};
  twVec3f sphereNormal{0.0f, 0.0f, 0.0f};
  // Screen points of the lasso and click polygon.  The selection record
  // takes a copy, so a background copy of the record outlives the gesture.
  std::vector<twVec2f> polygon;
  // One flag for the whole module: the last polygon point follows the mouse.
  static bool polygonHasMovingPoint;
  float pickRadius = 10.0f;
  int pickedMesh = -1, pickedFace = -1, pickedVertex = -1;

  // The seven lists, their records and the flat view's saved state.
  twMeshToolRenderLists lists;
  int viewModeStyle = 0;

  // Cached records (null while their task is unregistered); each carries
  // the tool's object kind.  The tool's reference to each is held in
  // heldRecords_, so these pointers are only views of the records.
  twTaskDataMeshHoleFill* holeFillData = nullptr;
  twTaskDataMeshHoleBridge* holeBridgeData = nullptr;
  twTaskDataMeshSelection* selectionData2 = nullptr;
  twTaskDataDeleteMesh* deleteData = nullptr;
  twTaskDataSmoothMesh* smoothData = nullptr;
  twTaskDataSculptMesh* sculptData = nullptr;
  twTaskDataDecimateMesh* decimateData = nullptr;
  twTaskDataSubdivideMesh* subdivideData = nullptr;
  twTaskDataPlaneSectionCurve* planeSectionData = nullptr;
  twTaskData* perVertexData = nullptr;
  twTaskData* pvlData = nullptr;
  twTaskDataTagEditor* tagData = nullptr;
  twTaskData* smoothAttributeData = nullptr;
  twTaskDataPaintMeshAttribute* paintData = nullptr;
  twTaskDataPlaneMeshIntersection* planeIntersectionData = nullptr;
  // A record a subclass appends to the main list; null for none.
  twShaderData* extraMainRecord = nullptr;
  // The adaptor's extra render record (appended to the main and layer
  // lists when set).
  twShaderData* extraRenderRecord = nullptr;

private:
  // After the unit task changed the meshes' numbers: the managers, the
  // mesh textures and every view catch up.
  void AfterUnitConversion();

  // The tool's one reference to every cached record, given back when the
  // tool is destroyed.
  std::vector<twHeldTaskData> heldRecords_;

  void ConfigureRecordsForKind();
  void ReportHit(float x, float y);
  // Gestures of the modes.
  void ToggleFace(float x, float y);
  void PrepareBand();
  void BoxStart(float x, float y);
  void BoxDrag(float x, float y);
  void DrawBand();
  void EraseBand();
  void BoxRelease(float x, float y);
  void RequestBoxSelection(float x, float y);
  twObjectMgr* ObjectMgrOf(int kind);
  std::set<int> SelectedObjects(int kind);
  float CircleRadius();
  void CircleMove(float x, float y);
  void CircleWheel(int delta);
  bool BrushDab(float x, float y, int shape);
  void CircleStroke(float x, float y, bool drag);
  void BrushRelease(float x, float y);
  void ShowSphere(const twVec3d& centre, const twVec3d& normal);
  void SphereMove(float x, float y);
  void SphereDown(float x, float y);
  void SphereStroke(float x, float y, bool drag);
  void SphereUp(float x, float y);
  void SphereRadiusDragStart(float x, float y);
  void SphereRadiusDrag(float x, float y);
  void StepSphereRadius(int action, bool grow);
  void LassoDrag(float x, float y);
  void PolygonMove(float x, float y);
  void SelectPolygon(float x, float y);
  void VertexMove(float x, float y);
  void EdgeMove(float x, float y);
  void EdgeSelect(float x, float y);
  void HoleMove(float x, float y);
  void NearestVertexDown(float x, float y);
  void MarkerMove(float x, float y);
  bool MarkerOnScreen(int marker, twVec2d& out);
  void SendMarkerPosition(int marker);
  // Task requests.
  void Refresh();
  bool RunCopyHere(int taskId, twTaskData* request, bool copyBack);
  bool RequestSelection(twTaskData* data, bool wait);
  bool RequestDelete(twTaskData* data);
  bool RequestSculpt(twTaskData* data, bool wait);
  bool RequestExtend(int taskId, twTaskData* data, bool wait);
  bool RequestQuadMesh(twTaskData* data, bool wait);
  bool RequestSync(twTaskData* data, bool wait);
  void FinishDecimation(twTaskData* data);
};
