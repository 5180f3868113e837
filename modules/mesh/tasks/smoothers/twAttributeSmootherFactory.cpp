/*
 * Turns a task record and two layer flags into a newly allocated smoother, which passes to the
 * caller, or into null for a number without a case. Quantities and kinds are numbered separately:
 * 12 is a layer weight as a quantity but a UV spread as a kind, so a case cannot be copied between
 * the two switches by its number. layerA picks a layer of the layer weights or of the first UV
 * set, layerB one of the second UV set. Apart from quantity 20, smoothers leave here with
 * refreshNormals off.
 */
#include "twAttributeSmootherFactory.h"

#include "theLaplacianLayerSpreadSmoothUVFunc.h"
#include "theLaplacianSmoothColorRGBFunc.h"
#include "theLaplacianSmoothFunc.h"
#include "theLaplacianSmoothLockZeroAllLayerFunc.h"
#include "theLaplacianSmoothLockZeroFunc.h"
#include "theLaplacianSmoothPointNormalFunc.h"
#include "theWeightLaplacianLayerSpreadSmoothUVFunc.h"
#include "theWeightLaplacianSmoothColorIntensityFunc.h"
#include "theWeightLaplacianSmoothColorRGBFunc.h"
#include "theWeightLaplacianSmoothFunc.h"
#include "theWeightLaplacianSmoothLockZeroFunc.h"
#include "theWeightLaplacianSmoothPointNormalFunc.h"
#include "twAttributeIds.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataSmoothMeshAttribute.h"
#include "twVec2.h"

#include <climits>

namespace {

using twVertexAttr::kWeights;
// Start of a run of attributes: the spread smoothers add the layer number to it, so layer 1 is
// attribute 353.
constexpr int kFirstUVLayerA = 352;
constexpr int kFirstLayerWeight = 413;
constexpr int kFirstUVLayerB = 474;
// A negative attribute makes the smoothers given it leave their weight pointer null and take the
// full step.
constexpr int kNoWeights = -1;

// A flag value too large for an int would wrap onto a valid layer; keep it
// out of range instead, where the smoothers skip the layer.
int LayerOf(long flag)
{
  // The -1 fails the range test in a smoother's Begin, as in the weighted lock-zero one, so no
  // array is fetched and its ProcessAll returns true.
  return flag < 0 || flag > INT_MAX ? -1 : static_cast<int>(flag);
}

theSmoother* QuantitySmoother(int quantity, bool weighted, float step, int layerA, int layerB)
{
  const int weights = weighted ? kWeights : kNoWeights;
  switch (quantity) {
    case 1:
      if (weighted)
        return new theWeightLaplacianSmoothPointNormalFunc(kWeights, step);
      return new theLaplacianSmoothPointNormalFunc(step);
    case 2:
      // The field and its weights are the same attribute here, so a vertex of weight 0 has a zero
      // step and keeps that weight.
      if (weighted)
        return new theWeightLaplacianSmoothFunc<float, float>(kWeights, kWeights, step);
      return new theLaplacianSmoothFunc<float, float>(kWeights, step);
    case 3:
      if (weighted)
        return new theWeightLaplacianSmoothColorRGBFunc(kWeights, step);
      return new theLaplacianSmoothColorRGBFunc(step);
    // One class serves both cases, with -1 for no weights; the false makes it read the live
    // colours, so repeated runs build on each other.
    case 6:
      return new theWeightLaplacianSmoothColorIntensityFunc(weights, step, false);
    // Smooths the first layer of the set, whatever layerA says.
    case 8:
      if (weighted)
        return new theWeightLaplacianSmoothFunc<twVec2f, twVec2f>(kFirstUVLayerA, kWeights, step);
      return new theLaplacianSmoothFunc<twVec2f, twVec2f>(kFirstUVLayerA, step);
    case 12:
      if (weighted)
        return new theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>(kFirstLayerWeight, layerA, kWeights,
                                                                               step);
      return new theLaplacianSmoothLockZeroFunc<unsigned char, float>(kFirstLayerWeight, layerA, step);
    // Takes neither a layer number nor a weight attribute, so `weighted` has no effect here.
    case 13:
      return new theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float>(kFirstLayerWeight, step);
    case 14:
      if (weighted)
        return new theWeightLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerA, layerA, kWeights, step);
      return new theLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerA, layerA, step);
    case 16:
      if (weighted)
        return new theWeightLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerB, layerB, kWeights, step);
      return new theLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerB, layerB, step);
    default:
      return nullptr;
  }
}

// Kinds 3 and 6 follow `colourWeighted` and ignore `weighted`, so a record switches the weighting
// of colours on its own.
theSmoother* KindSmoother(int kind, bool weighted, bool colourWeighted, float step, int layerA, int layerB)
{
  switch (kind) {
    // The weighted class covers the unweighted case too, since -1 gives each vertex the full step.
    case 0:
      return new theWeightLaplacianSmoothPointNormalFunc(weighted ? kWeights : kNoWeights, step);
    case 1:
      if (weighted)
        return new theWeightLaplacianSmoothFunc<float, float>(kWeights, kWeights, step);
      return new theLaplacianSmoothFunc<float, float>(kWeights, step);
    case 2:
      if (weighted)
        return new theWeightLaplacianSmoothFunc<twVec2f, twVec2f>(kFirstUVLayerA, kWeights, step);
      return new theLaplacianSmoothFunc<twVec2f, twVec2f>(kFirstUVLayerA, step);
    case 3:
      if (colourWeighted)
        return new theWeightLaplacianSmoothColorRGBFunc(kWeights, step);
      return new theLaplacianSmoothColorRGBFunc(step);
    case 6:
      // Read from the colours' backup: repeated runs start again from it.
      return new theWeightLaplacianSmoothColorIntensityFunc(colourWeighted ? kWeights : kNoWeights, step, true);
    case 10:
      if (weighted)
        return new theWeightLaplacianSmoothLockZeroFunc<unsigned char, float>(kFirstLayerWeight, layerA, kWeights,
                                                                               step);
      return new theLaplacianSmoothLockZeroFunc<unsigned char, float>(kFirstLayerWeight, layerA, step);
    // As with quantity 13, neither the weights nor a layer number reach this smoother.
    case 11:
      return new theLaplacianSmoothLockZeroAllLayerFunc<unsigned char, float>(kFirstLayerWeight, step);
    case 12:
      if (weighted)
        return new theWeightLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerA, layerA, kWeights, step);
      return new theLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerA, layerA, step);
    case 14:
      if (weighted)
        return new theWeightLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerB, layerB, kWeights, step);
      return new theLaplacianLayerSpreadSmoothUVFunc(kFirstUVLayerB, layerB, step);
    default:
      return nullptr;
  }
}

}  // namespace

theSmoother* twAttributeSmootherFactory::CreateForQuantity(const twTaskDataSmoothMesh& record, float step,
                                                           long layerA, long layerB)
{
  // Nothing to smooth: the run only recomputes the normals.
  if (record.smoothedQuantity == 20)
    return new theSmoother;
  theSmoother* smoother =
      QuantitySmoother(record.smoothedQuantity, record.weighted, step, LayerOf(layerA), LayerOf(layerB));
  // Quantity 1 smooths the normals themselves, which a recompute would overwrite; the check is for
  // a quantity without a smoother, where the result is null.
  if (smoother)
    smoother->refreshNormals = false;
  return smoother;
}

theSmoother* twAttributeSmootherFactory::CreateForKind(const twTaskDataSmoothMeshAttribute& record, float step,
                                                       long layerA, long layerB)
{
  theSmoother* smoother = KindSmoother(record.attributeKind, record.weighted != 0, record.colourWeighted != 0, step,
                                       LayerOf(layerA), LayerOf(layerB));
  // Kind 0 would likewise lose its smoothed normals to a recompute, and an unknown kind arrives
  // here as null.
  if (smoother)
    smoother->refreshNormals = false;
  return smoother;
}
