#include "twMeshCut.h"

#include "twTriMeshImpl.h"

int twMeshCut::DeleteFaces(const std::set<int>& /*faces*/, std::vector<twVec3f>* /*points*/, twTriangleList* /*triangles*/, bool /*keepOrphanVertices*/)
{
  return -1;
}

void twMeshCut::CollectFacesTouching(const std::set<int>& /*faces*/, const std::set<int>& /*holes*/, std::set<int>& /*out*/)
{}

void twMeshCut::ClassifyVerticesByFaces(const std::set<int>& /*vertices*/, const std::set<int>& /*faces*/, const std::set<int>& /*holes*/, std::vector<int>& /*inner*/, std::vector<int>& /*border*/)
{}

void twMeshCut::ReplaceHoleWithPatch(int /*hole*/, const std::vector<twVec3f>& /*points*/, const twTriangleList& /*triangles*/)
{}
