/*
 * Opens a functor's drawing under its own state and dynamic type name.
 */
#include "twCachedFaceFunc.h"

#include <typeinfo>

void twCachedFaceFunc::OpenDrawing(const twGLVertexArrays& arrays, bool cacheable)
{
  twRenderKey key;
  AddKey(key);
  draw_.Open(*this, typeid(*this).name(), std::move(key), arrays, cacheable);
}
