#pragma once
// What the edge break and collapse tasks check before they touch a mesh:
// the mesh the record names, two distinct live vertices and a parameter on
// the edge.  The edge editor's record may be stale, and the mesh would
// index its arrays with whatever it is handed.

class twApp;
class twTriMesh;

class twEdgeEditCheck {
public:
  // The mesh under the index, null when it names none.
  static twTriMesh* FindMesh(twApp* app, int index);
  static bool IsValidEdge(twTriMesh& mesh, int first, int second, float t);
};
