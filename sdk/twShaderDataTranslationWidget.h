#pragma once
// The render record of the translation widget's shader.

#include "twShaderData.h"

class twShaderDataTranslationWidget : public twShaderData {
public:
  twShaderDataTranslationWidget() : twShaderData(0xa0000) {}
};
