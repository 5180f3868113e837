#pragma once
// The root interface of every model object (point sets, meshes and their
// vertex and face sets, images, analytic surfaces, markers ...).  It carries
// the object's identity inside its manager (index, kind), its texts, one
// byte of object flags and caller data.  Every module that defines objects
// reaches foreign objects only through this table, so the operation order is
// part of the contract between modules and must not change.
//
// Kind word: the high byte is the type code of the object's kind, the low
// 24 bits its sub-kind.  The object id used by managers and messages is
// type code | index.  Visibility, selection and lock changes may be reported
// as ObjectChanged messages (sub-codes 1000, 1001, 1002) when notify is set.
//
// Operations are deliberately not const: several implementations refresh
// derived state on a read (a triangle mesh brings its parts up to date
// before it answers IsVisible).

#include <cstdint>
#include <map>

class twApp;

class twBasicObject {
public:
  // The application pointer is kept once per module, not per object.
  virtual void SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual void SetIndex(int index) = 0;
  virtual int GetIndex() = 0;
  // Empties the object's content.
  virtual void Clear() = 0;
  virtual void SetUserValue(int value) = 0;
  virtual int GetUserValue() = 0;
  virtual void SetKind(uint32_t kind) = 0;
  virtual uint32_t GetKind() = 0;
  // kind & 0xFF000000
  virtual uint32_t GetTypeCode() = 0;
  // kind & 0x00FFFFFF
  virtual uint32_t GetSubKind() = 0;

  // At most 31 characters are kept.
  virtual const wchar_t* GetName() = 0;
  virtual void SetName(const wchar_t* name) = 0;
  // Never null.
  virtual const wchar_t* GetDescription() = 0;
  // Null, or the string the object already holds, changes nothing.
  virtual void SetDescription(const wchar_t* text) = 0;
  // Multi-line text, lines joined by '\n'; never null.
  virtual const wchar_t* GetAnnotation() = 0;
  virtual void SetAnnotation(const wchar_t* text) = 0;
  // Appends a line; texts of fewer than two characters are ignored.
  virtual void AppendAnnotation(const wchar_t* text) = 0;

  // Object flag bits: 0x01 Flag0, 0x02 Flag1, 0x04 selected, 0x08 visible,
  // 0x10 selectable, 0x20 locked, 0x40 Flag6, 0x80 Flag7.  Where a second
  // argument is marked ignored it only keeps the setters uniform.
  virtual void SetFlag0(bool on, bool ignored) = 0;
  virtual bool GetFlag0() = 0;
  // Calls the object's own set/cleared hook, also when the bit is unchanged.
  virtual void SetFlag1(bool on, bool ignored) = 0;
  virtual bool GetFlag1() = 0;
  virtual void SetSelected(bool on, bool notify) = 0;
  virtual bool IsSelected() = 0;
  virtual void SetVisible(bool on, bool notify) = 0;
  virtual bool IsVisible() = 0;
  virtual void SetSelectable(bool on, bool ignored) = 0;
  virtual bool IsSelectable() = 0;
  virtual void SetLocked(bool on, bool notify) = 0;
  virtual bool IsLocked() = 0;
  virtual void SetFlag6(bool on) = 0;
  virtual bool GetFlag6() = 0;
  virtual void SetFlag7(bool on) = 0;
  virtual bool GetFlag7() = 0;

  virtual void SetUserIndex(int index, bool ignored) = 0;
  virtual int GetUserIndex() = 0;

  // Integer key-value pairs of the caller; saved as user chunks of the model
  // file.  GetProperty answers 0 for an absent key without inserting it.
  virtual void SetProperty(int key, int value) = 0;
  virtual int GetProperty(int key) = 0;
  virtual const std::map<int, int>& GetPropertyMap() = 0;

  // After the listed operations: the adaptor's own entries (destructor, then
  // the two Flag1 hooks) follow them in this order.
  virtual ~twBasicObject() = default;
};
