#include "twPerFaceUVAssembly.h"

#include "twTaskDataMeshTextureCoordinateEditor.h"

bool twPerFaceUVAssembly::FinalizeMesh(twApp* /*app*/, int /*meshIndex*/) { return false; }

bool twPerFaceUVAssembly::CopyConstrainerUV(twApp* /*app*/, twTaskDataMeshTextureCoordinateEditor& /*record*/)
{
  return false;
}

bool twPerFaceUVAssembly::CopyPerFaceUVFromBase(twApp* /*app*/, twTaskDataMeshTextureCoordinateEditor& /*record*/)
{
  return false;
}
