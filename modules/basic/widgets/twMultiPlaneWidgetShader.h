#pragma once
// The multi-plane widgets (widgets 8, 9 and 10, shader 0xA000C): each
// member record of the render record, in order, is drawn by the shader
// registered under that member record's shader id, with the record's
// member widget.  The plane-widget shader draws the current member
// emphasised, because only the current member is highlighted.

#include "twShaderAdaptor.h"

class twMultiPlaneWidgetShader : public twShaderAdaptor {
public:
  void Draw(twShaderData* data, int flags) override;
};
