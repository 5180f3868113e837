#pragma once
// Point-set tables and their ownership for every poly-surface.  The
// geometric transform operations do nothing here (the mesh implements them
// on its parts), and element lock and hide have no meaning at this level.

#include "twComplexObjectAdaptor.h"
#include "twPolySurface.h"

class twPolySurfaceAdaptor : public twComplexObjectAdaptor, public virtual twPolySurface {
public:
  static constexpr int kMainSlots = 10;
  static constexpr int kAuxSlots = 60;

  twPolySurfaceAdaptor(twApp* app, uint32_t owner_type_code, uint32_t kind);
  ~twPolySurfaceAdaptor() override;

  void SetPointSetSlot(int slot, int index) override;
  twPointSet* GetPointSetSlot(int slot) override { return PointSet(main_[slot]); }
  // The slots name the sets the surface is drawn from: a new set there
  // changes what it shows.
  void SetExtraPointSetA(int index) override
  {
    NoteChange();
    extra_a_ = index;
  }
  twPointSet* GetExtraPointSetA() override { return PointSet(extra_a_); }
  void SetExtraPointSetB(int index) override
  {
    NoteChange();
    extra_b_ = index;
  }
  twPointSet* GetExtraPointSetB() override { return PointSet(extra_b_); }
  void SetAuxPointSetSlot(int slot, int index) override
  {
    NoteChange();
    aux_[slot] = index;
  }
  twPointSet* GetAuxPointSetSlot(int slot) override { return PointSet(aux_[slot]); }

  void ResetTransforms() override {}
  void SetTransform(int, const float[16]) override {}
  void GetTransform(float out[16], int key) override;
  void ApplyTransform(int, bool) override {}
  int LoadTransformFile(int, const wchar_t*) override { return 0; }
  void SetElementLocked(int, bool) override {}
  bool IsElementLocked(int) override { return false; }
  void SetElementHidden(int, bool) override {}
  bool IsElementHidden(int) override { return false; }

  // Manager index held by a main slot (-1 for none).
  int PointSetIndex(int slot) const { return main_[slot]; }

protected:
  twPointSet* PointSet(int index);
  // Deletes the point set for good through the point-set manager.
  void DeletePointSet(int index);

private:
  int main_[kMainSlots];
  int aux_[kAuxSlots];
  int extra_a_ = -1;
  int extra_b_ = -1;
};
