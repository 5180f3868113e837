#pragma once
// Verdicts on a mesh a task run left, for the tests that run tasks on the
// kernel hosts: its topology holds together, and an edit made in place
// links faces as a rebuild from the same faces would.
//
//   EXPECT_TRUE(Sound(mesh));
//   EXPECT_TRUE(AsRebuilt(mesh));

#include "MeshFixture.h"
#include "MeshRebuildOracle.h"
#include "MeshTopologyChecker.h"
#include "twTriMeshImpl.h"

#include <gtest/gtest.h>

inline ::testing::AssertionResult Sound(twTriMesh* mesh)
{
  auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
  if (!impl)
    return ::testing::AssertionFailure() << "no kernel mesh";
  return CheckTopology(*impl);
}

inline ::testing::AssertionResult AsRebuilt(twTriMesh* mesh)
{
  static MeshKernel kernel;
  auto* impl = dynamic_cast<twTriMeshImpl*>(mesh);
  if (!impl)
    return ::testing::AssertionFailure() << "no kernel mesh";
  return MatchesRebuild(kernel, *impl);
}
