/*
 * Prepares GL's colour state for drawing a whole mesh and takes its switches back after the draw.
 * SetupColors caches the position, normal and vertex colour data, applies the materials, then
 * settles on one colour source: per-vertex colours, material values or a single current colour. A
 * tag colour outranks the appearance and the per-object colour, but not per-vertex colours.
 * RestoreState belongs after the draw, because colour material and two-sided lighting would
 * otherwise carry over into later drawing.
 */
#include "theTriMeshShaderBaseMeshFunc.h"

#include "twAlignmentField.h"
#include "twApp.h"
#include "twAppearance.h"
#include "twAttributeIds.h"
#include "twDataBaseMgr.h"
#include "twMeshDrawArrays.h"
#include "twMeshMaterials.h"
#include "twPointSet.h"
#include "twRenderCodes.h"
#include "twTriMesh.h"
#include "twViewFlags.h"

#include <algorithm>

namespace {

constexpr int kVertexColourMode = 1;

constexpr float kTagColours[2][4] = {{0.5f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.0f, 0.5f}};
constexpr float kWhite[4] = {1, 1, 1, 1};

void Copy(float to[4], const float* from) { std::copy(from, from + 4, to); }

}  // namespace

theTriMeshShaderBaseMeshFunc::theTriMeshShaderBaseMeshFunc(int geometrySource, GLenum polygonFace,
                                                           bool useAlignmentColours, bool applyTransform)
    : polygonFace_(polygonFace), useAlignmentColours_(useAlignmentColours), geometrySource_(geometrySource),
      applyTransform_(applyTransform)
{
}

const float* theTriMeshShaderBaseMeshFunc::TagColour() const
{
  if (!useAlignmentColours_ || polygonFace_ != GL_FRONT)
    return nullptr;
  // The cast gives null for a null mesh and for a mesh that is no twAlignmentField; the tag is
  // then -1 and no colour applies. Tag 1 gives (0, 0.5, 0, 0.5), tag 2 gives null.
  auto* field = dynamic_cast<twAlignmentField*>(mesh);
  const int tag = field ? field->GetTag() : -1;
  return tag == 0 || tag == 1 ? kTagColours[tag] : nullptr;
}

void theTriMeshShaderBaseMeshFunc::LightTwoSided(bool on) { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, on ? 1 : 0); }

void theTriMeshShaderBaseMeshFunc::Materials(twAppearance* look)
{
  // A mesh without an appearance keeps whatever material GL has.
  if (look)
    twMeshMaterials::Apply(app, polygonFace_, look);
}

void theTriMeshShaderBaseMeshFunc::SetupColors()
{
  positions_ = twMeshDrawArrays::Positions(vertexSet, geometrySource_);
  hasNormals_ = false;
  normalKind_ = 0;
  if (vertexSet && (geometrySource_ == 0 || geometrySource_ == 1)) {
    normalKind_ = geometrySource_;
    hasNormals_ = vertexSet->HasNormals(normalKind_);
  }
  vertexColoursOn_ = false;
  vertexColours_ = nullptr;

  glShadeModel(GL_FLAT);
  twAppearance* look = mesh ? mesh->GetAppearance() : nullptr;
  Materials(look);

  const float* tagColour = TagColour();
  const int colourMode = app ? app->GetLongFlag(twViewFlag::kMeshColourMode) : 0;
  if (colourMode == kVertexColourMode) {
    if (vertexSet && vertexSet->HasAttribute(twVertexAttr::kColours)) {
      vertexColoursOn_ = true;
      vertexColours_ = static_cast<const uint8_t*>(vertexSet->GetAttributeData(twVertexAttr::kColours));
      glEnable(GL_COLOR_MATERIAL);
      glColorMaterial(polygonFace_, GL_AMBIENT_AND_DIFFUSE);
      return;
    }
    // With colour material off, the current colour leaves the material alone, so the values set
    // below hold.
    glDisable(GL_COLOR_MATERIAL);
    if (tagColour) {
      // TagColour is non-null only for GL_FRONT, so the front side is the one to set.
      glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, tagColour);
      return;
    }
    if (!look)
      return;
    if (polygonFace_ == GL_FRONT_AND_BACK)
      LightTwoSided(true);
    if (polygonFace_ == GL_FRONT || polygonFace_ == GL_FRONT_AND_BACK) {
      glMaterialfv(GL_FRONT, GL_AMBIENT, look->GetAmbient(0));
      glMaterialfv(GL_FRONT, GL_DIFFUSE, look->GetDiffuse(0));
    }
    if (polygonFace_ == GL_BACK || polygonFace_ == GL_FRONT_AND_BACK) {
      glMaterialfv(GL_BACK, GL_AMBIENT, look->GetAmbient(1));
      glMaterialfv(GL_BACK, GL_DIFFUSE, look->GetDiffuse(1));
    }
    return;
  }

  glEnable(GL_COLOR_MATERIAL);
  if (polygonFace_ == GL_FRONT_AND_BACK)
    LightTwoSided(true);
  if (tagColour) {
    Copy(pointColour_, tagColour);
  } else if (colourMode == twRenderCode::kPerObjectColours) {
    twDataBaseMgr* database = app ? app->GetDataBaseMgr() : nullptr;
    const float* colour = database && mesh ? database->GetDefaultColor(mesh->GetIndex()) : nullptr;
    Copy(pointColour_, colour ? colour : kWhite);
  } else {
    // Drawing both sides takes the front diffuse, since one current colour has to serve both;
    // without an appearance it is white.
    const float* diffuse = look ? look->GetDiffuse(polygonFace_ == GL_BACK ? 1 : 0) : nullptr;
    Copy(pointColour_, diffuse ? diffuse : kWhite);
  }
  glColor4fv(pointColour_);
}

void theTriMeshShaderBaseMeshFunc::RestoreState()
{
  // One-sided drawing did not switch two-sided lighting on, so it leaves that setting untouched.
  if (polygonFace_ == GL_FRONT_AND_BACK)
    LightTwoSided(false);
  glDisable(GL_COLOR_MATERIAL);
}
