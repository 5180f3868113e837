/*
 * Draws, moves and erases one XOR figure by setting the state word in its owner's record and
 * handing the record to its shader. Each successful draw stamps the frame it went to, and OnScreen
 * compares that stamp with the frame shown now to decide whether a move or an erase has anything
 * to take away.
 */
#include "twXorShape.h"

#include "twDisplayMgr.h"
#include "twMeshToolCodes.h"
#include "twShader.h"
#include "twShaderDataBasicXOR.h"
#include "twShaderDataCrossXOR.h"

namespace {

// The state words of both XOR shaders.
using twMeshToolCode::kErase;
using twMeshToolCode::kMove;
using twMeshToolCode::kShow;

}  // namespace

twXorShape::twXorShape(twShaderDataBasicXOR& record) : record_(record), state_(record.state), drawn_(record.drawn) {}

// The state and drawn members are bound here, while the record's own type is known; afterwards
// record_ sees only the base type.
twXorShape::twXorShape(twShaderDataCrossXOR& record) : record_(record), state_(record.state), drawn_(record.drawn) {}

void twXorShape::Draw(twDisplayMgr* display, int arg) { DrawIn(display, kShow, arg); }

void twXorShape::Move(twDisplayMgr* display, int arg) { DrawIn(display, OnScreen(display) ? kMove : kShow, arg); }

void twXorShape::DrawIn(twDisplayMgr* display, int32_t state, int arg)
{
  twShader* shader = display ? display->GetShader(record_.shaderId) : nullptr;
  if (!shader)
    return;
  // The shader reads the state from the record, so it is set before the call.
  state_ = state;
  shader->Draw(&record_, arg);
  drawn_ = true;
  picture_ = twFrontBuffer::ShownFrame(display);
}

void twXorShape::Erase(twDisplayMgr* display, int arg)
{
  if (OnScreen(display))
    if (twShader* shader = display->GetShader(record_.shaderId)) {
      state_ = kErase;
      shader->Draw(&record_, arg);
    }
  drawn_ = false;
}

bool twXorShape::OnScreen(twDisplayMgr* display) const
{
  return drawn_ && picture_ == twFrontBuffer::ShownFrame(display);
}

void twXorShape::Forget() { drawn_ = false; }
