#pragma once
// The one shared implementation of an object manager.  A concrete manager
// derives from it and adds its type name, creation, deletion, loading,
// saving and its own traversals; the base keeps the object table, the
// trash of deleted objects for undo, the selection (its last entry is the
// active object) and saved selection states.  The base never creates or
// destroys a live object: the derived manager owns them.

#include "twBox.h"
#include "twObjectMgr.h"

#include <list>
#include <map>
#include <set>

class twObjectMgrAdaptor : public virtual twObjectMgr {
public:
  twObjectMgrAdaptor() = default;
  ~twObjectMgrAdaptor() override { ResetContainers(); }

  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetTypeCode(int type_code) override { type_code_ = type_code; }
  int GetTypeCode() override { return type_code_; }

  twBox3f GetBoundingBox(int mode, int box_kind) override;
  twVec3f GetActiveVector(int key) override;
  twMat4f GetActiveMatrix(int key) override;
  twXformf GetActiveTransform(int key) override;

  twBasicObject* GetObject(int index) override { return Find(index); }
  twBasicObject* GetConstObject(int index) override { return Find(index); }
  bool RestoreDeletedObjects() override { return false; }
  bool PurgeDeletedObjects() override;
  int GetNewObjectIndex() override;
  bool HasObject(int index) override { return objects_.count(index) != 0; }
  int GetNumObjects() override { return static_cast<int>(objects_.size()); }
  bool GetFirstObjectIndex(int* index) override;
  bool GetNextObjectIndex(int* index) override;
  void SwapObjects(int a, int b) override;
  int GetObjectKind(int index) override;
  void SetObjectKind(int index, int kind) override;
  void SetObjectName(int index, const wchar_t* name) override;
  const wchar_t* GetObjectName(int index) override;
  void SetObjectDescription(int index, const wchar_t* text) override;
  const wchar_t* GetObjectDescription(int index) override;
  void SetObjectAnnotation(int index, const wchar_t* text) override;
  void Hook1(int, int) override {}
  const wchar_t* GetObjectAnnotation(int index) override;

  std::list<int>* GetSelectionList() override { return &selection_; }
  void SelectObjectList(const std::list<int>& indices, bool notify) override;
  void SelectObjectSet(const std::set<int>& indices, bool notify) override;
  void SelectObject(int index, bool notify) override;
  void UnselectObject(int index, bool notify) override;
  bool IsObjectSelected(int index) override;
  void SelectAllObjects(int type_filter, bool visible_only) override;
  void InvertSelection(int type_filter, bool visible_only) override;
  void ClearSelection() override;
  bool IsActiveObject(int index) override { return !selection_.empty() && selection_.back() == index; }
  int GetActiveObjectIndex() override { return selection_.empty() ? -1 : selection_.back(); }
  void Update() override {}
  void SetTraversalFilter(bool need_flag0, bool need_visible, bool need_selectable) override;
  void SetProgressRange(bool on, int from, int to) override;
  void SetUserValue(int value) override { user_value_ = value; }
  int GetUserValue() override { return user_value_; }
  void SaveSelectionState(int state_id) override;
  void RestoreSelectionState(int state_id) override;
  void DeleteSelectionState(int state_id) override;
  void SetUserChunkCallbacks(twUserChunkReader reader, twUserChunkWriter writer) override;

  // The user chunks of one object through the callbacks set above; nothing
  // is written or read while the matching callback is unset.
  bool WriteUserChunks(twChunkWriter& out, int objectId);
  bool ReadUserChunks(twChunkReader& in, int objectId);

  virtual int GetNumSavedStateObjects() { return static_cast<int>(saved_states_.size()); }

  // Drops every occurrence of the index from the selection and the change
  // lists, quietly unselecting, unflagging and unlocking the object.
  void RemoveFromSelectionLists(int index);
  // Empties every container without destroying any object.
  void ResetContainers();

  // Indices selected / unselected since the lists were last drained.
  std::list<int>& SelectedList() { return selected_list_; }
  std::list<int>& UnselectedList() { return unselected_list_; }

  // How a new object is announced: ObjectCreated (1, 0xA000), then
  // ObjectChanged (1, 0xA002, 1003) with its name, both under the manager's
  // type name and the id type_code | index.  Static, so that code filling
  // an object of a manager it reaches only through the interface announces
  // it as the managers do.  Nothing without an app.
  static void PostCreated(twApp* app, const wchar_t* type_name, uint32_t type_code, int index,
                          const wchar_t* name);

protected:
  twBasicObject* Find(int index) const;
  // Posts ObjectChanged for a renamed or re-annotated object.
  void PostTextChange(twBasicObject* object, int sub_code, const wchar_t* text);
  // The type code is the caller's: an object may be announced under a kind
  // it is just leaving or entering.
  void PostLifeCycle(int code, uint32_t type_code, int index);
  void PostName(uint32_t type_code, twBasicObject* object);
  // PostCreated for one of this manager's objects, under its own index and
  // name.
  void PostCreatedObject(uint32_t type_code, twBasicObject* object);
  void Report(int position);
  // The trash holds one object per index: an earlier object parked under the
  // same index could never come back and would only be lost memory.
  void ParkOrDestroy(int index, twBasicObject* object, bool keep_in_trash);
  // Walks admit only objects of the asked type code that pass the traversal
  // filter.
  bool PassesTraversalFilter(twBasicObject* object, int type_code) const;

  // Equal progress steps over the manager's range for the objects of a
  // walk; silent while progress is off.
  class ProgressSteps {
  public:
    ProgressSteps(twObjectMgrAdaptor& owner, bool on, size_t objects, int passes);
    bool On() const { return on_; }
    int Here() const;
    int Next() const;
    void Advance();
    void Finish();

  private:
    twObjectMgrAdaptor& owner_;
    bool on_;
    double step_ = 0.0;
    double position_;
  };
  bool Passes(twBasicObject* object, int type_filter, bool visible_only);

private:
  void PostChanged(uint32_t type_code, int index, int sub_code, const wchar_t* text);
  static void SendLifeCycle(twApp* app, const wchar_t* type_name, int code, uint32_t type_code, int index);
  static void SendChanged(twApp* app, const wchar_t* type_name, uint32_t type_code, int index, int sub_code,
                          const wchar_t* text);

protected:

  std::list<int> unselected_list_;
  std::list<int> selected_list_;
  twApp* app_ = nullptr;
  int type_code_ = -1;
  twBox3f stored_box_;
  bool progress_on_ = false;
  int progress_from_ = 0;
  int progress_to_ = 0;
  bool filter_flag0_ = false;
  bool filter_visible_ = false;
  bool filter_selectable_ = false;
  int user_value_ = 0;
  std::map<int, twBasicObject*> objects_;
  std::map<int, twBasicObject*> trash_;
  std::map<int, std::map<int, int>> saved_states_;
  std::list<int> selection_;
  twUserChunkReader read_chunk_ = nullptr;
  twUserChunkWriter write_chunk_ = nullptr;
};
