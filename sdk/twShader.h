#pragma once
// A drawing procedure that the display manager calls with a render record.

class twApp;
class twDisplayMgr;
class twShaderData;

class twShader {
public:
  virtual twApp* SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual twDisplayMgr* GetDisplayMgr() = 0;
  virtual int SetShaderId(int id) = 0;
  virtual int GetShaderId() = 0;
  // Draws with the render record of the pass (may be null) and its flags.
  virtual void Draw(twShaderData* data, int flags) = 0;

  virtual ~twShader() = default;
};
