#pragma once
// twToolMeshMarkerEditor: markers placed, picked, moved, annotated and
// deleted on meshes with the mouse and keys (tools 0x7005 and 0x7006, and
// the base of the advanced marker editor and the morph anchor editor).
//
// The option chooses how far the operator may change markers:
//   0  markers can be dragged, and Shift / Ctrl add the marker under the
//      mouse to the selection or take it out;
//   1  annotation mode: markers are picked and annotated, never moved;
//   2  annotation mode in which a marker without annotation can still be
//      dragged.
// Above 0 the tool also publishes the texture image of the picked marker's
// mesh in long flag 0x20074, and lets go of it (-1) when the marker is
// given up.
//
// Keys: Ctrl+A runs the marker manager's action on every selected marker,
// A selects every visible marker, I inverts the selection, z builds a
// triangle strip through the selected markers (twMarkerStrip).  Delete
// removes the selected markers for good.
//
// Markers live in the marker manager, which no module of this system
// registers: without one every marker step does nothing, and the tool
// still draws and passes its tasks on.
//
// The tool draws with the point picker's second list (the scene kept in
// image layer 5, the markers over it).  Its own pass (frame set-up on that
// kept image, the curve being drawn, the markers, the swap) redraws a
// marker drag without drawing the scene again.

#include "twMarkerStrip.h"
#include "twToolMeshPointPickerBase.h"

#include <memory>
#include <vector>

class twMarkerMgr;
class twShaderDataCurveCreation;
class twShaderDataFrameSwap;

class twToolMeshMarkerEditor : public twToolMeshPointPickerBase {
public:
  twToolMeshMarkerEditor(int objectKind, int option);
  // Takes the own pass out of the display before its records go.
  ~twToolMeshMarkerEditor() override;

  // The marker placed at the surface point under (x, y); -1 without a hit
  // or a marker manager.
  virtual int CreateMarkerAt(float x, float y);
  // The first marker shown within the pick window around (x, y); -1 for
  // none.
  virtual int FindMarkerAt(float x, float y);
  // The marker moved onto the surface point under (x, y), its position
  // reported in the status line; nothing without a hit.
  virtual void MoveMarkerTo(int marker, float x, float y);

  // twToolMeshPointPickerBase.
  void BeforeBuildLists() override;
  void PickerHook() override {}
  twMat4f GetPickerMatrix() override { return twMat4f(); }
  bool QueryPicker(int, int) override { return false; }

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override {}
  void Resume() override;
  void OnMouseWheel(int delta, twVec2f pos) override;
  int OnCommand(int command, int action) override;
  void OnKey(int key, int action) override;
  // An edit-marker request (0x2027) runs on a copy of the request and
  // answers the run's result; others go to the point picker.
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;

  // twToolAdaptor's grid.
  int ButtonDownLeftPlain(twVec2f pos) override;
  int ButtonDownLeftShift(twVec2f pos) override;
  int ButtonDownLeftCtrl(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;
  int ButtonDownRight(twVec2f pos) override;

  int GetOption() const { return option_; }
  int GetOwnPass() const { return ownPass_; }
  // Whether the tool has built the marker strip since it was entered.
  bool HasBuiltStrip() const { return changed_; }
  int GetStripMesh() const { return strip_.MeshIndex(); }

protected:
  // Bool flags 0x10158 (Exit) and 0x10159 (the other handlers).
  static constexpr int kFlagLetGoOnExit = 0x10158;
  static constexpr int kFlagLetGo = 0x10159;

  twMarkerMgr* Markers();
  // The marker manager's selection, oldest first; empty without one.
  std::vector<int> SelectedMarkers();
  bool OneMarkerSelected(int* marker);
  // Bool flag 0x10143 on, with its message: the markers are shown.
  void ShowMarkers();
  // The marker is given up: the flag off and no texture published.
  void LetGo(int flagId);
  // Long flag 0x20074: the image in texture slot 0 of the marker's mesh,
  // -1 when the marker stands on no mesh.
  void PublishTexture(int marker);
  // Wide string flag 0x5A000 gets the annotation (line feeds as '^', or
  // "New comment"), and the host is asked to edit it: {1, 61, 125, the
  // marker manager's type code, marker}.
  void EditAnnotation(int marker);
  void DeleteSelectedMarkers();
  void BuildStrip();
  // The axis widget (widget 6) neither drawn nor picked.
  virtual void SwitchAxisWidgetOff();

  // The list the tool draws with; the display's built-in list before the
  // lists exist.
  int RedrawMode() const;
  // The active view now, the others queued, in the tool's redraw mode.
  void RedrawCurrentView();
  // After a marker moved and nothing else: the own pass over the kept
  // scene when that image exists, else a full redraw.
  void RedrawMarkers();

  int option_;
  float pickWindow_ = 10.0f;
  int ownPass_ = -1;
  twShaderDataFrameSetup* passFrameSetup_ = nullptr;
  twShaderDataCurveCreation* passCurveCreation_ = nullptr;
  twShaderDataMarker* passMarker_ = nullptr;
  twShaderDataFrameSwap* passFrameSwap_ = nullptr;
  bool changed_ = false;
  twMarkerStrip strip_;

private:
  void BuildOwnPass();

  std::vector<std::unique_ptr<twShaderData>> ownPassRecords_;
};
