#pragma once
// A point cloud, and the vertex set of every triangle mesh: an indexed set
// of points with alignment data, plus the facilities point clouds need.
//
// Attributes with a fixed meaning (element types in twAttributeFactory):
//   0 element flags   27 positions   33 colours (red, green, blue, alpha)
//   35 packed normals   36 normals of the second kind   58 normals
//   39 / 40 scan-grid position (39: column low, row high; 40 swapped)
//   72 per-point integer lists (a store, not an array)
//   97-106 the ten per-point channels   352-412 UV layers (352 + layer)
//
// Typed accessors, position setters and the normal getter do not test that
// their attribute exists or that i lies below the capacity: callers create
// the attribute first and pass valid indices.  SetNormal alone tests that i
// is a used element.
//
// Closest-point queries run on a kd-tree and coincident-value lookups on a
// position hash; both are caches of the set.  The tree is dropped by every
// position setter, AddElement, DeleteElement, DeleteAttribute(27),
// ResetTransforms, ApplyTransform and Clear, and rebuilt by the next query;
// positions written straight into attribute 27 do not drop it.
//
// Every module calls point sets through this table, so the order of the
// operations is part of the contract between modules and must not change.

#include "ConstrainedPoint.h"
#include "twAlignmentField.h"
#include "twAttributeTypes.h"
#include "twIndexedSet.h"
#include "twPlane3d.h"
#include "twVec2.h"
#include "twVec3.h"

#include <array>
#include <cstdint>
#include <vector>

class twPointSet : public virtual twIndexedSet, public virtual twAlignmentField {
public:
  // The complex object and the alignment field both keep a transform; the
  // keyed one moves the geometry, the alignment one records the placement.
  using twComplexObject::GetTransform;
  using twComplexObject::SetTransform;
  using twAlignmentField::GetTransform;
  using twAlignmentField::SetTransform;

  // --- Flags, paging, reference points ------------------------------------
  // Set by the scan-file reader on the vertex sets it creates.
  virtual void SetScanFlag(bool on) = 0;
  virtual bool GetScanFlag() = 0;
  // The caller's own flag; Clear resets it.
  virtual void SetAuxFlag(bool on) = 0;
  virtual bool GetAuxFlag() = 0;
  // Paging of large attributes to a temporary file.  State 4 means every
  // attribute is resident.
  virtual void SwapOut(int level, bool release) = 0;
  virtual void SwapIn() = 0;
  virtual void SetMemoryState(int state) = 0;
  virtual int GetMemoryState() = 0;
  // Three points carried with the cloud and moved by ApplyTransform.
  virtual void SetReferencePointA(const twVec3f* p) = 0;
  virtual void SetReferencePointB(const twVec3f* p) = 0;
  virtual void SetReferencePointC(const twVec3f* p) = 0;
  virtual twVec3f* GetReferencePointA() = 0;
  virtual twVec3f* GetReferencePointB() = 0;
  virtual twVec3f* GetReferencePointC() = 0;

  // Element i of every blendable attribute becomes sum weights[k] * element
  // sources[k] (k < n), attribute by attribute in a fixed order; integer
  // values are truncated toward zero into their width.  Then, with normals,
  // the normal of i is the normalised weighted sum of the sources' normals.
  virtual void BlendAttributes(int i, int n, const int* sources, const float* weights) = 0;

  // --- Positions --------------------------------------------------------------
  // Drop the kd-tree, store the position and grow the stored bounding box
  // (it shrinks only through ResetBoundingBox).
  virtual void SetPointD(int i, const twVec3d* p) = 0;
  virtual void SetPointV(int i, const twVec3f* p) = 0;
  virtual void SetPointR(int i, const twVec3f* p) = 0;
  virtual void SetPointXYZ(int i, float x, float y, float z) = 0;
  virtual twVec3f* GetPoint(int i) = 0;
  // Does nothing.
  virtual void SetGridPoint(int i, int j, const twVec3f* p) = 0;
  // GetPoint(GridIndex(i, j)).
  virtual twVec3f* GetGridPoint(int i, int j) = 0;

  // --- Position hash ------------------------------------------------------------
  // Entries are (key of a value, element index); lookups compare the
  // elements' current values of attribute id, first entry in insertion order
  // wins.  Entries are never removed one by one.
  virtual void HashAttribute(int id) = 0;
  virtual void SetHashedValue2(int id, int i, const twVec2f* v) = 0;
  virtual void SetHashedValue3(int id, int i, const twVec3f* v) = 0;
  virtual int FindHashedValue2(int id, const twVec2f* v, double tol) = 0;
  virtual int FindHashedValue3(int id, const twVec3f* v, double tol) = 0;
  // As FindHashedValue3, and GetNormal(candidate, 0) . n > minDot.
  virtual int FindHashedValue3WithNormal(int id, const twVec3f* p, const twVec3f* n, double tol,
                                         double minDot) = 0;
  virtual void ClearPositionHash() = 0;

  // --- Normals ------------------------------------------------------------------
  // Kind 0: attribute 58 or 35; kind 1: attribute 36.
  virtual bool HasNormals(int kind) = 0;
  // Into 58, else packed into 35, else nothing; only for a used element.
  // Not normalised.
  virtual void SetNormal(int i, const twVec3f* n) = 0;
  virtual void SetNormalR(int i, const twVec3f* n) = 0;
  // Kind 0: 58, else unpacked 35; kind 1: 36; (1, 0, 0) otherwise.
  virtual twVec3f GetNormal(int i, int kind) = 0;
  virtual twVec3f GetZeroVector(int unused) = 0;

  // --- Typed accessors ------------------------------------------------------------
  virtual void SetAttr32Value(int i, const ConstrainedPoint* value) = 0;
  virtual ConstrainedPoint* GetAttr32Value(int i) = 0;
  virtual void SetAttr48Value(int i, const ConstrainedPoint* value) = 0;
  virtual ConstrainedPoint* GetAttr48Value(int i) = 0;
  virtual void SetAttr49Value(int i, const ConstrainedPoint* value) = 0;
  virtual ConstrainedPoint* GetAttr49Value(int i) = 0;
  virtual void SetAttr31Value(int i, float value) = 0;
  virtual float GetAttr31Value(int i) = 0;
  virtual void SetColour(int i, const TData32* colour) = 0;
  virtual TData32* GetColour(int i) = 0;

  // --- UV-layer tables, keyed by the layer's attribute id --------------------------
  // 0 when absent (nothing is stored).
  virtual void SetLayerValue(int layer, int value) = 0;
  virtual int GetLayerValue(int layer) = 0;
  // umin, vmin, umax, vmax; an absent layer gets (0, 0, 1, 1) stored.
  virtual void SetLayerRange(int layer, const float range[4]) = 0;
  virtual std::array<float, 4> GetLayerRange(int layer) = 0;
  // -1 when absent (nothing is stored).
  virtual void SetLayerAuxId(int layer, int id) = 0;
  virtual int GetLayerAuxId(int layer) = 0;
  // An image id of the image manager; -1 when absent (nothing is stored).
  virtual void SetLayerTextureId(int layer, int imageId) = 0;
  virtual int GetLayerTextureId(int layer) = 0;
  // The stored pair; an absent layer gets (1, 1) stored first.
  virtual void SetLayerScale(int layer, const float scale[2]) = 0;
  virtual float* GetLayerScale(int layer) = 0;
  // The stored pair; an absent layer gets (0, 0) stored first.
  virtual void SetLayerOffset(int layer, const float offset[2]) = 0;
  virtual float* GetLayerOffset(int layer) = 0;

  // Element i of attribute id through the array's element setter / address.
  virtual void SetAttributeElement(int id, int i, const void* value) = 0;
  virtual void* GetAttributeElement(int id, int i) = 0;
  // Element i of the UV layer, scaled then offset by the layer's tables
  // where they hold the layer.
  virtual twVec2f GetScaledUV(int layer, int i) = 0;

  // --- Clip planes (indices k are not checked) ---------------------------------------
  virtual int GetNumClipPlanes() = 0;
  // The new entry's index.
  virtual int AddClipPlane(int id, const twPlane3d* plane) = 0;
  // Replaces entry k; returns k.
  virtual int SetClipPlane(int k, int id, const twPlane3d* plane) = 0;
  virtual void RemoveAllClipPlanes() = 0;
  virtual int GetClipPlaneId(int k) = 0;
  virtual twPlane3d GetClipPlane(int k) = 0;

  virtual void SetAttr52Value(int i, float value) = 0;
  virtual float GetAttr52Value(int i) = 0;
  virtual void SetAttr53Value(int i, float value) = 0;
  virtual float GetAttr53Value(int i) = 0;
  virtual void SetAttr54Value(int i, float value) = 0;
  virtual float GetAttr54Value(int i) = 0;
  virtual void SetAttr55Value(int i, float value) = 0;
  virtual float GetAttr55Value(int i) = 0;

  // --- Channels -------------------------------------------------------------------------
  // Writes channel 0 (attribute 97) whatever the active channel is; the
  // getter reads the active channel (97 + active).
  virtual void SetChannelValue(int i, uint32_t value) = 0;
  virtual uint32_t GetChannelValue(int i) = 0;

  // Reserved: the first does nothing, the second answers -1.
  virtual void Hook81(int a, int b) = 0;
  virtual int16_t Hook82(int a) = 0;

  // --- Closest point ------------------------------------------------------------------------
  // The nearest point strictly closer than maxDist, or -1 (also for a set
  // without live points).  excludeHidden adds the hidden bit to `excluded`;
  // required / excluded filter on the element flags ((flags & required) != 0
  // and (flags & excluded) == 0) unless required is 255 and excluded 0.
  virtual int FindClosestPoint(const float p[3], float maxDist, bool excludeHidden, int required,
                               int excluded) = 0;
  // Hue within 10 degrees of the query colour's; the flag arguments are not
  // applied.
  virtual int FindClosestPointByColour(const float p[3], const unsigned char rgba[4], float maxDist,
                                       bool excludeHidden, int required, int excluded) = 0;
  // Normal within 45 degrees of n; a set without normals answers as
  // FindClosestPoint.
  virtual int FindClosestPointByNormal(const float p[3], const float n[3], float maxDist, bool excludeHidden,
                                       int required, int excluded) = 0;
  // Both filters; -1 for a set without normals.  The flag arguments are not
  // applied.
  virtual int FindClosestPointByNormalAndColour(const float p[3], const float n[3], const unsigned char rgba[4],
                                                float maxDist, bool excludeHidden, int required,
                                                int excluded) = 0;
  virtual void ReleaseKdTree() = 0;

  // --- Scan grid ------------------------------------------------------------------------------
  // 0 open grid, 2 rows closing into rings, -1 no grid.
  virtual void SetGridKind(int kind) = 0;
  virtual int GetGridKind() = 0;
  // Smooths depth (z) along straight grid rows, then columns; always true.
  virtual bool SmoothScanGrid(int iterations, float centreWeight, float neighbourWeight, int unused) = 0;
  // Step code 0-10: GridIndex multiplies by 2^code.
  virtual void SetGridStep(int code) = 0;
  virtual int GetGridStep() = 0;
  // (i * rows + j) * 2^step.
  virtual int GridIndex(int i, int j) = 0;
  virtual void SetGridColumns(int columns) = 0;
  virtual int GetGridColumns() = 0;
  virtual void SetGridRows(int rows) = 0;
  virtual int GetGridRows() = 0;
  // Normals from the grid quads into 58 (or packed into 35 for targetId 35);
  // false, changing no normal, without a grid.
  virtual bool ComputeGridNormals(int targetId, bool flip) = 0;

  // 0-9; anything else selects 0.
  virtual void SetActiveChannel(int channel) = 0;
  virtual int GetActiveChannel() = 0;

  // Mode 0 random, mode 1 stratified by normal; live count * ratio points.
  virtual void Subsample(float ratio, std::vector<int>* out, int mode) = 0;

  // --- Point groups ------------------------------------------------------------------------------
  virtual void RemoveGroup(int key) = 0;
  virtual void SetGroup(int key, const std::vector<int>* points) = 0;
  // Ascending.
  virtual std::vector<int> GetGroupKeys() = 0;
  virtual int GetNumGroups() = 0;
  // Empty for an absent key.
  virtual std::vector<int> GetGroup(int key) = 0;
  // Key -1: the points of all groups, groups in ascending key order.
  virtual std::vector<twVec3f> GetGroupPoints(int key) = 0;
  virtual std::vector<twVec3f> GetGroupNormals(int key) = 0;

  // --- Slices (indices are not checked) ----------------------------------------------------------
  virtual void ClearSlices() = 0;
  // New slices have level 0 and no points; shrinking drops the last ones.
  virtual void SetNumSlices(int n) = 0;
  virtual int GetNumSlices() = 0;
  virtual void SetSliceLevel(int slice, float level) = 0;
  virtual float GetSliceLevel(int slice) = 0;
  virtual void AddSlicePoint(int slice, int point) = 0;
  virtual std::vector<int>* GetSlicePoints(int slice) = 0;
};
