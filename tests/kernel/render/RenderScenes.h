#pragma once
// The small scenes the render tests draw: one grid mesh facing the camera
// (mesh 0: 4 x 4 squares of two faces each over [-1.6, 1.6]^2, faces 2k
// and 2k + 1 making square k row by row from the lower left) and what can
// be added to it, each in a few lines, so that a test names its scene.

#include "RenderHost.h"

class twTriMesh;

struct RenderScenes {
  static constexpr int kSquares = 4;
  static constexpr float kCorner = -1.6f, kSize = 3.2f;

  static void Grid(RenderHost& host);
  // The same without vertex normals.
  static void BareGrid(RenderHost& host);
  static twTriMesh* Mesh(RenderHost& host);
  // The centre of face f of the grid, in the plane z = 0.
  static twVec3d FaceCentre(int face);

  // Face 5 selected, face 10 locked, face 14 both.
  static void SelectAndLock(RenderHost& host);
  // Vertex colours (attribute 33) all different; vertex 0 green 230.
  static void VertexColours(RenderHost& host);
  // Packed RGBA face colours (face attribute 32).
  static void FaceColours(RenderHost& host);
  // Colour-table indices (face attribute 4), 0 on every third face.
  static void ColourIndex(RenderHost& host);
  // 64-bit layer masks (face attribute 8) of every kind (all ones, none,
  // one bit, bits 3 and 7, bit 40), current layer 5, others dimmed.
  static void LayerMasks(RenderHost& host);
  static void Tag0(RenderHost& host);
  static void Tag1(RenderHost& host);
  // Second positions (attribute 28) shifted by (0.3, 0.2) with normals of
  // the second kind (attribute 36).
  static void SecondPositions(RenderHost& host);
  // The mesh's transform of key 0 moves it by (0.25, -0.15).
  static void Transform(RenderHost& host);
  // UV layer A 0 (attribute 352) through the appearance's texture, with
  // wrapping over a unit rectangle; every fourth face flagged to wrap.
  static void WrappedUVLayer(RenderHost& host);
  // A float per vertex (attribute 31) from -1.3 to 1.3, one of them no
  // number, with the range parameters 4 and 5 (centre 0.1, spread 0.4).
  static void FloatValues(RenderHost& host);
  // Normals that lean differently at every vertex.
  static void LeaningNormals(RenderHost& host);
  // In-layer bytes (attributes 413 + k) of layers 2, 5 and 28, current
  // layer A 5.
  static void InputLayers(RenderHost& host);
  // Vertices raised and lowered so the faces lean every way, with their
  // normals made from the faces.
  static void Bumps(RenderHost& host);
  // The mesh's alignment tolerance, the length of the normal lines.
  static void Tolerance(RenderHost& host);
  // Colours A (0.8, 0.2, 0.1) and B (0.1, 0.3, 0.9) of a record.
  static void Colours(RenderProbeRecord& record);
};
