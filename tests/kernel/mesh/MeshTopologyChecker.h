#pragma once
// The topology invariants every mesh operation must leave behind, checked
// in one place so that each test of an edit ends with the same verdict:
//   - no live face has a -1 neighbour entry, and its vertices are three
//     distinct live vertices;
//   - a face entry names a live face that has the same edge the other way
//     round and names this face back, or a hole whose lists hold this face
//     at that edge;
//   - every hole's vertex and face lists have one length, and face i has
//     the edge from vertex i + 1 to vertex i with the hole id in its entry;
//   - the first face of a vertex holds the vertex (-1 for a vertex without
//     faces);
//   - the faces of a vertex form one fan, reached from its first face, and
//     the interior mark says whether it is closed.
//
//   EXPECT_TRUE(CheckTopology(*mesh));
//
// The twTriMesh overload reads the same state through the mesh's sdk
// interface (its vertex point set and face set), so a mesh a module made
// is checked without knowing the kernel's class.

#include <gtest/gtest.h>

class twTriMesh;
class twTriMeshImpl;

::testing::AssertionResult CheckTopology(twTriMeshImpl& mesh);
::testing::AssertionResult CheckTopology(twTriMesh& mesh);
