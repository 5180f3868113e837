#pragma once
// The vertex work of the mesh selection task: from seed faces of one mesh
// to the vertices inside a selection shape (the Collect routines test the
// seed faces' own vertices), then outward through vertex neighbours while
// they stay inside (the Grow routines).  Screen shapes project a vertex
// with the view's world-to-screen matrix; region and sphere shapes test
// model positions.  The weighted routines also raise or lower the weight
// field (vertex attribute 31) with a fall-off profile of kProfileSize
// entries, centre first; a mesh without the field gets it, zeroed.
//
// Output sets only grow.  Visibility and facing are the caller's to decide:
// the routines test geometry only.

#include "twBox.h"
#include "twCircle2f.h"
#include "twMat4.h"
#include "twPolygonClip.h"
#include "twSphere3f.h"

#include <set>

class twTriMesh;

namespace twSelectionCollectors {

inline constexpr int kProfileSize = 1024;

// A rectangle already ordered and clipped by the caller: both ends inside.
void CollectFaceVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect,
                              const std::set<int>& seedFaces, std::set<int>& vertices);
// Strictly inside the circle.
void CollectFaceVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                 const std::set<int>& seedFaces, std::set<int>& vertices);
void CollectFaceVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                         const std::set<int>& seedFaces, std::set<int>& vertices,
                                         const float* profile, float scale);
// Strictly between the row's span ends; rows outside 0..rowCount-1 never match.
void CollectFaceVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans,
                                int rowCount, const std::set<int>& seedFaces, std::set<int>& vertices);
// Inside or on the sphere.
void CollectFaceVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, const std::set<int>& seedFaces,
                                 std::set<int>& vertices);
void CollectFaceVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, const std::set<int>& seedFaces,
                                    std::set<int>& vertices, const float* profile, float scale);
void CollectFaceVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere,
                                         const std::set<int>& seedFaces, std::set<int>& vertices,
                                         const float* profile, float scale);

void GrowVerticesInBox(twTriMesh* mesh, const twMat4d& projection, const twBox2d& rect, std::set<int>& vertices);
void GrowVerticesInCircle(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                          std::set<int>& vertices);
void GrowVerticesInCircleWeighted(twTriMesh* mesh, const twMat4d& projection, const twCircle2f& circle,
                                  std::set<int>& vertices, const float* profile, float scale);
void GrowVerticesInLasso(twTriMesh* mesh, const twMat4d& projection, const twPolygonSpan* spans, int rowCount,
                         std::set<int>& vertices);
void GrowVerticesInRegion(twTriMesh* mesh, const twSphere3f& sphere, std::set<int>& vertices);
void GrowVerticesInSphereAdd(twTriMesh* mesh, const twSphere3f& sphere, std::set<int>& vertices,
                             const float* profile, float scale);
void GrowVerticesInSphereSubtract(twTriMesh* mesh, const twSphere3f& sphere, std::set<int>& vertices,
                                  const float* profile, float scale);

}  // namespace twSelectionCollectors
