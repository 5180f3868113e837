#pragma once
// What a functor drew through twGLRecordSink, kept as vertex arrays and
// drawn again with glDrawElements / glDrawArrays instead of one GL call per
// vertex.  The pixels are those of the immediate-mode calls it was
// recorded from: vertices keep their order, and every vertex gets the
// colour, normal and texture coordinate that GL's current-attribute rule
// gave it then (a value set before the recording is left to GL's current
// value at the draw, as it was then; values set by the recording are
// replayed as they were stored, byte colours as c / 255.0f).
//
// The vertices fall into runs of one primitive and one shape:
//  - an indexed run draws vertices of the object's own arrays by index:
//    positions, and normals and colours either per vertex from the same
//    index or one value for the whole run;
//  - a streamed run carries its own per-vertex copies (face normals,
//    tinted colours, texture coordinates, points made on the fly).
// Separable primitives (points, lines, triangles) of consecutive
// Begin/End blocks share a run; the others keep one piece per block.
//
// Every vertex keeps the face it was drawn for, so that the choices made
// per draw (which faces the view sees, wire culling) filter whole faces at
// draw time.  After drawing, GL's current colour, normal and texture
// coordinate are what the immediate-mode calls would have left.
//
// GL buffers are made in the context of the first draw and belong to it:
// ReleaseGL deletes them with that context current, ForgetGL drops their
// names once the context is gone.

#include "twGLSink.h"

#include <cstddef>
#include <memory>
#include <cstdint>
#include <functional>
#include <vector>

class twObjectArrayBuffers;

class twRenderBatch {
public:
  enum class Source : uint8_t { Inherited, Constant, PerVertex };

  struct Run {
    unsigned primitive = 0;
    bool indexed = false;
    bool separable = true;
    Source normal = Source::Inherited;
    Source colour = Source::Inherited;
    Source texCoord = Source::Inherited;
    float normalValue[3] = {0, 0, 0};
    float colourValue[4] = {0, 0, 0, 0};
    float texCoordValue[2] = {0, 0};
    uint32_t count = 0;
    // Indexed: where its vertex indices start.  Streamed: where its
    // positions, and its per-vertex normals, colours and texture
    // coordinates, start in their streams (in vertices).
    uint32_t first = 0;
    uint32_t normalFirst = 0, colourFirst = 0, texCoordFirst = 0;
    // Where its vertices' faces start.
    uint32_t faceFirst = 0;
    // Non-separable runs: their blocks, as pieces of `pieces`.
    uint32_t pieceFirst = 0, pieceCount = 0;
  };
  struct Piece {
    uint32_t start = 0;  // vertex of the run
    uint32_t count = 0;
  };
  // A current attribute left by the recording: unset, or the value.
  struct Final {
    bool set = false;
    float value[4] = {0, 0, 0, 0};
  };

  twRenderBatch() = default;
  twRenderBatch(const twRenderBatch&) = delete;
  twRenderBatch& operator=(const twRenderBatch&) = delete;
  ~twRenderBatch();

  using FaceFilter = std::function<bool(int face)>;
  // Draws with the owning context current.  `filter`, when given, passes
  // the faces to draw; without it every face is drawn.
  void Draw(const FaceFilter* filter);
  void ReleaseGL();
  void ForgetGL();

  // Whether two recordings would draw the same: their runs, streams and
  // the content of the object arrays they draw from.
  bool Equals(const twRenderBatch& other) const;
  // Memory held, CPU and GL side.
  size_t Bytes() const;
  size_t VertexCount() const { return vertexCount_; }

private:
  friend class twGLRecordSink;

  void Upload();
  void DrawRun(const Run& run, const FaceFilter* filter);
  void BindRun(const Run& run, size_t vertexBase);

  std::vector<Run> runs_;
  std::vector<Piece> pieces_;
  std::vector<uint32_t> indices_;
  std::vector<float> positions_;   // 3 per streamed vertex
  std::vector<float> normals_;     // 3 per streamed vertex that has one
  std::vector<float> colours_;     // 4 per streamed vertex that has one
  std::vector<float> texCoords_;   // 2 per streamed vertex that has one
  std::vector<int> faces_;         // one per vertex, in run order
  Final finalNormal_, finalColour_, finalTexCoord_;
  size_t vertexCount_ = 0;

  // The object's arrays, read once at the first draw.
  twGLVertexArrays arrays_;
  bool usesNormalArray_ = false, usesColourArray_ = false;
  // Content hashes of the object arrays and of the streams, taken when the
  // recording is to be compared (0 otherwise).
  uint64_t arraysHash_ = 0, streamHash_ = 0;

  // GL side: the object arrays (shared with the other drawings of the
  // same arrays), the streams, the indices.
  std::shared_ptr<twObjectArrayBuffers> objects_;
  unsigned streamBuffer_ = 0, indexBuffer_ = 0;
  size_t streamNormalOffset_ = 0, streamColourOffset_ = 0, streamTexCoordOffset_ = 0;
  size_t glBytes_ = 0;
  bool uploaded_ = false;
};
