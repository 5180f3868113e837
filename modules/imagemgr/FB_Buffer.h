#pragma once
// The image manager's software frame buffer: a grid of five-float pixel
// records into which triangles and points are drawn with a depth test, no
// OpenGL involved.  The greater depth wins; an empty record holds the most
// negative float.  Rows are row-major from record 0 (x + y x width), the
// order in which the caller's own memory is laid out when it attaches it.
//
// Triangles are scan-converted row by row from the vertex with the
// smallest ceil(y): each covered row samples the triangle at the row's
// integer y, each covered column at its integer x, so two triangles that
// share an edge both cover a pixel centre lying exactly on it.  Every
// attribute is interpolated from the long edge (top to bottom vertex) and
// stepped across the span by one constant per-column gradient.  Triangles
// thinner than 0.0001 in height or in slope difference are skipped rather
// than divided by almost nothing.

#include <cstdint>
#include <memory>

class twApp;
class twImage;

class FB_Buffer {
public:
  // One pixel record; the caller of AttachFrameBuffer reads these words.
  struct Record {
    float depth;  // kEmptyDepth where nothing was drawn
    float value;  // attribute 75 of meshes, 0.5 for points, -1 on back faces
    float red;    // 0..255 in the colour and texture modes, else 0
    float green;
    float blue;
  };
  static constexpr float kEmptyDepth = -3.4028235e38f;
  static constexpr int kMaxSize = 32767;

  // A vertex of a triangle: pixel position, then depth, value and the
  // mode's extras (red, green, blue, or u, v).
  struct Vertex {
    float x, y;
    float a[5];
  };

  // Records the buffer allocates, zero-filled, and frees; null for a size
  // outside 1..kMaxSize or when the memory cannot be had.
  static std::unique_ptr<FB_Buffer> Create(int width, int height);
  // The caller's records, left to the caller; null for a size outside
  // 1..kMaxSize or no records.
  static std::unique_ptr<FB_Buffer> Attach(int width, int height, void* records);
  ~FB_Buffer();
  FB_Buffer(const FB_Buffer&) = delete;
  FB_Buffer& operator=(const FB_Buffer&) = delete;

  // The mesh of the surface manager with that index, cleared first, in a
  // mode (0 chooses, 1 colour, 2 vertex UV, 3 corner UV, 4 depth); 0, or -1
  // for an unknown mesh or one without attribute 21 (records untouched).
  int RasterizeMesh(twApp* app, int meshIndex, int mode, bool cullSign);
  // The points of the point manager's set, added to the records; 0, or -1
  // for an unknown set or one without attribute 21.
  int RasterizePointSet(twApp* app, int pointSetIndex);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  Record* GetRecords() { return records_; }
  const Record* GetRecords() const { return records_; }

  void Fill(const Record& record);
  // Pixels whose nearest surface faces away become empty again (depth and
  // value), their colour words kept.
  void ClearBackFaceHits();
  // The record at truncate(width x y + x) takes depth and value when the
  // depth is greater; an index outside the records is dropped.
  void Plot(float x, float y, float depth, float value);
  // Depth and value.
  void DrawTriangle(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  // Depth, value and red, green, blue.
  void DrawTriangleRGB(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  // Depth, value and u, v; the colour of each covered record is sampled
  // from the texture (bilinear, no gamma).
  void DrawTriangleUV(const Vertex& p0, const Vertex& p1, const Vertex& p2, twImage& texture);

private:
  FB_Buffer(int width, int height, Record* records, bool owned)
      : height_(int16_t(height)), width_(int16_t(width)), records_(records), owned_(owned)
  {
  }
  template <int N, class Sink>
  void Scan(const Vertex& v0, const Vertex& v1, const Vertex& v2, Sink& sink);

  int16_t height_;
  int16_t width_;
  Record* records_;
  bool owned_;
};
static_assert(sizeof(FB_Buffer::Record) == 20);
