/*
 * Stores an object's texts, flag bits and properties, and reports state changes to the
 * application. The application pointer is one static per module, so constructing an object or
 * calling SetApp replaces it for every object of the module. Visibility, selection and lock
 * changes run through ChangeState, which may post a message; SetFlag1 writes its bit and then
 * calls a hook.
 */
#include "twBasicObjectAdaptor.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twObjectMgr.h"
#include "twStringConv.h"

#include <cwchar>

twApp*& twBasicObjectAdaptor::ModuleApp()
{
  static twApp* app = nullptr;
  return app;
}

twBasicObjectAdaptor::twBasicObjectAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind)
    : owner_type_code_(owner_type_code), kind_(kind)
{
  ModuleApp() = app;
}

void twBasicObjectAdaptor::SetApp(twApp* app) { ModuleApp() = app; }

twApp* twBasicObjectAdaptor::GetApp() { return ModuleApp(); }

void twBasicObjectAdaptor::SetName(const wchar_t* name)
{
  if (!name) {
    name_[0] = L'\0';
    return;
  }
  // The model file keeps 31 UTF-16 units: count units, and never keep half
  // of a surrogate pair.
  const std::wstring_view text(name);
  const size_t keep = twUtf16FitPrefix(text, kNameUnits);
  std::wmemcpy(name_, name, keep);
  name_[keep] = L'\0';
}

void twBasicObjectAdaptor::SetDescription(const wchar_t* text)
{
  // Compares addresses, not contents: it catches the pointer GetDescription handed out, while an
  // equal text elsewhere is still assigned.
  if (!text || text == description_.c_str())
    return;
  description_ = text;
}

void twBasicObjectAdaptor::SetAnnotation(const wchar_t* text)
{
  if (!text || text == annotation_.c_str())
    return;
  annotation_ = text;
}

void twBasicObjectAdaptor::AppendAnnotation(const wchar_t* text)
{
  if (!text || std::wcslen(text) <= 1)
    return;
  // Works on a copy because text may point into annotation_, whose buffer could move when the line
  // break is added.
  std::wstring joined = annotation_;
  if (joined.size() > 1 && joined.back() != L'\n')
    joined += L'\n';
  joined += text;
  annotation_ = std::move(joined);
}

void twBasicObjectAdaptor::SetFlag1(bool on, bool)
{
  SetBit(0x02, on);
  if (on)
    OnFlag1Set();
  else
    OnFlag1Cleared();
}

int twBasicObjectAdaptor::GetProperty(int key)
{
  const auto it = properties_.find(key);
  return it == properties_.end() ? 0 : it->second;
}

void twBasicObjectAdaptor::ChangeState(uint8_t bit, bool on, bool notify, int sub_code)
{
  if (((flags_ & bit) != 0) == on)
    return;
  SetBit(bit, on);
  twApp* app = ModuleApp();
  // The bit is already set here, so an object whose type code differs from its owner's still
  // changes state, only silently.
  if (!notify || !app || GetTypeCode() != owner_type_code_)
    return;
  const wchar_t* type_name = nullptr;
  if (twDataBaseMgr* database = app->GetDataBaseMgr())
    if (twObjectMgr* manager = database->GetObjectMgr(static_cast<int>(owner_type_code_)))
      type_name = app->PoolString(manager->GetTypeName());
  twMsg msg(1, 0xA002);
  msg.SetPointer(0, type_name);
  msg.SetInt(1, static_cast<int32_t>(GetTypeCode() | static_cast<uint32_t>(index_)));
  msg.SetInt(2, sub_code);
  msg.SetInt(3, on ? 1 : 0);
  app->SendMsg(&msg);
}
