#pragma once
// What every geometric object adds to the basic object: a bounding box,
// vectors, matrices and transforms kept under integer keys (key 0 is the
// object's reference point and placement), the selection of its elements
// with the recent changes, two sets of linked object ids, and a material.

#include "twBasicObject.h"
#include "twBox.h"
#include "twElementSet.h"
#include "twVec3.h"

#include <cstdint>
#include <set>
#include <vector>

class twAppearance;

class twComplexObject : public virtual twBasicObject {
public:
  virtual void ResetBoundingBox() = 0;
  virtual void SetBoundingBox(const twBox3f& box) = 0;
  // Kind 2 asks point sets for their scan-grid extent; others ignore it.
  virtual void GetBoundingBox(twBox3f& out, int kind) = 0;

  // Keyed values.  Getters insert the default (zero vector, identity) for a
  // key that is not stored yet.
  virtual void ResetVectors() = 0;
  virtual void SetVector(int key, const twVec3f& v) = 0;
  virtual void GetVector(twVec3f& out, int key) = 0;
  virtual void ResetMatrices() = 0;
  virtual void SetMatrix(int key, const float m[16]) = 0;
  virtual void GetMatrix(float out[16], int key) = 0;
  virtual void ResetTransforms() = 0;
  virtual void SetTransform(int key, const float m[16]) = 0;
  virtual void GetTransform(float out[16], int key) = 0;
  // Moves the geometry by transform `key` (objects with geometry).
  virtual void ApplyTransform(int key, bool flag) = 0;
  // Reads "<base path without extension>.XFM" into transform `key` and
  // applies it; 0 when the file cannot be read.
  virtual int LoadTransformFile(int key, const wchar_t* base_path) = 0;

  virtual void SaveSelection() = 0;
  virtual void RestoreSelection() = 0;
  virtual void ClearSavedSelection() = 0;
  virtual void SetElementLocked(int i, bool on) = 0;
  virtual bool IsElementLocked(int i) = 0;
  virtual void SetElementHidden(int i, bool on) = 0;
  virtual bool IsElementHidden(int i) = 0;
  virtual int GetNumSelectedElements() = 0;
  // The current selection, created empty when there is none.
  virtual twElementSet* GetSelectedElements() = 0;
  virtual void ClearElementSelection() = 0;
  virtual bool IsElementSelected(int i) = 0;
  virtual void SelectElementList(const std::vector<int>& elements, bool skip_hidden) = 0;
  virtual void SelectElementSet(const twElementSet& elements, bool skip_hidden) = 0;
  // For callers that hold their members in a std::set: one conversion, then
  // the bulk operation.
  void SelectElementSet(const std::set<int>& elements, bool skip_hidden)
  {
    SelectElementSet(twElementSet(elements), skip_hidden);
  }
  // A braced list would fit both set types equally well otherwise.
  void SelectElementSet(std::initializer_list<int> elements, bool skip_hidden)
  {
    SelectElementSet(twElementSet(elements), skip_hidden);
  }
  virtual void SelectElement(int i, bool skip_hidden) = 0;
  virtual void DeselectElementList(const std::vector<int>& elements) = 0;
  virtual void DeselectElementSet(const twElementSet& elements) = 0;
  void DeselectElementSet(const std::set<int>& elements) { DeselectElementSet(twElementSet(elements)); }
  void DeselectElementSet(std::initializer_list<int> elements) { DeselectElementSet(twElementSet(elements)); }
  virtual void DeselectElement(int i) = 0;
  virtual void InvertElementSelection() = 0;
  // Drops the recently selected and deselected sets once they are handled.
  virtual void ClearSelectionChanges() = 0;
  virtual void ValidateElementSelection() = 0;

  virtual twAppearance* GetAppearance() = 0;
  virtual twAppearance* GetAppearance2() = 0;

  virtual void Hook36(int arg) = 0;
  virtual int Hook37() = 0;
  virtual void Hook38(int a, int b) = 0;
  virtual double Hook39() = 0;

  virtual void AddLinkedId(int id) = 0;
  virtual void RemoveLinkedId(int id) = 0;
  // Null when no id is linked.
  virtual std::set<int>* GetLinkedIds() = 0;
  virtual void AddLinkedId2(int id) = 0;
  virtual void RemoveLinkedId2(int id) = 0;
  virtual std::set<int>* GetLinkedIds2() = 0;

  // A number that moves whenever the object's content changes, so that a
  // drawing cache can tell whether what it built from the object is still
  // good.  Every mutating operation moves it; code that writes through a
  // raw attribute pointer calls MarkChanged when it is done.  A serial is
  // never handed out twice by one module, so a new object never answers
  // the serial of one that went before it.
  virtual uint64_t GetChangeSerial() = 0;
  virtual void MarkChanged() = 0;
};
