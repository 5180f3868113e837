// Factory exports of the twBasic module.  Every call of a map export builds
// fresh objects and stores them in the module's map, replacing the previous
// pointers; the objects belong to whoever asked.  The cameras are made once
// and stay the module's: the display manager takes them at start-up and
// every later caller sees the same four.

#include "twCameraImpl.h"
#include "twClearColorShader.h"
#include "twDefaultLightShader.h"
#include "twFrameSetupShader.h"
#include "twFrameSwapShader.h"
#include "twInitOpenGLShader.h"
#include "twPluginMaps.h"
#include "twTaskBackupField.h"
#include "twTaskCameraOp.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twCameraList* GetCamera()
{
  // Objects of static storage, not heap objects behind a static list: the
  // list is destroyed at exit and the cameras must outlive every view.
  static twCameraImpl cameras[4];
  static twCameraList list{&cameras[0], &cameras[1], &cameras[2], &cameras[3]};
  return &list;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[0] = new twInitOpenGLShader;
  shaders[1] = new twFrameSetupShader;
  shaders[8] = new twFrameSwapShader;
  shaders[9] = new twClearColorShader;
  shaders[10] = new twDefaultLightShader;
  return &shaders;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskBackupField::kTaskId] = new twTaskBackupField;
  tasks[twTaskCameraOp::kTaskId] = new twTaskCameraOp;
  return &tasks;
}
