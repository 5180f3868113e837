/*
 * Presents an empty manager: no objects, no selection, no active index, and loads and saves that
 * report failure. The answers hold no state, so what a setter receives is not seen by the getter
 * beside it. A double that stores objects has to replace the lookup, count, iteration and index
 * calls as a group, or they will contradict each other.
 */
#pragma once
// An object manager that answers every operation neutrally, for test
// doubles to derive from and override only what a test looks at.

#include "twBox.h"
#include "twMat4.h"
#include "twObjectMgr.h"
#include "twXformf.h"

#include <list>
#include <set>

// Virtual inheritance lets a double combine this with a second class built virtually on
// twObjectMgr, with one shared base between them.
class twNeutralObjectMgr : public virtual twObjectMgr {
public:
  void SetApp(twApp*) override {}
  twApp* GetApp() override { return nullptr; }
  void SetTypeCode(int) override {}
  // Stays -1 even after SetTypeCode, which drops its argument.
  int GetTypeCode() override { return -1; }
  const wchar_t* GetTypeName() override { return L""; }
  void Clear() override {}
  // Returns false without writing through the int pointer, so the caller's variable keeps its
  // value.
  bool Load(const wchar_t*, twChunkReader*, int, int*, uint32_t, bool, int, int) override { return false; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return false; }
  twBox3f GetBoundingBox(int, int) override { return {}; }
  twVec3f GetActiveVector(int) override { return {}; }
  twMat4f GetActiveMatrix(int) override { return {}; }
  twXformf GetActiveTransform(int) override { return {}; }
  twBasicObject* GetObject(int) override { return nullptr; }
  twBasicObject* GetConstObject(int) override { return nullptr; }
  bool DeleteObject(int, bool) override { return false; }
  bool RestoreDeletedObjects() override { return false; }
  bool PurgeDeletedObjects() override { return false; }
  // The same index on every call: a double that adds two objects without overriding this would
  // file both under 1.
  int GetNewObjectIndex() override { return 1; }
  bool HasObject(int) override { return false; }
  int GetNumObjects() override { return 0; }
  // False without touching the index. A loop that starts here and goes on with GetNextObjectIndex,
  // as CloudPoints does, runs zero times.
  bool GetFirstObjectIndex(int*) override { return false; }
  bool GetNextObjectIndex(int*) override { return false; }
  void SwapObjects(int, int) override {}
  int GetObjectKind(int) override { return 0; }
  void SetObjectKind(int, int) override {}
  void SetObjectName(int, const wchar_t*) override {}
  // Null, unlike GetTypeName, which gives an empty string; code that reads a name has to allow for
  // both.
  const wchar_t* GetObjectName(int) override { return nullptr; }
  void SetObjectDescription(int, const wchar_t*) override {}
  const wchar_t* GetObjectDescription(int) override { return nullptr; }
  void SetObjectAnnotation(int, const wchar_t*) override {}
  void Hook1(int, int) override {}
  const wchar_t* GetObjectAnnotation(int) override { return nullptr; }
  // Null rather than an empty list, so a caller that iterates without a check needs a double that
  // overrides this.
  std::list<int>* GetSelectionList() override { return nullptr; }
  void SelectObjectList(const std::list<int>&, bool) override {}
  void SelectObjectSet(const std::set<int>&, bool) override {}
  void SelectObject(int, bool) override {}
  void UnselectObject(int, bool) override {}
  bool IsObjectSelected(int) override { return false; }
  void SelectAllObjects(int, bool) override {}
  void InvertSelection(int, bool) override {}
  void ClearSelection() override {}
  bool IsActiveObject(int) override { return false; }
  int GetActiveObjectIndex() override { return -1; }
  void Update() override {}
  void SetTraversalFilter(bool, bool, bool) override {}
  void SetProgressRange(bool, int, int) override {}
  void SetUserValue(int) override {}
  int GetUserValue() override { return 0; }
  void SaveSelectionState(int) override {}
  void RestoreSelectionState(int) override {}
  void DeleteSelectionState(int) override {}
  void SetUserChunkCallbacks(twUserChunkReader, twUserChunkWriter) override {}
};
