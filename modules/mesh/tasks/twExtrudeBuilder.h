#pragma once
// One run of the extrusion task: the markers of the request read once, then
// the elements built over them.  On a new plain mesh: the marker positions
// as vertices, or a fan face over them; on a constrained mesh: a strip of
// quads between pairs of markers (open or closed into a band) or a fan
// (open or closed into a cone), the new vertices keeping the markers'
// surface points as their constraints.
//
// Every builder needs at least three markers, all of them known to the
// marker manager; ReadMarkers says whether they are, before anything is
// made.

#include "ConstrainedPoint.h"
#include "twVec3.h"

#include <vector>

class twDataBaseMgr;
class twMarkerMgr;
class twPointSet;
class twSurfaceMgr;
class twTaskDataExtrudeMesh;
class twTriMesh;
class twTriSet;

class twExtrudeBuilder {
public:
  twExtrudeBuilder(twDataBaseMgr& database, twSurfaceMgr& meshes, twMarkerMgr& markers,
                   twTaskDataExtrudeMesh& record);

  // False when fewer than three markers are asked for or one of them is
  // not in the marker manager.
  bool ReadMarkers();

  // Plain meshes: the positions as vertices, coincident ones merged, no
  // faces.
  bool MarkerPoints();
  // Plain meshes: one fan over the markers in order.
  bool MarkerFan();
  // Constrained meshes.
  bool Fan(bool closed);
  bool Strip(bool closed);

private:
  struct Marker {
    ConstrainedPoint point;
    twVec3f position;
    twVec3f normal;
    bool locked = false;
  };

  // The new mesh "MarkerMesh" of the record's kind; constrained ones also
  // carry vertex constraints and quad links.
  twTriMesh* NewMarkerMesh(bool constrained);
  // Whether the surface point is a live vertex of the mesh under the index.
  bool IsVertexOf(const ConstrainedPoint& point, int meshIndex);
  // The one mesh every resolvable vertex marker stands on, -1 when they
  // name none or several.
  int ReferenceMesh();
  // The reference mesh, else the first mesh of the record's kind, else a
  // new marker mesh (made_ tells).
  twTriMesh* StripMesh(int reference);
  // The reference mesh and the mesh the faces go into, with the corners'
  // positions read; null when there is no mesh to build in.
  twTriMesh* BeginFaces(int& reference);
  // Each marker's vertex on the mesh: the vertex of a vertex marker on the
  // reference mesh, a new vertex at the marker for any other; `constrained`
  // gives new vertices the marker's surface point and locked state.
  void AddMarkerVertices(twTriMesh& mesh, int reference, bool constrained);
  // Where each marker's vertex lies, before the new vertices exist.
  twVec3f CornerPosition(const Marker& marker, int reference);
  // Whether the strip's winding must be turned: by the markers' normals,
  // else by the surface of the mesh under `surface` (-1: none).
  bool StripFlip(int surface);
  bool FanFlip();
  int AddFace(twTriSet& faces, int a, int b, int c);
  void LinkQuad(twTriSet& faces, int first, int second);
  // Topology, box, frames when the mesh is the run's own, shown to walks.
  void Finish(twTriMesh& mesh);

  twDataBaseMgr& database_;
  twSurfaceMgr& meshes_;
  twMarkerMgr& markerMgr_;
  twTaskDataExtrudeMesh& record_;

  std::vector<Marker> markers_;
  // The first three corners' positions, for the winding.
  twVec3f corners_[3];
  // The vertex of each marker on the mesh being built.
  std::vector<int> vertices_;
  bool made_ = false;
  bool links_ = false;
};
