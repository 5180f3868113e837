// Factory exports of the twVRDFileIO module.  Every call builds a fresh
// handler and stores it in the module's map, replacing the previous
// pointer; the handler belongs to whoever asked.

#include "VRDFileIO.h"
#include "twPluginMaps.h"
#include "twVersion.h"

namespace {

// The extension map is keyed by text address: the same objects every call.
constexpr const char* kDocumentExtension = "VRD";
constexpr const char* kProjectExtension = "VRP";

}  // namespace

TW_EXPORT twObjectMgrMap* GetObjectMgrMap()
{
  static twObjectMgrMap managers;
  return &managers;
}

TW_EXPORT twFileIOMap* GetFileIOMap()
{
  static twFileIOMap handlers;
  handlers[VRDFileIO::kFileType] = new VRDFileIO;
  return &handlers;
}

TW_EXPORT twFileExtMap* GetFileExtMap()
{
  static twFileExtMap extensions;
  extensions[kDocumentExtension] = VRDFileIO::kFileType;
  extensions[kProjectExtension] = VRDFileIO::kFileType;
  return &extensions;
}
