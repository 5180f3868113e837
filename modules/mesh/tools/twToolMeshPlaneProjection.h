#pragma once
// twToolMeshPlaneProjection: a plane tool that projects onto the meshes
// through the plane while the user places it.  In projection mode 2 (the
// registered tools) every move of the plane gives the meshes texture
// coordinates through the texture-coordinate task (0x2029), and fitting or
// dropping the plane makes them final.  Modes 0 and 1 project an image
// layer (mode 0) or the active vertex layer (mode 1, the output-layer
// variant) through the per-vertex layer task (0x2033), which no module of
// this system offers: their requests are skipped while its record is
// absent, and what remains of them is the colour backup, the hover report
// and the click select.
//
// Modes 1 and 2 keep the mesh colours (vertex attribute 33) aside in
// attribute 34 while the tool is current, since a projection previews in
// them, and put them back on Exit.  The output-layer variants keep bool
// flag 0x10144 (analytic primitives drawn) from their Enter and give it
// back on the common Exit here.
//
// Also the base of the cylinder and sphere projections, which replace the
// plane by their primitive and the operation codes by their own.

#include "twProjectionImageLayers.h"
#include "twToolMeshPlane.h"

class twPrimitiveWidgetRecord;
class twProjectionPrimitive;
class twTaskDataPVLAttribute;

class twToolMeshPlaneProjection : public twToolMeshPlane {
public:
  twToolMeshPlaneProjection(int objectKind, int projectionMode);

  // twTool.
  bool Enter(bool sameGroup) override;
  // The common Exit of the projections: bool flag 0x10144 back when an
  // output-layer variant kept it, the pending layer projection made final, the colours
  // back (modes 1 and 2), then the plane tool's Exit.
  void Exit(bool sameGroup) override;
  void Suspend() override;
  void Resume() override;
  int OnMouseMotion(twVec2f pos) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool BeforeFlagChange(int kind, int flagId) override;
  bool AfterFlagChange(int kind, int flagId) override;

  // Manipulator hooks.
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void Refresh(bool allViews) override;
  bool FinishWidgetEdit(float x, float y) override;
  bool OnButtonDownWithoutWidgetAfter(float x, float y) override;

  int GetProjectionMode() const { return projectionMode; }

protected:
  // The output-layer variants hide the analytic primitives (bool flag
  // 0x10144) while they are current; the value is kept for the common Exit.
  void KeepAnalyticsHidden();
  // The layer record (task 0x2033) with its operation and value set,
  // through this tool's own filter; false, with nothing set, while the
  // record is absent.
  bool RequestLayer(int operation, int value, bool wait);
  // A fresh texture-coordinate record (task 0x2029) with the operation and
  // `uvChannel`, through this tool's own filter; false when the task
  // manager cannot make one.
  bool RequestTextureCoordinates(int operation, bool wait);
  // The plane ids from the active layer (long flag 0x27003, made 0 when
  // negative): 0x27000 = layer + 0x160000, 0x27004 = layer + 0x450000.
  void PlaneIdsFromActiveLayer();
  // The plane ids from the byte layer index (long flag 0x27002).
  void PlaneIdsFromByteLayer();
  // The colour backup (true) or its restore over every mesh of the kind.
  void BackUpColours(bool backup);
  twTaskDataPVLAttribute* LayerRecord();
  // The cylinder and sphere projections' fit: the primitive placed on the
  // selection's box (mode 2) or on the active layer's (mode 1, which first
  // puts the selected meshes' unlocked vertices on the layer when it is
  // empty), read as it is when it exists and no refit is asked, then the
  // projection run and the widget shown through its render record.  An
  // empty box (a synchronisation without a selection) does nothing: the
  // primitive stays as it is, and none is made.
  void PlacePrimitive(twProjectionPrimitive& primitive, const twPrimitiveWidgetRecord& record, int refit);
  twProjectionImageLayers ImageLayers() { return twProjectionImageLayers(app_); }
  // The layer search at the cursor: the image of the face under it; -1
  // when none.
  int ImageUnder(float x, float y);

  int projectionMode;
  bool layerPending = false;
  int finalCode = 12;
  int codeA = 8;
  int codeB = 9;
  int uvFitOp = 0;
  int uvRefreshOp = 0;
  int uvChannel = 0;
  // What a layer request with value 7 is sent as.
  int redirectedCode7 = 13;

private:
  bool hasKeptAnalyticsShown_ = false;
  bool keptAnalyticsShown_ = false;
};
