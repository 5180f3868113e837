/*
 * Keeps one offscreen framebuffer per view and binds it for a pick drawing. Bind first drops the
 * entries whose context has gone, then reads the window's depth bits, replaces a target whose size
 * or depth no longer fits, and leaves either that target or the window's framebuffer bound. The
 * caller draws and reads while the target is bound, then calls Unbind. ClearWindowDepth clears
 * whichever framebuffer is bound, so it belongs after Unbind.
 */
#include "twPickFramebuffer.h"

#include "twDisplayMgr.h"
#include "twShaderDataContext.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Rounds up to the next renderbuffer size: 16 bits or fewer give 16, 24 give 24, and 25 or more
// give 32.
GLenum DepthFormat(int bits)
{
  if (bits <= 16)
    return GL_DEPTH_COMPONENT16;
  if (bits <= 24)
    return GL_DEPTH_COMPONENT24;
  return GL_DEPTH_COMPONENT32;
}

}  // namespace

twPickFramebuffer& twPickFramebuffer::Shared()
{
  static twPickFramebuffer targets;
  return targets;
}

void twPickFramebuffer::ClearWindowDepth()
{
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_SCISSOR_BIT);
  // A scissor box would limit glClear to its rectangle, and a depth mask of GL_FALSE would stop
  // the depth clear. The pushed attribute groups put both back.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glClear(GL_DEPTH_BUFFER_BIT);
  glPopAttrib();
}

void twPickFramebuffer::Forget(twDisplayMgr* display)
{
  for (auto it = targets_.begin(); it != targets_.end();) {
    twShaderDataContext* info = display->GetViewInfo(it->first);
    if (!info || info->width < 0 || !info->renderContext || info->contextSerial != it->second.contextSerial)
      it = targets_.erase(it);
    else
      ++it;
  }
}

bool twPickFramebuffer::Make(Target& target)
{
  glGenFramebuffers(1, &target.framebuffer);
  glGenRenderbuffers(1, &target.colour);
  glGenRenderbuffers(1, &target.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, target.colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, target.width, target.height);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, DepthFormat(target.depthBits), target.width, target.height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void twPickFramebuffer::Release(Target& target)
{
  glDeleteFramebuffers(1, &target.framebuffer);
  glDeleteRenderbuffers(1, &target.colour);
  glDeleteRenderbuffers(1, &target.depth);
  // Zero marks the target as unmade, which is what sends Bind on to Make after a resize.
  target.framebuffer = target.colour = target.depth = 0;
}

bool twPickFramebuffer::Bind(twDisplayMgr* display)
{
  if (!display)
    return false;
  Forget(display);
  const int view = display->GetActiveView();
  twShaderDataContext* info = display->GetActiveViewInfo();
  const int width = display->GetActiveViewWidth(), height = display->GetActiveViewHeight();
  if (!info || !info->renderContext || width <= 0 || height <= 0)
    return false;

  // The window's depth bits, read while its framebuffer is bound: the
  // picture must resolve overlapping faces as the window's depth would.
  GLint depthBits = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);

  // A view picked for the first time gets an entry with framebuffer 0 here and so goes straight to
  // Make.
  Target& target = targets_[view];
  if (target.framebuffer &&
      (target.width != width || target.height != height || target.depthBits != depthBits))
    Release(target);
  if (!target.framebuffer) {
    // Filled in before Make, which sizes its storage from these fields.
    target.contextSerial = info->contextSerial;
    target.width = width;
    target.height = height;
    target.depthBits = depthBits;
    if (!Make(target)) {
      // Make leaves the names allocated when the framebuffer is incomplete, so they are deleted
      // before the entry goes.
      Release(target);
      targets_.erase(view);
      return false;
    }
  }
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return true;
}

void twPickFramebuffer::Unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }
