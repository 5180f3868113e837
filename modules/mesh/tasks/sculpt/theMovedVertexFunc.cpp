#include "theMovedVertexFunc.h"

#include "twMovedVertexNormals.h"
#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

// A brush footprint is a few thousand vertices; bigger walks grow it once.
constexpr size_t kInitialCapacity = 4096;

}  // namespace

theMovedVertexFunc::theMovedVertexFunc() { moved_.reserve(kInitialCapacity); }

void theMovedVertexFunc::End()
{
  if (moved_.empty())
    return;
  // The positions were written through the raw array.
  if (vertexSet)
    vertexSet->MarkChanged();
  if (refreshNormals_ && mesh)
    twMovedVertexNormals::Refresh(*mesh, moved_);
}
