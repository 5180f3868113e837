#pragma once
// The patch manager of the patch tools' tests (no module of the program
// offers one), registered by twPatchToolTest under 0x15000000: a selection
// list the test fills and NURBS representations for some of its patches.

#include "PlaneNURBS.h"
#include "twNeutralObjectMgr.h"
#include "twPatchMgr.h"

#include <list>
#include <map>
#include <memory>

class PatchMgrDouble : public twNeutralObjectMgr, public twPatchMgr {
public:
  // A patch, with a NURBS representation unless `nurbs` is null.
  void Add(int patch, std::unique_ptr<PlaneNURBS> nurbs) { patches_[patch] = std::move(nurbs); }
  void Select(int patch) { selection_.push_back(patch); }

  void SetApp(twApp* app) override { app_ = app; }
  twApp* GetApp() override { return app_; }
  void SetTypeCode(int code) override { typeCode_ = code; }
  int GetTypeCode() override { return typeCode_; }
  const wchar_t* GetTypeName() override { return L"Patch"; }
  bool Save(const wchar_t*, twChunkWriter*, int, int, int*, int*, int*, int, int, bool) override { return true; }
  bool HasObject(int index) override { return patches_.count(index) != 0; }
  std::list<int>* GetSelectionList() override { return &selection_; }
  int GetActiveObjectIndex() override { return selection_.empty() ? -1 : selection_.back(); }
  twNURBSSurface* GetNURBSSurface(int patch) override
  {
    const auto it = patches_.find(patch);
    return it == patches_.end() ? nullptr : it->second.get();
  }

private:
  twApp* app_ = nullptr;
  int typeCode_ = 0;
  std::map<int, std::unique_ptr<PlaneNURBS>> patches_;
  std::list<int> selection_;
};
