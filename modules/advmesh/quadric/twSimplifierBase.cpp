/*
 * Counts valid vertices and faces once, at construction, so the model must be filled beforehand.
 */
#include "twSimplifierBase.h"

twSimplifierBase::twSimplifierBase(twStdModel& model) : model_(model) {
  for (int v = 0; v < model.VertexCount(); ++v)
    liveVertices_ += model.IsVertexValid(v) ? 1 : 0;
  for (int f = 0; f < model.FaceCount(); ++f)
    liveFaces_ += model.IsFaceValid(f) ? 1 : 0;
}
