#pragma once
// The kernel as the desktop program's windows call it.  Every call the view,
// the frame and the application object make into twApi_ and the task command
// library goes through one of these, so that a test can put a recording
// kernel in place of the real one and read back what a click or a key sent.
// The base class is the real kernel: each member forwards unchanged.

#include "twMsg.h"

#include <cstdint>

struct twImportExportData;

class CKernelCalls {
public:
  virtual ~CKernelCalls() = default;

  // The kernel the program runs on.
  static CKernelCalls& Real();

  // Display and drawing.  `display` is the X11 Display* and `window` the X11
  // window id, in place of a device context and a window handle.
  virtual bool OpenDisplay(int view, void* display, uintptr_t window, int mode);
  virtual bool CloseDisplay(int view);
  virtual bool ActivateContext(int view, void* display);
  virtual bool SetCamerMode(int view, int mode);
  virtual bool OnRedraw(int view);
  virtual bool OnResize(int view, int cx, int cy);
  virtual bool OnShow(int view, int show);
  virtual bool FrameView(int view);
  virtual bool OnTimer(int view);

  // Input.
  virtual bool OnMouseButton(int button, int action, float x, float y);
  virtual bool OnMouseMove(float x, float y);
  virtual bool OnMouseDrag(float x, float y);
  virtual bool OnMouseLeave();
  virtual bool OnMouseWheel(float delta);
  virtual bool OnKey(int key, int repeat, int flags, int down);
  virtual int GetCursor();

  // Tools and flags.
  // The scanner control tool, which the application object and the scan
  // page both put in place.
  static constexpr int kScannerTool = 12306;
  virtual bool SetTool(int tool);
  virtual int GetCurrentToolID();
  virtual bool SetBooleanFlag(int id, bool value);
  virtual bool GetBooleanFlag(int id);
  virtual bool SetLongFlag(int id, int value);
  virtual int GetLongFlag(int id);
  virtual bool IsTaskComplete();
  virtual bool ClearAll();

  // Task commands.
  virtual bool SetCameraViewMode(int mode);  // doSetCameraViewMode
  virtual bool FrameAllViews();              // doFrameAllViews
  virtual bool ResetAllView();               // doResetAllView
  virtual bool CameraFullRedraw();           // doCameraFullRedraw
  virtual bool SetPlaneXZ();                 // doSetPlaneXZ
  virtual bool SetPlaneInteractiveTranlateOnNormal();  // doSetPlaneInteractiveTranlateOnNormal
  virtual bool ZnvPlanarStopScan();          // doZnvPlanarStopScan

  // Messages (the pump's two calls).
  virtual int GetNumMsg();
  virtual twMsg GetMsg();

  // Start-up and files (the application object).
  virtual bool SetUnicodePluginPath(const wchar_t* root);
  virtual bool Initialize(int appType);
  virtual twImportExportData* GetImportData();
  virtual twImportExportData* GetExportData();
  virtual bool ImportFile(twImportExportData* record, int flag);
  virtual bool ExportFile(twImportExportData* record);
  virtual bool KeepScanFile();                  // doGetZNVAutoSaveInOriginalFileFormat
  virtual const wchar_t* ScanFileName();        // doGetZNVDumpFileName

  // The scan page's flags and its waits on the scanner.
  virtual bool SetFloatFlag(int id, float value);
  virtual bool SetVec3fFlag(int id, float x, float y, float z);
  virtual void Sleep(int ms);

  // The scanner control record (the scanner commands, named as they are).
  virtual bool SetZnvUnitInch(bool inch);
  virtual bool SetZnvNumOfPlane(int planes);
  virtual int GetZnvNumOfPlane();
  virtual bool SetZNVAutoSaveInOriginalFileFormat(bool on);
  virtual bool SetZnvDeleteDumppedModel(bool on);
  virtual bool SetZnvDeleteFloater(bool on);
  virtual bool GetZnvDeleteFloater();
  virtual bool SetZnvDeleteBadFace(bool on);
  virtual bool GetZnvDeleteBadFace();
  virtual bool SetZnvFaceAngle(float degrees);
  virtual float GetZnvFaceAngle();
  virtual bool SetZnvAspectRatio(float ratio);
  virtual float GetZnvAspectRatio();
  virtual bool SetZnvFilePath(const wchar_t* folder);
  virtual const wchar_t* GetZnvFilePath();
  virtual bool SetZnvFileBaseFileName(const wchar_t* name);
  virtual const wchar_t* GetZnvFileBaseFileName();
  virtual float GetZnvHeightMax();
  virtual float SetZnvHeightPitch(float length);
  virtual float GetZnvHeightPitch();
  virtual float SetZnvHeightPitchAdjust(int steps);
  virtual float UpdateZnvHeightMax();
  virtual float UpdateZnvHeightPitch();
  virtual float SetZnvWidthPitch(float length);
  virtual float GetZnvWidthPitch();
  virtual int ZnvPlanarEstimateTime(bool quiet);

  // The scan page's own commands.
  virtual int SetZnvPortID(int port, int* foundPort);
  virtual int GetZnvPortID();
  virtual float SetZnvHeightMax(float length);
  virtual float SetZnvHeightMin(float length);
  virtual float UpdateZnvHeightMin();
  virtual float SetZnvWidthMin(float length);
  virtual float SetZnvWidthMax(float length);
  virtual float UpdateZnvWidthMin();
  virtual float UpdateZnvWidthMax();
  virtual float UpdateZnvWidthPitch();
  // The scene unit changed (3 millimetre, 9 inch) with every object in the
  // scene rewritten in it, so that nothing changes size (the unit task's
  // operation 3).  Refused: the scene holds something and was not
  // rewritten, so the unit must not change either.
  enum class SceneRewrite { Nothing, Rewritten, Refused };
  virtual SceneRewrite ConvertSceneUnit(int unit);
  virtual bool ZnvPlanarPreview();
  virtual bool SetZnvPlanarAutoStop(bool on);
  virtual bool ZnvPlanarStartScan();
  virtual bool IsZnvDeleteDumppedModel();
  virtual bool AddImportFile(twImportExportData* record);
  virtual bool SetShowAll(bool redraw);
  virtual bool SelectAllMesh(bool redraw);
  virtual bool SetMergeVolumeFillHole(bool fill);
  virtual bool OneButtonGlobalAlignMerge2(bool callerSwitch, int callerValue);
  virtual bool SetDecimateBoundary(bool boundary);
  virtual bool ComputeDecimateFaceFromPercent(int percent);
  virtual bool SetDecimateMethodComboLargeModel();
  virtual bool DecimateSelectedMesh();
  // The meshes the user has selected (the mesh manager's selection list).
  virtual int CountSelectedMeshes();
  virtual bool FillSelectedHole();
  virtual bool CapHole();
  // The holes the user has selected, over every mesh.
  virtual int CountSelectedHoles();
  // The live faces of every mesh: what a hole edit changes.
  virtual int64_t CountFaces();
  virtual bool SetDeletePositive();
  virtual bool CutMeshByPlaneWidget();
  virtual bool FlipPlane();
  // The plane tools' plane is on the screen: the widget is shown and the
  // plane it edits exists.  Plane cut and Flip plane act only then.
  virtual bool IsPlaneShown();
};
