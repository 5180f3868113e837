/*
 * Forwards each drawing call to GL as it comes, keeping only the array pointers. The index-based
 * calls read through those pointers, so SetArrays must come first and the arrays must stay alive
 * while drawing.
 */
#include "twGLDirectSink.h"

#include "twPointSet.h"
#include "twVec3.h"

#include <GL/gl.h>

void twGLDirectSink::Begin(unsigned mode) { glBegin(mode); }
void twGLDirectSink::End() { glEnd(); }
void twGLDirectSink::Color4fv(const float* c) { glColor4fv(c); }
void twGLDirectSink::Color4ubv(const uint8_t* c) { glColor4ubv(c); }
void twGLDirectSink::Normal3fv(const float* n) { glNormal3fv(n); }
void twGLDirectSink::Normal3dv(const double* n) { glNormal3dv(n); }
void twGLDirectSink::TexCoord2f(float s, float t) { glTexCoord2f(s, t); }
void twGLDirectSink::TexCoord2dv(const double* st) { glTexCoord2dv(st); }
void twGLDirectSink::Vertex2fv(const float* p) { glVertex2fv(p); }
void twGLDirectSink::Vertex3fv(const float* p) { glVertex3fv(p); }
void twGLDirectSink::Vertex3dv(const double* p) { glVertex3dv(p); }

void twGLDirectSink::NormalAt(int v)
{
  const twVec3f n = arrays_.normalSource->GetNormal(v, arrays_.normalKind);
  glNormal3f(n.x, n.y, n.z);
}

// Four bytes per colour; the index is widened before the multiplication, so a large one does not
// overflow int.
void twGLDirectSink::ColorAt(int v) { glColor4ubv(arrays_.colours + 4 * static_cast<size_t>(v)); }

void twGLDirectSink::VertexAt(int v) { glVertex3fv(arrays_.positions + 3 * static_cast<size_t>(v)); }
