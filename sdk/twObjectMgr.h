#pragma once
// The interface of an object manager: the owner of every object of one kind
// (point sets, meshes, images, analytic surfaces, a module's own kinds).
// The database manager registers each manager under its type code and every
// module reaches foreign objects through this table, so the operation order
// is shared by all modules.  twObjectMgrAdaptor implements everything that
// is not marked "derived" below; it is inherited virtually.
//
// Inside a manager an object is addressed by its index (1, 2, ...); outside
// by its id = type code | index.  The selection list keeps the selected
// indices oldest first; its last entry is the active object.

#include "twBox.h"
#include "twMat4.h"
#include "twVec3.h"
#include "twXformf.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <set>

class twApp;
class twBasicObject;

class twChunkReader;
class twChunkWriter;

// User chunks of the model file: the writer appends the body of one chunk
// for a property (key, value) of an object; the reader is handed that body,
// bounded by its chunk, so it cannot read into the next one (what it leaves
// unread is skipped).  Whoever owns the object data sets them; the base
// never does.
using twUserChunkReader = void (*)(twApp* app, twChunkReader& in, int objectId, int propertyKey);
using twUserChunkWriter = void (*)(twApp* app, twChunkWriter& out, int objectId, int propertyKey,
                                   int propertyValue);

class twObjectMgr {
public:
  virtual void SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  // Called once at registration with the registry key.
  virtual void SetTypeCode(int typeCode) = 0;
  virtual int GetTypeCode() = 0;
  // Derived: a constant text such as "Point" or "Mesh".
  virtual const wchar_t* GetTypeName() = 0;
  // Derived: destroys all objects (live ones with ObjectDeleted messages,
  // trashed ones silently) and resets the containers.
  virtual void Clear() = 0;

  // Derived: reads one object record of the model file and creates the
  // object, leaving the reader at the first chunk after the record.  False
  // when the record cannot be trusted: the object being read is dropped
  // and the document reader stops there.  The reader is null only for the
  // image manager's side-file calls.  fileType
  // is 25 when the file is merged into the scene; word points at the
  // request's word after its file type (its texture mode; the image manager,
  // called with a null file, returns the new image id through it);
  // mergeMode is 0 when opening, -1 when merging; the model-file reader
  // passes 100 as the last argument.
  virtual bool Load(const wchar_t* modelPath, twChunkReader* in, int fileType, int* word, uint32_t headerVersion,
                    bool headerMagicOk, int mergeMode, int reserved) = 0;
  // Derived: appends the manager's objects of one kind to the model file
  // (a null writer only for the image manager's side files); false stops
  // the whole save.  The three counters are shared by all
  // sections of one save (the image manager reads the id of the image to
  // write through the first).
  virtual bool Save(const wchar_t* modelPath, twChunkWriter* out, int kind, int fileType, int* counter1, int* counter2,
                    int* counter3, int progressFrom, int progressTo, bool selectedOnly) = 0;

  // Union of the boxes of the visible objects (mode 0), of the selection
  // (mode 1) or of the objects with Flag1 (mode 2); boxKind is handed to the
  // objects.  Empty (min.x > max.x) when no object contributes.
  virtual twBox3f GetBoundingBox(int mode, int boxKind) = 0;
  // Keyed vector, matrix and transform of the active object.
  virtual twVec3f GetActiveVector(int key) = 0;
  virtual twMat4f GetActiveMatrix(int key) = 0;
  virtual twXformf GetActiveTransform(int key) = 0;

  // Null when the index holds no object.  GetObject is used before a change,
  // GetConstObject for reading.
  virtual twBasicObject* GetObject(int index) = 0;
  virtual twBasicObject* GetConstObject(int index) = 0;
  // Derived: removes the object (ObjectDeleted) and keeps it for undo or
  // destroys it; false when absent.
  virtual bool DeleteObject(int index, bool keepInTrash) = 0;
  // Puts trashed objects back; the base answers false.
  virtual bool RestoreDeletedObjects() = 0;
  // Destroys the trashed objects for good.
  virtual bool PurgeDeletedObjects() = 0;
  // Largest index + 1; 1 when the manager is empty.
  virtual int GetNewObjectIndex() = 0;
  virtual bool HasObject(int index) = 0;
  virtual int GetNumObjects() = 0;
  // Ascending walk over the indices; -1 and false at the end.
  virtual bool GetFirstObjectIndex(int* index) = 0;
  virtual bool GetNextObjectIndex(int* index) = 0;
  // The two objects change places and learn their new indices.
  virtual void SwapObjects(int a, int b) = 0;
  virtual int GetObjectKind(int index) = 0;
  virtual void SetObjectKind(int index, int kind) = 0;
  // Posts ObjectChanged 1003 for objects of this manager's own type code.
  virtual void SetObjectName(int index, const wchar_t* name) = 0;
  virtual const wchar_t* GetObjectName(int index) = 0;
  virtual void SetObjectDescription(int index, const wchar_t* text) = 0;
  virtual const wchar_t* GetObjectDescription(int index) = 0;
  // Posts ObjectChanged 1004 for objects of this manager's own type code.
  virtual void SetObjectAnnotation(int index, const wchar_t* text) = 0;
  // Reserved slot; does nothing.
  virtual void Hook1(int a, int b) = 0;
  virtual const wchar_t* GetObjectAnnotation(int index) = 0;

  // The selection list itself, oldest first.
  virtual std::list<int>* GetSelectionList() = 0;
  // SelectObject for each entry, in list order / ascending order.
  virtual void SelectObjectList(const std::list<int>& indices, bool notify) = 0;
  virtual void SelectObjectSet(const std::set<int>& indices, bool notify) = 0;
  // Appends to the selection (ObjectSelected message) unless already there.
  virtual void SelectObject(int index, bool notify) = 0;
  virtual void UnselectObject(int index, bool notify) = 0;
  virtual bool IsObjectSelected(int index) = 0;
  // Selects every selectable object of typeFilter (0xff000000 = any type),
  // only visible ones when asked.
  virtual void SelectAllObjects(int typeFilter, bool visibleOnly) = 0;
  virtual void InvertSelection(int typeFilter, bool visibleOnly) = 0;
  virtual void ClearSelection() = 0;
  virtual bool IsActiveObject(int index) = 0;
  // Last entry of the selection; -1 when nothing is selected.
  virtual int GetActiveObjectIndex() = 0;

  // Refresh hook of the derived managers; the base does nothing.
  virtual void Update() = 0;
  // The derived managers' walks skip objects without Flag0 / not visible /
  // not selectable when the matching switch is on.
  virtual void SetTraversalFilter(bool needFlag0, bool needVisible, bool needSelectable) = 0;
  // Percentage range that long walks and saving report into.
  virtual void SetProgressRange(bool on, int from, int to) = 0;
  virtual void SetUserValue(int value) = 0;
  virtual int GetUserValue() = 0;

  // Selection and visibility of every object under a state id (bit 0
  // selected, bit 1 visible), put back or dropped later.
  virtual void SaveSelectionState(int stateId) = 0;
  virtual void RestoreSelectionState(int stateId) = 0;
  virtual void DeleteSelectionState(int stateId) = 0;

  virtual void SetUserChunkCallbacks(twUserChunkReader reader, twUserChunkWriter writer) = 0;

  // After the listed operations: the adaptor's own entries (destructor, then
  // GetNumSavedStateObjects) follow them in this order.
  virtual ~twObjectMgr() = default;
};
