#pragma once
// A render record: the parameter block of one drawing step.  The display
// manager keeps ordered lists of records, one per render pass, and hands
// each record to the shader registered under its shader id; the shader
// casts it to its own class.  Every record class is a plain structure with
// the defaults of its constructor.

#include <cstdint>

class twShaderData {
public:
  explicit twShaderData(int id) : shaderId(id) {}
  virtual ~twShaderData() = default;
  twShaderData(const twShaderData&) = default;
  twShaderData& operator=(const twShaderData&) = default;

  int32_t shaderId;
  // A disabled record is skipped when its pass is drawn.
  bool enabled = true;
  // Whether the step applies to view i; shaders that honour it test the
  // active view's entry.
  bool inView[10] = {true, true, true, true, true, true, true, true, true, true};
  // Skipped while light drawing is on for the active view.
  bool skipInLightMode = true;
  // Handed to twShader::Draw as its flags.
  int32_t drawFlags = 0;
  // Shader-specific; 1 asks a shader that honours it for the front buffer.
  int32_t bufferMode = 0;
};
