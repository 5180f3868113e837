#pragma once
// One run of the morphing task over one mesh manager and kind: the
// tentacle operations of the vertex scopes, the correspondence pipeline
// and the transfers through it.  The source and the target are the
// manager's primary and secondary mesh, read when an operation starts.

class twApp;
class twDataBaseMgr;
class twSurfaceMgr;
class twPointFunc;
class twTaskDataCMeshMorph;

class twMorphRun {
public:
  twMorphRun(twApp& app, twDataBaseMgr& database, twSurfaceMgr& meshes, int kind, const twTaskDataCMeshMorph& record)
      : app_(app), database_(database), meshes_(meshes), kind_(kind), record_(record)
  {
  }

  // Operations 0 to 8 over the vertices of scope 1, 2 or 3.
  void TentacleOperation(int operation, int scope);
  // Operations 10 to 13 and 15; false, nothing touched, without a source
  // or a target.
  bool Transfer(int operation);
  // Operation 14: the texture layers carried over to every selected mesh
  // in turn; false when no run had both a source and a target.
  bool TransferLayersToSelection();

private:
  void Points(twPointFunc& f, int mode);
  void CreateTentacles();
  void RemoveTentacles();
  void RelaxForScope(int target, int scope);
  // Create, attach (trust normal off) and refine by the record's mode.
  void Correspondence(int target);
  bool LayerRun();
  void RequestLayerAttribute();

  twApp& app_;
  twDataBaseMgr& database_;
  twSurfaceMgr& meshes_;
  int kind_;
  const twTaskDataCMeshMorph& record_;
};
