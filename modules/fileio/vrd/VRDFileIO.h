#pragma once
// The handler of file type 8202 (VRD documents and VRP projects of the
// scanner software): reads a file into the scene, binary files as one point
// set or one mesh per scan record, the two text layouts as meshes.  The
// format is read only.
//
// An import is all or nothing: the file is parsed completely before any
// object is made, and objects made before a failure are removed again, so
// a false answer leaves the scene as it was.  A file read in part (a dump
// cut short, text vertices that are not finite) imports what it holds and
// tells the host in one notice (twFileNotice::kReadInPart).

#include "twFileIOAdaptor.h"

#include <string>
#include <vector>

class twComplexObject;
class twTriMesh;
struct twVrdDocument;
struct twVrdScan;

class VRDFileIO : public twFileIOAdaptor {
public:
  static constexpr int kFileType = 8202;

  const char* GetName() override { return "VRDFileIO"; }
  bool Import(twImportExportData* request) override;
  // Nothing to write a VRD from: false, and no file is created or emptied;
  // a scene that holds something is told so (twFileNotice::kNotCarried).
  bool Export(twImportExportData* request) override;

private:
  class Made;

  bool ReadBinaryPoints(const twVrdDocument& document, const twImportExportData& request, const std::wstring& path,
                        Made& made);
  bool ReadAsciiV6(const twVrdDocument& document, const twImportExportData& request, const std::wstring& path,
                   Made& made);
  // Every scan of a binary dump or a text document as a mesh of its own,
  // turned back and linked to the others; `shrink` as for BuildScanMesh.
  bool ReadScanMeshes(const twVrdDocument& document, const twImportExportData& request, const std::wstring& path,
                      bool shrink, Made& made);

  // A new mesh "Scan_<index>" holding the scan's points and triangles, its
  // topology built, compacted (`shrink`: spare capacity freed too), reset
  // and scaled to the scene unit.
  twTriMesh* BuildScanMesh(const twVrdScan& scan, const std::wstring& path, bool shrink, Made& made);
  // Inches to the scene's unit.
  double UnitFactor();
  // Scales a point set through the point-cloud scale task; false when no
  // module offers the task or the task reports that it did not scale.
  bool ScaleByTask(int pointSetIndex, double factor);
  // Turns a finished scan back by its turntable angle.
  void TurnBack(twComplexObject& object, const twVrdScan& scan, const twImportExportData& request);
  // The optional face deletions of an imported mesh.
  void RunMeshOptions(int meshIndex, const twImportExportData& request);
  // Links every scan of the file to every other one for alignment.
  void LinkScans(const Made& made, const twImportExportData& request);
};
