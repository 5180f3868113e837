#pragma once
// The light tool (tool 0x101D): while it is current the head light gives way
// to light 1, the view is drawn through a pass list of the tool's own, and
// every left-button press or drag aims light 1 with an absolute trackball:
// the direction depends only on where the pointer is, so a drag can always
// be retraced.
//
// The pass list is built at the first Enter and stays registered with the
// display manager for the tool's life.  The display manager only points at
// the records; they are the tool's, and the tool empties its pass before it
// frees them, so no later frame meets a freed record.

#include "twDisplayMgr.h"
#include "twShaderData.h"
#include "twToolCommonControlBase.h"

#include <memory>
#include <vector>

class twShaderDataClearColor;

class twToolLight : public twToolCommonControlBase {
public:
  // The two kinds the tool map builds: the plain light tool and the one that
  // also shows the meshes' vertex colours.
  static constexpr int kPlainVariant = 2;
  static constexpr int kColourVariant = 1;

  explicit twToolLight(int variant = kPlainVariant);
  ~twToolLight() override;
  twToolLight(const twToolLight&) = delete;
  twToolLight& operator=(const twToolLight&) = delete;

  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Resume() override;
  // Whatever modifier is held: a press or a drag always aims the light.
  int ButtonDownLeft(twVec2f pos) override;
  int DragLeft(twVec2f pos) override;

  // Builds the tool's pass list under the first free pass id; the first
  // Enter calls it, once for the tool's life.
  virtual void BuildPassList();

  // -1 until the pass list is built.
  int PassListId() const { return pass_list_id_; }
  int LightIndex() const { return light_; }

protected:
  // Sets the direction of the light from the pointer position (window
  // pixels, y up); w of the light's position is kept.
  void Trackball(twVec2f pos);

private:
  void ShowOwnPass();
  // A new record with its class's defaults, owned by the tool and appended
  // to the list.
  template <class Record>
  Record* AddRecord(twPassList& list);

  float radius_ = 1.2f;
  int light_ = 1;
  int pass_list_id_ = -1;
  int light_variant_;
  bool saved_crystal_box_ = false;
  std::vector<std::unique_ptr<twShaderData>> records_;
  // The enabled colour clear: Enter sets its kind again.
  twShaderDataClearColor* colour_clear_ = nullptr;
};
