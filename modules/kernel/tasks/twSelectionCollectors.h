#pragma once
// The vertex work of the mesh selection task: from seed faces of one mesh
// to the vertices inside a selection shape (the Collect routines test the
// seed faces' own vertices), then outward through vertex neighbours while
// they stay inside (the Grow routines).  Screen shapes project a vertex
// with the view's world-to-screen matrix; region and sphere shapes test
// model positions.  The weighted routines also raise or lower the weight
// field (vertex attribute 31) with a fall-off profile of kProfileSize
// entries, centre first; a mesh without the field gets it, zeroed.  A
// weighted routine given no profile does nothing.
//
// Vertex and face sets are vectors in ascending order without repeats: a
// million-vertex selection then costs one array, not a tree of nodes.  The
// seed faces are taken in that order; the output set only grows, and stays
// ascending.  Visibility and facing are the caller's to decide: the routines
// test geometry only.

#include "twBox.h"
#include "twCircle2f.h"
#include "twMat4.h"
#include "twPolygonClip.h"
#include "twSphere3f.h"

#include <vector>

class twTriMesh;

namespace twSelectionCollectors {

inline constexpr int kProfileSize = 1024;

// A rectangle already ordered and clipped by the caller: both ends inside.
void CollectFaceVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect,
                              const std::vector<int>& seedFaces, std::vector<int>& vertices);
// Strictly inside the circle.
void CollectFaceVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                 const std::vector<int>& seedFaces, std::vector<int>& vertices);
void CollectFaceVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                         const std::vector<int>& seedFaces, std::vector<int>& vertices,
                                         const float* profile, float scale);
// Strictly between the row's span ends; rows outside 0..rowCount-1 never match.
void CollectFaceVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans,
                                int rowCount, const std::vector<int>& seedFaces, std::vector<int>& vertices);
// Inside or on the sphere.
void CollectFaceVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, const std::vector<int>& seedFaces,
                                 std::vector<int>& vertices);
void CollectFaceVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, const std::vector<int>& seedFaces,
                                    std::vector<int>& vertices, const float* profile, float scale);
void CollectFaceVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere,
                                         const std::vector<int>& seedFaces, std::vector<int>& vertices,
                                         const float* profile, float scale);

void GrowVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect, std::vector<int>& vertices);
void GrowVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                          std::vector<int>& vertices);
void GrowVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                  std::vector<int>& vertices, const float* profile, float scale);
void GrowVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans, int rowCount,
                         std::vector<int>& vertices);
void GrowVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices);
void GrowVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices,
                             const float* profile, float scale);
void GrowVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere, std::vector<int>& vertices,
                                  const float* profile, float scale);

}  // namespace twSelectionCollectors
