/*
 * Turns each face into a line primitive, from 3-D positions for geometry sources 0 and 1 or from
 * corner UVs for 5 and 6. Begin gathers the camera's depth row, the arrays and the transform
 * before it opens the drawing, Apply emits one face, and End closes the drawing and pops the
 * matrix. Culling happens in Apply for a direct drawing and through a filter given in End for a
 * kept one.
 */
#include "theDrawWireFrameFaceFunc.h"

#include "twApp.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMeshDrawArrays.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSetImpl.h"

#include <GL/gl.h>

theDrawWireFrameFaceFunc::theDrawWireFrameFaceFunc(int geometrySource, const float* colour, bool cullBackFaces,
                                                   bool applyTransform)
    : geometrySource_(geometrySource), colour_(colour), cullBackFaces_(cullBackFaces), applyTransform_(applyTransform)
{
}

void theDrawWireFrameFaceFunc::Begin()
{
  if (colour_)
    glColor4fv(colour_);
  // Before the mesh's own transform goes on the stack: culling compares
  // the faces as they stand in the scene's model-view.
  depthRow_[0] = depthRow_[1] = depthRow_[2] = 0.0;
  twDisplayMgr* display = app ? app->GetDisplayMgr() : nullptr;
  if (twCamera* camera = display ? display->GetActiveCamera() : nullptr) {
    // With no camera the row stays zero, so no dot product in FacesAway exceeds 0 and no face is
    // culled.
    const twMat4d window = camera->GetWindowTransform();
    depthRow_[0] = window.m[8];
    depthRow_[1] = window.m[9];
    depthRow_[2] = window.m[10];
  }
  quadAware_ = faceSet && faceSet->HasAttribute(twTriSetImpl::kQuadLinks);

  positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
  // Cleared first, so that a source without UVs does not keep those of an earlier mesh.
  uvSet_ = nullptr;
  twVec2f* uvs = nullptr;
  int* corners = nullptr;
  if (mesh && geometrySource_ == 5)
    mesh->GetCornerUVSet(&uvSet_, &uvs, &corners);
  else if (mesh && geometrySource_ == 6)
    mesh->GetCornerUVSet2(&uvSet_, &uvs, &corners);
  uvs_ = uvs;
  cornerUVIndex_ = corners;
  // A count of 0 makes every corner index fail the range test in Apply.
  uvCount_ = uvSet_ && uvs_ ? uvSet_->GetNumElements() : 0;

  if (applyTransform_ && mesh) {
    glMatrixMode(GL_MODELVIEW);
    twMeshDrawArrays::PushTransform(mesh, geometrySource_);
  }

  twGLVertexArrays arrays;
  arrays.positions = positions_;
  arrays.count = vertexSet ? vertexSet->GetNumElements() : 0;
  // AddKey reads the members filled above, so the drawing is opened after them.
  OpenDrawing(arrays, HasGeometry());
}

bool theDrawWireFrameFaceFunc::HasGeometry() const
{
  // Sources other than 0, 1, 5 and 6 end in false and draw nothing.
  if (geometrySource_ == 0 || geometrySource_ == 1)
    return positions_ != nullptr;
  if (IsUVLayout())
    return uvs_ != nullptr;
  return false;
}

bool theDrawWireFrameFaceFunc::ProcessAll(int value)
{
  if (!HasGeometry())
    return true;
  return twCachedFaceFunc::ProcessAll(value);
}

bool theDrawWireFrameFaceFunc::FacesAway(int face) const
{
  const twVec3f n = mesh->GetFaceCrossProduct(face);
  // The comparison is strict: a face seen edge-on gives 0 and stays. Needs a mesh.
  return n.x * depthRow_[0] + n.y * depthRow_[1] + n.z * depthRow_[2] > 0.0;
}

unsigned theDrawWireFrameFaceFunc::Primitive(int face) const
{
  // A link of -1 means the face has no partner, so its outline is closed. The strip leaves out the
  // edge from the third vertex back to the first.
  return quadAware_ && faceSet->GetQuadLink(face) != -1 ? GL_LINE_STRIP : GL_LINE_LOOP;
}

void theDrawWireFrameFaceFunc::Apply(int face)
{
  gl().Face(face);
  if (IsUVLayout()) {
    if (!cornerUVIndex_)
      return;
    // Three entries per face: the corners of face 4 start at entry 12.
    const int* corner = cornerUVIndex_ + 3 * static_cast<size_t>(face);
    // A corner index outside the UV set names no coordinate.
    for (int k = 0; k < 3; ++k)
      if (corner[k] < 0 || corner[k] >= uvCount_)
        return;
    gl().Begin(Primitive(face));
    for (int k = 0; k < 3; ++k) {
      const twVec2f& uv = uvs_[corner[k]];
      const float p[2] = {uv.x, uv.y};
      gl().Vertex2fv(p);
    }
    gl().End();
    return;
  }
  // A recording keeps every face; the kept drawing leaves the culled ones
  // out when it is drawn.
  if (cullBackFaces_ && draw_.GetWay() == twCachedDraw::Way::Direct && FacesAway(face))
    return;
  const int* v = faceSet->GetFaceVertices(face);
  gl().Begin(Primitive(face));
  gl().VertexAt(v[0]);
  gl().VertexAt(v[1]);
  gl().VertexAt(v[2]);
  gl().End();
}

void theDrawWireFrameFaceFunc::End()
{
  // Asked while the kept drawing is drawn, with this draw's camera.
  const twRenderBatch::FaceFilter facingViewer = [this](int face) { return !FacesAway(face); };
  // A UV layout is flat and is not culled here, just as Apply leaves its UV branch before the
  // facing test.
  const bool cull = cullBackFaces_ && !IsUVLayout() && HasGeometry();
  CloseDrawing(cull ? &facingViewer : nullptr);
  if (applyTransform_ && mesh) {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
  }
}

void theDrawWireFrameFaceFunc::AddKey(twRenderKey& key)
{
  // Colour and culling are left out of the key: the colour is set in Begin before the drawing
  // opens, and culling is decided at each draw.
  key.Add(geometrySource_).Add(quadAware_).Add(positions_).Add(uvs_).Add(cornerUVIndex_).Add(uvCount_);
  // The serial covers UVs edited in place, where pointers and count stay the same.
  key.Add(uvSet_ ? uvSet_->GetChangeSerial() : uint64_t(0));
}
