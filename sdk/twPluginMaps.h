#pragma once
// The containers that modules hand to the kernel from their factory exports.
// Kernel and modules share this one definition and walk the maps in
// ascending key order.  A module owns its containers; every call of an export
// builds fresh objects, which belong to the caller (the kernel deletes those
// it took when the manager that took them goes).  Cameras are the exception:
// the camera module makes its list once and keeps it.

#include <cstring>
#include <map>
#include <vector>

class twCamera;
class twFileIO;
class twObjectMgr;
class twShader;
class twTask;
class twTool;
class twWidget;

using twObjectMgrMap = std::map<int, twObjectMgr*>;
using twFileIOMap = std::map<int, twFileIO*>;
// Upper-case extension (module-owned text) -> file-type id.
using twFileExtMap = std::map<const char*, int>;
using twShaderMap = std::map<int, twShader*>;
using twCameraList = std::vector<twCamera*>;
using twTaskMap = std::map<int, twTask*>;
using twToolMap = std::map<int, twTool*>;
using twWidgetMap = std::map<int, twWidget*>;
// Task name (module-owned text, compared by address) -> task id.
using twTaskNameMap = std::map<const char*, int>;

// Signatures of the factory exports.
using twGetObjectMgrMapFn = twObjectMgrMap* (*)();
using twGetFileIOMapFn = twFileIOMap* (*)();
using twGetFileExtMapFn = twFileExtMap* (*)();
using twGetShaderMapFn = twShaderMap* (*)();
using twGetCameraFn = twCameraList* (*)();
using twGetTaskMapFn = twTaskMap* (*)();
using twGetToolMapFn = twToolMap* (*)();
using twGetWidgetMapFn = twWidgetMap* (*)();
using twGetTWVersionFn = float (*)(int);
