#pragma once
// The one implementation of the basic object, carried by every module that
// defines objects.  The application pointer is module-wide: every object of
// a module is built for the same application.

#include "twBasicObject.h"

#include <map>
#include <string>

class twBasicObjectAdaptor : public virtual twBasicObject {
public:
  static constexpr uint8_t kDefaultFlags = 0x19;  // Flag0, visible, selectable
  static constexpr int kNameUnits = 31;           // UTF-16 units a name keeps

  twBasicObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind);
  ~twBasicObjectAdaptor() override = default;

  void SetApp(twApp* app) override;
  twApp* GetApp() override;
  void SetIndex(int index) override { index_ = index; }
  int GetIndex() override { return index_; }
  void Clear() override {}
  void SetUserValue(int value) override { user_value_ = value; }
  int GetUserValue() override { return user_value_; }
  void SetKind(uint32_t kind) override { kind_ = kind; }
  uint32_t GetKind() override { return kind_; }
  uint32_t GetTypeCode() override { return kind_ & 0xFF000000u; }
  uint32_t GetSubKind() override { return kind_ & 0x00FFFFFFu; }

  const wchar_t* GetName() override { return name_; }
  void SetName(const wchar_t* name) override;
  const wchar_t* GetDescription() override { return description_.c_str(); }
  void SetDescription(const wchar_t* text) override;
  const wchar_t* GetAnnotation() override { return annotation_.c_str(); }
  void SetAnnotation(const wchar_t* text) override;
  void AppendAnnotation(const wchar_t* text) override;

  void SetFlag0(bool on, bool) override { SetBit(0x01, on); }
  bool GetFlag0() override { return flags_ & 0x01; }
  void SetFlag1(bool on, bool) override;
  bool GetFlag1() override { return flags_ & 0x02; }
  void SetSelected(bool on, bool notify) override { ChangeState(0x04, on, notify, 1001); }
  bool IsSelected() override { return flags_ & 0x04; }
  void SetVisible(bool on, bool notify) override { ChangeState(0x08, on, notify, 1000); }
  bool IsVisible() override { return flags_ & 0x08; }
  void SetSelectable(bool on, bool) override { SetBit(0x10, on); }
  bool IsSelectable() override { return flags_ & 0x10; }
  void SetLocked(bool on, bool notify) override { ChangeState(0x20, on, notify, 1002); }
  bool IsLocked() override { return flags_ & 0x20; }
  void SetFlag6(bool on) override { SetBit(0x40, on); }
  bool GetFlag6() override { return flags_ & 0x40; }
  void SetFlag7(bool on) override { SetBit(0x80, on); }
  bool GetFlag7() override { return flags_ & 0x80; }

  void SetUserIndex(int index, bool) override { user_index_ = index; }
  int GetUserIndex() override { return user_index_; }

  void SetProperty(int key, int value) override { properties_[key] = value; }
  int GetProperty(int key) override;
  const std::map<int, int>& GetPropertyMap() override { return properties_; }

  // Hooks of Flag1; nothing in the base.
  virtual void OnFlag1Set() {}
  virtual void OnFlag1Cleared() {}

  uint32_t GetOwnerTypeCode() const { return owner_type_code_; }
  uint8_t GetFlagByte() const { return flags_; }

protected:
  // The module's application pointer (set by any object of the module).
  static twApp*& ModuleApp();
  // For objects whose manager kind follows their own kind.
  void SetOwnerTypeCode(uint32_t code) { owner_type_code_ = code; }

private:
  void SetBit(uint8_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
  // Changes a reported state and, when asked and the object is one of its
  // manager's own (not a part of another object), posts ObjectChanged.
  void ChangeState(uint8_t bit, bool on, bool notify, int sub_code);

  int index_ = -1;
  uint32_t owner_type_code_;
  uint32_t kind_;
  int user_index_ = -1;
  int user_value_ = 0;
  uint8_t flags_ = kDefaultFlags;
  wchar_t name_[kNameUnits + 1] = {};
  std::wstring description_;
  std::wstring annotation_;
  std::map<int, int> properties_;
};
