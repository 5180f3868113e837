#pragma once
// The oracle of every local topology edit: the adjacency the edit left
// behind must be the adjacency a full rebuild finds for the same faces.
// A copy of the mesh keeps every vertex and face index (dead slots stay
// dead) and is rebuilt with a BuildTopology mode that neither repairs nor
// compacts; then, face by face, each edge must have the same neighbour face
// or, on both sides, a hole with the same boundary loop (up to hole id and
// rotation), and every vertex the same interior mark.
//
//   EXPECT_TRUE(MatchesRebuild(kernel, *mesh));

#include <gtest/gtest.h>

class MeshKernel;
class twTriMeshImpl;

::testing::AssertionResult MatchesRebuild(MeshKernel& kernel, twTriMeshImpl& mesh);
