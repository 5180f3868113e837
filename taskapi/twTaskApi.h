#pragma once
// The task command library (libtwTaskApi.so): one flat C function per user
// command.  Each fills the parameter record of a kernel task and asks the
// kernel to run it (twApi_OnTaskRequest), or only edits the task's default
// record, a kernel flag or the kernel's import request.
//
// What the results mean: true once the records were obtained and the
// requests made, whatever the task then did (the kernel reports task
// failures through its own messages).  false only when a record could not
// be obtained (the task is not registered, or its record is of another
// class), when a busy guard refused, or when an argument was refused before
// anything changed; then nothing was requested and no record changed.
// Queries answer 0 (or 0.0) instead of false.  No command throws.
//
// The request flag of a command asks the kernel to redraw the views after
// a successful run; no command waits on it.  Wide strings are the
// platform's wchar_t (UTF-32 on Linux); records that store text in UTF-16
// units get it converted on the way in.
//
// Declarations are grouped by family.  A family that is not listed yet has
// no export in this build.

#ifdef __cplusplus
#define TW_TASKAPI extern "C" __attribute__((visibility("default")))
#else
#include <stdbool.h>
#define TW_TASKAPI __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------
// View and camera (task 0, camera operation).  New records are copies of the
// task's default record, so the rotation style set with the
// doSetCameraRotate... options travels with every later camera command.

TW_TASKAPI bool doResetActiveView(void);
TW_TASKAPI bool doResetAllView(void);
TW_TASKAPI bool doFrameActiveView(void);
TW_TASKAPI bool doFrameAllViews(void);

// Options: the mouse rotation style of the default record; nothing runs.
TW_TASKAPI bool doSetCameraRotateScreenXScreenY(void);
TW_TASKAPI bool doSetCameraRotateScreenXModelY(void);
TW_TASKAPI bool doSetCameraRotateTrackingBall(void);

// Angles in degrees; negative angles turn the other way.
TW_TASKAPI bool doRotateCameraWorldX(float degrees);
TW_TASKAPI bool doRotateCameraWorldY(float degrees);
TW_TASKAPI bool doRotateCameraWorldZ(float degrees);
TW_TASKAPI bool doRotateCameraScreenX(float degrees);
TW_TASKAPI bool doRotateCameraScreenY(float degrees);
TW_TASKAPI bool doRotateCameraScreenZ(float degrees);

TW_TASKAPI bool doSetCameraEyePosition(float x, float y, float z);
// Places the eye at the scan centre (vec3f flag 0x6F000) and hands the
// centre back through the three pointers.  A null pointer refuses the
// command: false, nothing requested, nothing written.
TW_TASKAPI bool doSetCameraEyeToScanCenter(float* x, float* y, float* z);
TW_TASKAPI bool doSetCameraAtPosition(float x, float y, float z);
TW_TASKAPI bool doSetCameraAtBoxCenter(void);
TW_TASKAPI bool doSetCameraUpDirection(float x, float y, float z);
// Sets the active view's type (0 perspective, 1 orthographic, 2 top,
// 3 bottom, 4 front, 5 back, 6 left, 7 right), then resets every view.
TW_TASKAPI bool doSetCameraViewMode(int viewType);
TW_TASKAPI bool doCameraFullRedraw(void);

// ---------------------------------------------------------------------------
// Families still to come, in this order: mesh selection and whole-mesh
// editing, holes, decimation, alignment and merge, plane widget, import
// options, images, control mesh and quick surface, curves, patches and
// grids, face and edge selection and face editing, editing options; then
// scanner control, object tree, point clouds, primitive fitting, textures,
// digitizer, stereo matching, composite surfaces and scan-file merge,
// profile sensor and motion stage.
