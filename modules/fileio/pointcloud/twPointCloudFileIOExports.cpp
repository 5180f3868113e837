// Factory exports of the twPointCloudFileIO module.  Every call builds
// fresh handlers and stores them in the module's map, replacing the
// previous pointers; the handlers belong to whoever asked.

#include "PointCloudFileIO.h"
#include "PtsFileIO.h"
#include "twPluginMaps.h"
#include "twVersion.h"

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap handlers;
  // One object under both ids: the kernel gives it the larger as its type.
  auto* clouds = new PointCloudFileIO;
  handlers[4096] = clouds;
  handlers[4097] = clouds;
  handlers[8198] = new PtsFileIO;
  return &handlers;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap extensions;
  extensions["ASC"] = 4096;
  extensions["XYZ"] = 4097;
  extensions["TXT"] = 4097;
  extensions["PTS"] = 8198;
  return &extensions;
}
