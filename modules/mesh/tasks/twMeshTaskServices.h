#pragma once
// The managers a mesh task reaches through the application, looked up the
// same way by every task of the module.

class twApp;
class twObjectMgr;
class twSurfaceMgr;

class twMeshTaskServices {
public:
  // The mesh manager; null without an application or a database.
  static twSurfaceMgr* Meshes(twApp* app);
  // Whether the manager's selection list holds any object.
  static bool HasSelection(twObjectMgr& manager);
};
