// Factory exports of the twBasic module.  Every call builds fresh objects
// and stores them in the module's map, replacing the previous pointers;
// objects handed out earlier stay alive with whoever registered them.

#include "twInitOpenGLShader.h"
#include "twPluginMaps.h"
#include "twTaskBackupField.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twShaderMap* GetShaderMap()
{
  static twShaderMap shaders;
  shaders[0] = new twInitOpenGLShader;
  return &shaders;
}

TW_EXPORT twTaskMap* GetTaskMap()
{
  static twTaskMap tasks;
  tasks[twTaskBackupField::kTaskId] = new twTaskBackupField;
  return &tasks;
}
