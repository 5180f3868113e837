#pragma once
// The software frame buffer of the image manager: width x height pixel
// records into which a mesh or a point set is drawn with a depth test,
// without OpenGL.  The caller puts every vertex's pixel position and depth
// into vertex attribute 21 (x, y in pixels, depth) first.  Records are row
// major (x + y x width); the larger depth wins.

#include <cstdint>
#include <memory>

class twApp;

class FB_Buffer {
public:
  struct Record {
    float depth;  // kEmptyDepth where nothing was drawn
    float value;  // attribute 75 of meshes, 0.5 for points, -1 on back faces
    float red;    // 0..255 in the colour and texture modes, else 0
    float green;
    float blue;
  };
  static constexpr float kEmptyDepth = -3.4028235e38f;
  static constexpr int kMaxSize = 32767;

  // Records the buffer allocates (zeroed) and owns; null for sizes outside
  // 1..kMaxSize or a failed allocation.
  static std::unique_ptr<FB_Buffer> Create(int width, int height);
  // Over the caller's records (not owned); null for a bad size or no
  // records.
  static std::unique_ptr<FB_Buffer> Attach(int width, int height, void* records);
  ~FB_Buffer();
  FB_Buffer(const FB_Buffer&) = delete;
  FB_Buffer& operator=(const FB_Buffer&) = delete;

  // The mesh of the surface manager with that index, cleared first, in a
  // mode (0 chooses, 1 colour, 2 vertex UV, 3 corner UV, 4 depth); 0, or -1
  // for an unknown mesh or one without attribute 21.
  int RasterizeMesh(twApp* app, int meshIndex, int mode, bool cullSign);
  // The points of the point manager's set, added to the records; 0 or -1.
  int RasterizePointSet(twApp* app, int pointSetIndex);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  Record* GetRecords() { return records_; }

private:
  FB_Buffer(int width, int height, Record* records, bool owned);

  int16_t height_ = 0;
  int16_t width_ = 0;
  Record* records_ = nullptr;
  bool owned_ = false;
};
