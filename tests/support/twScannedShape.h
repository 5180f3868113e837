#pragma once
// A realistic scan for tests: a generated closed shape with an overhanging
// cap, a handle, a lobe, a thin fin and a thin rod, scanned as the scan page
// scans it (a preview, then planar frames at evenly spread table angles
// with the page's default mesh options) by the real kernel, the real
// scanner module and the simulated driver.  What a scan gives a user is
// here as plain arrays and files: open frames in many pieces with rims, the
// frames joined without welding, and the raw dump.
//
// The scan runs in a helper program of its own (twScannedShapeScan), so a
// test that links this library keeps its own kernel, or none, and its
// process never holds the scanner module's state.  It runs once per
// process and frame count; the files live in a temporary folder removed
// at exit (kept when TW_KEEP_SCANNED_SHAPE is set, to look at them).
//
//   const twScannedShape& scan = twScannedShape::Get();
//   ASSERT_TRUE(scan.Ok()) << scan.Error();
//   for (const twScannedShape::Frame& frame : scan.Frames()) ...
//
// Lengths are inches; the turntable axis is y, its top at y = 0.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class twScannedShape {
public:
  static constexpr int kDefaultFrames = 6;

  // An indexed triangle mesh: three floats a vertex, three vertex indices
  // a face.
  struct Mesh {
    std::vector<float> positions;
    std::vector<int32_t> faces;

    size_t VertexCount() const { return positions.size() / 3; }
    size_t FaceCount() const { return faces.size() / 3; }
  };

  struct Frame {
    int degrees = 0;  // the table angle the frame was scanned at
    std::wstring name;  // the frame mesh's name in the scene
    Mesh mesh;  // in the frames' common frame, the mesh's placement applied
    std::filesystem::path stl;  // binary STL of `mesh`
  };

  // What a mesh given as arrays holds.  Edges are counted by vertex
  // index (nothing is welded); a face with a repeated corner adds only its
  // one real edge; pieces are sets of faces joined through shared
  // vertices.
  struct Summary {
    size_t faces = 0;
    size_t zeroAreaFaces = 0;  // area at or below the tolerance
    size_t repeatedCornerFaces = 0;
    size_t doubledFaces = 0;  // the corners of an earlier face, in any order
    size_t overfullEdges = 0;  // edges of three or more faces
    size_t boundaryEdges = 0;  // edges of one face
    size_t pieces = 0;
  };

  // The scan at `frames` table angles, made on the first call for that
  // count and kept for the process.
  static const twScannedShape& Get(int frames = kDefaultFrames);

  // False when the scan failed; Error() then says why.
  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // The generated shape, closed, as it was scanned.
  const Mesh& Shape() const { return shape_; }
  const std::filesystem::path& ShapeStl() const { return shapeStl_; }

  // The raw scan as the scanner module dumped it.
  const std::filesystem::path& VrdPath() const { return vrd_; }
  // In scan order, table angle 360 / count degrees apart.
  const std::vector<Frame>& Frames() const { return frames_; }
  // Every frame's vertices in frame order, faces re-indexed, no welding.
  const Mesh& Joined() const { return joined_; }
  const std::filesystem::path& JoinedStl() const { return joinedStl_; }
  // The folder holding every file above.
  const std::filesystem::path& Folder() const { return folder_; }
  // Wall-clock seconds the helper program took, start-up included.
  double ScanSeconds() const { return seconds_; }
  // The preview's upper height limit the frames were scanned to.
  float PreviewTop() const { return previewTop_; }

  // Distance from a point to the generated shape's surface.
  double DistanceToShape(const float point[3]) const;

  static Summary Summarize(const Mesh& mesh, double areaTolerance = 1e-12);
  static bool WriteBinaryStl(const std::filesystem::path& path, const Mesh& mesh);
  // The generated shape on its own (no scan).
  static Mesh MakeShape();

  twScannedShape(const twScannedShape&) = delete;
  twScannedShape& operator=(const twScannedShape&) = delete;
  ~twScannedShape();

private:
  twScannedShape() = default;
  void Run(int frames);
  bool ReadFrames(int frames);

  std::string error_;
  Mesh shape_;
  std::filesystem::path folder_, shapeStl_, vrd_, joinedStl_;
  std::vector<Frame> frames_;
  Mesh joined_;
  double seconds_ = 0;
  float previewTop_ = 0;
};
