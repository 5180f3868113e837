#pragma once
// Scene side of the point-cloud export, shared by both handlers: walks the
// point sets (or the meshes' vertex sets) in ascending index and writes
// each in the request's layout, into the request's one file or into a file
// per object.
//
// Layouts of point sets: 0 counted list (colours, normals on request),
// 1 counted list with intensities, 2 slices, 3 vertex-list document.  Any
// other layout is refused before a file is touched.  Every write and every
// close is checked: a full disk or a vanished folder is a failed export,
// not a short file reported as written, and the file that was at the path
// stays as it was.  Per-object files are put in place one by one: those
// finished before a failure are kept.
//
// A request for meshes and point clouds together (asMesh with
// asPointCloud) into one file writes the meshes' vertices and then the
// points of every point set, all as plain "x y z" lines, so that the file
// reads back as one cloud of all of them.  With a file per object such a
// request writes the meshes only, as before (a mesh and a point set of the
// same index would get the same file name), and names the clouds as left
// out (twFileNotice::kLeftOut).
//
// An export never passes for the scene while it holds none of it: when the
// one file would get no point, or no object would get a file of points,
// while the scene holds something (see twSceneContents) that the request
// leaves out, nothing is written, an old file at the path stays, and the
// host is told (twFileNotice::kNotCarried).  A scene that holds nothing
// still gives its one file, empty or of counts only; per object, with no
// object to write, no file is made and the export answers false.

#include "twExportFileNamer.h"
#include "twPointCloudTextWriter.h"
#include "twSceneContents.h"

#include <cstddef>
#include <string>

class twApp;
class twPointMgr;
class twPointSet;
struct twImportExportData;

class twPointCloudExporter {
public:
  twPointCloudExporter(twApp* app, const twImportExportData& request, bool filePerObject);

  bool Export();

private:
  bool ExportPointSets();
  bool ExportMeshes();
  bool ExportMeshesAndPointSets();
  // Whether the request takes an object with points to write, for the
  // per-object files (which are put in place one by one, so the question is
  // asked before the first).
  bool ChoosesAnything();
  bool HasSlicePoint(twPointSet& set);
  // The point set at index when the request writes it (a cloud, and
  // selected where only the selection goes); null otherwise.
  twPointSet* ChosenPointSet(twPointMgr& points, int index) const;
  // Closes the one file, or drops it when it holds no point of a scene
  // that holds something.
  bool CloseShared();
  // Tells the host what the scene holds that was not written; false.
  bool Refuse();
  // Writes the meshes' vertices (plain lines) into the open file or their
  // own files; false when a file cannot be opened or closed.
  bool WriteMeshes();
  // The object's own file (per-object export); the shared file is opened
  // once before the first object.
  bool OpenFor(int index, const wchar_t* name);
  bool Open(const std::wstring& path);

  void WriteCounted(twPointSet& set);
  void WriteIntensities(twPointSet& set);
  void WriteSlices(twPointSet& set, int index);
  void WriteVertexList(twPointSet& set);
  void WriteVertices(twPointSet& set);

  twApp* app_;
  const twImportExportData& request_;
  bool filePerObject_;
  std::wstring path_;
  twExportFileNamer namer_;
  twPointCloudTextWriter writer_;
  twSceneContents held_;
  // Points written (of clouds, vertices or slices), into every file.
  size_t written_ = 0;
};
