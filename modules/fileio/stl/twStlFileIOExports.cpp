// Factory exports of the twStlFileIO module.  Every call builds fresh
// handlers and stores them in the module's map, replacing the previous
// pointers; the handlers belong to whoever asked.

#include "SLCFileIO.h"
#include "STLFileIO.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {
constexpr int kStlType = 12291;
constexpr int kSlcType = 12292;
}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap handlers;
  handlers[kStlType] = new STLFileIO;
  handlers[kSlcType] = new SLCFileIO;
  return &handlers;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap extensions;
  static constexpr char kStl[] = "STL";
  static constexpr char kSlc[] = "SLC";
  extensions[kStl] = kStlType;
  extensions[kSlc] = kSlcType;
  return &extensions;
}
