#pragma once
// Shared defaults of every shader, and the overlay and wire-box helpers that
// shaders of every module use.  Needs a current OpenGL context for the
// drawing helpers.

#include "twBox.h"
#include "twShader.h"

class twShaderAdaptor : public virtual twShader {
public:
  twApp* SetApp(twApp* app) override { return app_ = app; }
  twApp* GetApp() override { return app_; }
  twDisplayMgr* GetDisplayMgr() override;
  int SetShaderId(int id) override { return shader_id_ = id; }
  int GetShaderId() override { return shader_id_; }

  // Drawing on top of the scene: colour material on, lighting and depth
  // writes off, the depth test on or off as asked.  EndOverlay restores
  // exactly what BeginOverlay found.
  void BeginOverlay(bool depth_test);
  void EndOverlay();

  // The twelve edges of the box as one line list of 24 vertices.
  static void DrawWireBox(const twBox3d& box);

protected:
  twApp* app_ = nullptr;
  int shader_id_ = -1;

private:
  bool saved_lighting_ = false;
  bool saved_depth_test_ = false;
  unsigned char saved_depth_mask_ = 1;
  bool saved_color_material_ = false;
  float saved_line_width_ = 1.0f;
};
