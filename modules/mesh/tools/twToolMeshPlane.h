#pragma once
// twToolMeshPlane: the interactive plane tool, and the base of every
// plane-based tool of the module (cylinder, sphere, box and two-plane
// tools, the plane projections, the three-point section, the cookie cutter,
// the plane curve creator and the printer editor).
//
// The plane is not kept in the tool: it is the analytic plane whose id is
// the value of the long flag `planeIdFlag` (0x27000), read from and written
// to the analytic-surface manager every time, so that it survives tool
// switches and every plane tool edits the same one.  The plane widget
// (widget 5) moves it; the plane widget editor task (0xE003) fits it to the
// selection, and `editorRecord` (that task's default record) carries the
// part the wheel and arrow keys edit.
//
// Requests that concern the plane (delete, sculpt, copy, cut, orient and
// section by plane, plane widget edits) are rewritten here to carry the
// current plane.  A request that would read a plane the id does not hold
// answers false: reading it through the manager's getter would make a
// default plane on the spot and cut, sculpt or orient by that.  What acts
// at the widget (a cut or a deletion by its plane, a flip, move, turn or
// resize of the plane) also answers false, and changes nothing, while the
// widget is off the screen: the user acts on the plane that is seen.
//
// The widget data's first byte is the *placed* byte: set once the plane
// has been fitted to the widget, cleared when the widget is to be fitted
// again.

#include "twBox.h"
#include "twPlane3d.h"
#include "twPlane3f.h"
#include "twToolMeshManipulator.h"
#include "twVec3.h"

#include <memory>

class twAnalyticPlane;
class twAnalyticSurfaceMgr;
class twShaderDataPlaneWidget;
class twTaskDataPlaneWidgetEditor;

class twToolMeshPlane : public twToolMeshManipulator {
public:
  twToolMeshPlane(int objectKind, int mode);
  ~twToolMeshPlane() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;

  // Snaps the plane, along its normal, to the surface point under the
  // cursor.
  int DoubleClickLeft(twVec2f pos) override;

  // Manipulator and selection-base hooks.
  void BeforeBuildMainList() override;
  void OnSelectionBoxShown() override;
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void AfterBuildLists() override;
  void HideWidgetObjects() override;
  bool FinishWidgetEdit(float x, float y) override;
  void Refresh(bool allViews) override;
  // The identity: a drag moves the plane (through the widget), no mesh.
  void GetWidgetTransform(twXformf& out) override;
  // Nothing: no mesh moves with the plane.
  void InvalidateTextures() override;

  // Writes the plane named by `planeIdFlag` from the widget at `position`
  // through task 0xE003, fitted to the box and aspect FitWidgetToBox
  // prepared; without `force` only when the id holds no plane yet.  True
  // when the task ran and succeeded.
  virtual bool SetUpWidget(const twVec3d& position, bool force);

  int GetPlaneMode() const { return planeMode; }

protected:
  // The analytic-surface manager; null without the module.
  twAnalyticSurfaceMgr* AnalyticMgr();
  // The id of the plane: the value of the long flag `planeIdFlag`.
  int PlaneId();
  // The id of the plane that requests by plane carry: the one long flag
  // 0x27000 names, in every plane tool, whichever primitive the tool edits.
  int CurrentPlaneId();
  // Whether the id (or the given one) holds a plane.
  bool HasPlane();
  bool HoldsPlane(int id);
  // The current plane into `out`; false, with `out` untouched and nothing
  // created, when the id holds no plane.
  bool ReadPlane(twPlane3d& out);
  bool ReadPlane(twPlane3f& out);
  // The same for the current plane (CurrentPlaneId).
  bool ReadCurrentPlane(twPlane3d& out);
  bool ReadCurrentPlane(twPlane3f& out);
  // Stores `plane` under the id (made when absent); false without the
  // manager.
  bool StorePlane(const twPlane3d& plane);
  bool StorePlane(const twPlane3f& plane);
  // The analytic plane's active mark.
  void SetPlaneActive(bool on);

  // The *placed* byte of the widget data; false without widget data.
  bool IsPlaced();
  void SetPlaced(bool placed);
  // Whether the widget data exists and the widget is shown.
  bool IsWidgetShown();
  // The plane that requests by plane carry is on the screen: the widget is
  // shown and the id CurrentPlaneId names holds a plane.  A cut or a
  // deletion at the widget acts only then.
  bool IsPlaneShown();
  // The primitive this tool edits is on the screen: the widget is shown and
  // the id PlaneId names holds one.  The plane edits act only then.
  bool IsPrimitiveShown();
  // The plane with its rectangle widened over the box of the visible
  // meshes, so that a cut by it reaches every face it crosses.
  twPlane3f CoveringTheMeshes(const twPlane3f& plane);
  // Ends a drag and takes the widget off the screen before a background
  // edit starts.
  void HideWidget();
  // Height over width of the image manager's first image; 1 without one.
  float ImageAspect();
  // Step 3 of a fit: placed, the widget handed to the render record, the
  // meshes drawn plainly over a background that keeps its depth.
  void FinishFit();

  // Starts `record` (one reference, the caller's) in the background under
  // the tool's id; the reference then belongs to the run and comes back
  // through OnTaskDone.  Released here, with false, while the kernel is
  // busy or when the start fails.
  bool StartInBackground(int taskId, twTaskData* record);
  // A background edit that changes the meshes' topology: refused (the
  // record released, false) while busy, before anything is prepared.
  bool StartTopologyEdit(int taskId, twTaskData* record);

  // Whether a plane-sculpt request (0x200E) passes unchanged instead of
  // becoming a hole projection (operation 3) onto the current plane.  The
  // two-plane deformer passes its own stretch (operation 0) this way.
  virtual bool PassesSculptAsBuilt(const twTaskData* /*request*/) { return false; }

  // A request of the layer task (0x2033) as the projection tools filter it:
  // a drop runs only when the rules allow and an image is selected, and
  // then clears the image and mesh selections and takes the widget away; a
  // close is sent as the tool's own value.  The pending projection ends
  // with a drop (and a close when the rules say so).  False when nothing
  // ran: no record, or a drop that did not run.
  struct LayerRequestRules {
    bool dropRuns = false;
    int closeValue = 7;
    bool closeEndsPending = false;
  };
  bool FilterLayerRequest(twTaskData* data, bool wait, const LayerRequestRules& rules, bool& pending);

  // The request handlers, one per task.
  bool RequestDelete(twTaskData* request);
  bool RequestPlaneSculpt(twTaskData* request, bool wait);
  bool RequestCopy(twTaskData* request);
  bool RequestPlaneCut(twTaskData* request);
  bool RequestOrient(twTaskData* request, bool wait);
  bool RequestSectionCurve(twTaskData* request, bool wait);
  bool RequestPlaneEdit(twTaskData* request, bool wait);

  int planeMode;
  int planeIdFlag;
  // The default record of task 0xE003, from the tool's first Enter; null
  // while no module registers the task.  The tool's reference keeps the
  // record alive whatever other holders give back; it is never returned
  // (the record lives as long as its module).
  twTaskDataPlaneWidgetEditor* editorRecord = nullptr;
  int savedPlaneStyle = 0;
  std::unique_ptr<twShaderDataPlaneWidget> planeRecord;
  // What the next SetUpWidget fits the plane to.
  twBox3f fitBox;
  float fitAspect = 1.0f;

private:
  twAnalyticPlane* ExistingPlane(int id);
  bool ReadPlaneAt(int id, twPlane3d& out);
  bool ReadPlaneAt(int id, twPlane3f& out);
};
