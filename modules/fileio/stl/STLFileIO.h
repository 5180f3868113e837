#pragma once
// The STL handler (file type 12291): imports an ASCII or binary STL file
// as one new mesh, named after the file, with coincident corners merged;
// exports the scene's meshes or constrained meshes as binary or ASCII STL.
//
// An import that fails (a file that cannot be opened, bytes that are no
// STL, a malformed vertex line) returns false and leaves the scene as it
// was: the file is read and merged completely before the mesh is made.
// A file read in part (facets dropped for a corner that is not finite, a
// binary file holding fewer facets than its count) still imports what it
// holds, and the host gets one notice saying so (twFileNotice::kReadInPart,
// counting facets).
//
// STL holds triangles only.  An export that would write no facet of a
// scene that holds something (clouds only, meshes of the other kind, an
// empty selection) writes nothing (an old file at the path stays) and says
// so; one that writes meshes beside clouds or analytic surfaces it was
// asked for says they were left out (twFileNotice::kNotCarried, kLeftOut).
// An empty scene still gives a file of no facets.

#include "twFileIOAdaptor.h"

#include <vector>

class twSurfaceMgr;
class twTriMesh;
struct twStlMesh;

class STLFileIO : public twFileIOAdaptor {
public:
  const char* GetName() override { return "STLFileIO"; }
  bool Import(twImportExportData* request) override;
  bool Export(twImportExportData* request) override;

private:
  twSurfaceMgr* Meshes();
  // Moves the merged arrays into the mesh (releasing them) and builds its
  // topology.
  void Fill(twTriMesh& mesh, twStlMesh&& welded, bool merged);
  // The manager's meshes of exactly this kind word, ascending by index.
  std::vector<twTriMesh*> ExportedMeshes(int kind, bool selectedOnly);
};
