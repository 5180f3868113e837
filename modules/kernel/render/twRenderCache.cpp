/*
 * Keeps recorded drawings so that unchanged objects are not emitted again. DrawLasting is the path
 * through it: find the active context, Sweep, look up the key, record and Settle on a miss, then
 * draw the batch. Entries, slots and per-context state share one mutex; FrameOf, Orphan and Erase
 * take no lock and rely on their caller holding it. A batch that is replaced, or whose object is
 * forgotten, waits among its context's orphans until a Sweep with that context current deletes its
 * buffers.
 */
#include "twRenderCache.h"

#include "twDisplayMgr.h"
#include "twGLDirectSink.h"
#include "twGLRecordSink.h"
#include "twObjectArrayBuffers.h"
#include "twShaderDataContext.h"
#include "twTriMeshImpl.h"

#include <cstdio>

#include <unistd.h>

namespace {

// Frames an entry may stay unused before it goes.
constexpr uint64_t kUnusedFrames = 2;
// Frames after which an unused drawing goes whatever the budget: styles
// and objects no longer shown.
constexpr uint64_t kIdleFrames = 100;

size_t QuarterOfMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
  // Divides before multiplying to keep the product small: 4,194,304 pages of 4096 bytes give 4
  // GiB. If sysconf fails, 1 GiB is used.
  return pages > 0 && size > 0 ? static_cast<size_t>(pages) / 4 * static_cast<size_t>(size) : size_t(1) << 30;
}

}  // namespace

twRenderCache& twRenderCache::Instance()
{
  static twRenderCache* cache = [] {
    static twRenderCache made;
    // Keys hold the object's address, which a later mesh may be given again, so a dying mesh's
    // drawings must go before that.
    twTriMeshImpl::SetDestroyObserver([](const void* mesh) { made.ForgetObject(mesh); });
    return &made;
  }();
  return *cache;
}

void twRenderCache::SetMode(Mode mode)
{
  std::lock_guard lock(mutex_);
  mode_ = mode;
}

twRenderCache::twRenderCache() : budget_(QuarterOfMemory()) {}

void twRenderCache::SetBudget(size_t bytes)
{
  std::lock_guard lock(mutex_);
  budget_ = bytes;
}

twRenderCache::Mode twRenderCache::GetMode()
{
  std::lock_guard lock(mutex_);
  return mode_;
}

void twRenderCache::SetVerification(bool on)
{
  {
    std::lock_guard lock(mutex_);
    if (verifying_ == on)
      return;
    verifying_ = on;
  }
  // Called after the block has released the mutex, which Clear takes itself. Drawings recorded
  // without hashes could not be compared with those recorded with them.
  Clear();
}

bool twRenderCache::IsVerifying()
{
  std::lock_guard lock(mutex_);
  return verifying_;
}

twRenderCache::Counters twRenderCache::GetCounters()
{
  std::lock_guard lock(mutex_);
  return counters_;
}

void twRenderCache::ResetCounters()
{
  std::lock_guard lock(mutex_);
  counters_ = {};
}

size_t twRenderCache::EntryCount()
{
  std::lock_guard lock(mutex_);
  return entries_.size();
}

size_t twRenderCache::Bytes()
{
  std::lock_guard lock(mutex_);
  // The object arrays' copies are shared between batches: counted once.
  size_t bytes = twObjectArrayBuffers::LiveBytes();
  for (const auto& [key, entry] : entries_)
    bytes += key.size() + entry.batch->Bytes();
  return bytes;
}

void twRenderCache::Clear()
{
  std::lock_guard lock(mutex_);
  // Which context is current is not known here: GL names are dropped, not
  // deleted; a context that lives on keeps a few unused buffers until it
  // goes.
  for (auto& [key, entry] : entries_)
    entry.batch->ForgetGL();
  entries_.clear();
  slots_.clear();
  for (auto& [key, state] : contexts_)
    for (auto& batch : state.orphans)
      batch->ForgetGL();
  contexts_.clear();
}

twRenderCache::Context twRenderCache::ActiveContext(twDisplayMgr* display)
{
  if (!display)
    return {};
  twShaderDataContext* info = display->GetActiveViewInfo();
  if (!info || !info->renderContext || info->contextSerial == 0 || info->width < 0)
    return {};
  return {display->GetActiveView(), info->contextSerial};
}

uint64_t twRenderCache::FrameOf(const Context& context)
{
  const auto it = contexts_.find({context.view, context.serial});
  return it == contexts_.end() ? 0 : it->second.frame;
}

void twRenderCache::Orphan(Entry& entry)
{
  // Leaves entry.batch null, so the caller must erase the entry or give it a new batch.
  contexts_[{entry.context.view, entry.context.serial}].orphans.push_back(std::move(entry.batch));
}

void twRenderCache::Sweep(twDisplayMgr* display, const Context& context)
{
  std::lock_guard lock(mutex_);
  ContextState& state = contexts_[{context.view, context.serial}];
  twShaderDataContext* info = display ? display->GetViewInfo(context.view) : nullptr;
  const uint32_t frameSerial = info ? info->frameSerial : 0;
  bool newFrame = false;
  // Many draws may sweep within one frame; just the first one advances the count and goes on to
  // the ageing below. A jump in the serial from 7 to 12 still counts as one frame.
  if (frameSerial != state.frameSerial) {
    state.frameSerial = frameSerial;
    ++state.frame;
    newFrame = true;
  }
  for (auto& batch : state.orphans)
    batch->ReleaseGL();
  state.orphans.clear();
  if (!newFrame)
    return;

  // Contexts that are gone: their views closed or made a new context.
  std::vector<ContextKey> gone;
  for (const auto& [key, other] : contexts_) {
    twShaderDataContext* view = display ? display->GetViewInfo(key.first) : nullptr;
    if (!view || view->width < 0 || view->contextSerial != key.second)
      gone.push_back(key);
  }
  size_t held = twObjectArrayBuffers::LiveBytes();
  for (const auto& [key, entry] : entries_)
    held += key.size() + entry.batch->Bytes();
  // Last used in frame 10, an entry goes at frame 13 when over budget and at frame 111 otherwise.
  // Lasting entries do not age, and those of other live contexts wait for a sweep with their own
  // context current.
  const uint64_t unusedFrames = held > budget_ ? kUnusedFrames : kIdleFrames;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const ContextKey key{it->second.context.view, it->second.context.serial};
    bool drop = false;
    for (const ContextKey& g : gone)
      drop |= g == key;
    if (drop) {
      it->second.batch->ForgetGL();
      it = Erase(it);
    }
    else if (key == ContextKey{context.view, context.serial} && !it->second.lasting &&
             state.frame > it->second.lastUsed + unusedFrames) {
      it->second.batch->ReleaseGL();
      it = Erase(it);
    }
    else {
      ++it;
    }
  }
  for (const ContextKey& g : gone) {
    for (auto& batch : contexts_[g].orphans)
      batch->ForgetGL();
    contexts_.erase(g);
  }
}

twRenderBatch* twRenderCache::Find(const std::string& key)
{
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end())
    return nullptr;
  it->second.lastUsed = FrameOf(it->second.context);
  ++counters_.hits;
  return it->second.batch.get();
}

twRenderBatch* twRenderCache::Store(const std::string& key, const Context& context, const void* object,
                                    std::unique_ptr<twRenderBatch> batch, const std::string& slot, bool lasting)
{
  std::lock_guard lock(mutex_);
  // A slot holds one drawing: when a changed serial gives a new key, the old key's entry is put
  // out at once rather than left to age. Erase also removes the slot, so it is written again
  // after.
  if (!slot.empty()) {
    const auto held = slots_.find(slot);
    if (held != slots_.end() && held->second != key) {
      const auto old = entries_.find(held->second);
      if (old != entries_.end()) {
        Orphan(old->second);
        Erase(old);
      }
    }
    slots_[slot] = key;
  }
  Entry& entry = entries_[key];
  entry.slot = slot;
  entry.lasting = lasting;
  // Comes before the context is overwritten, because Orphan files the old batch under
  // entry.context.
  if (entry.batch)
    Orphan(entry);
  entry.batch = std::move(batch);
  entry.context = context;
  entry.object = object;
  entry.lastUsed = FrameOf(context);
  ++counters_.builds;
  return entry.batch.get();
}

twRenderBatch* twRenderCache::Settle(const std::string& key, const std::string& slot, const Context& context,
                                     const void* object, twRenderBatch* kept, std::unique_ptr<twRenderBatch> fresh,
                                     const char* what, bool lasting)
{
  // When verifying, an equal fresh recording is dropped and the kept one goes on drawing; on a
  // difference the fresh one takes its place.
  if (kept) {
    if (kept->Equals(*fresh))
      return kept;
    {
      std::lock_guard lock(mutex_);
      ++counters_.mismatches;
    }
    std::printf("Render cache: the kept drawing of %s differs from a fresh one\n", what);
  }
  return Store(key, context, object, std::move(fresh), slot, lasting);
}

void twRenderCache::DrawLasting(twDisplayMgr* display, const char* what, const void* object, const twRenderKey& style,
                                const twRenderKey& serials, const Emit& emit, const twRenderBatch::FaceFilter* filter)
{
  twRenderCache& cache = Instance();
  const Context context = cache.GetMode() == Mode::Cached ? cache.ActiveContext(display) : Context{};
  if (context.serial == 0) {
    twGLDirectSink direct;
    emit(direct, filter);
    return;
  }
  cache.Sweep(display, context);
  twRenderKey key;
  key.AddText(what).Add(context.view).Add(context.serial).Add(object).AddBytes(style.Bytes().data(), style.Bytes().size());
  // Taken before the serials are added: the slot names the object and style in this context, the
  // full key one state of it.
  const std::string slot = key.Bytes();
  key.AddBytes(serials.Bytes().data(), serials.Bytes().size());
  const bool verify = cache.IsVerifying();
  twRenderBatch* batch = cache.Find(key.Bytes());
  if (!batch || verify) {
    twGLRecordSink recorder(verify);
    // Recorded without the filter, so that one batch holds every face and serves any later filter
    // at Draw. emit runs only on a miss or when verifying, so whatever changes its output has to
    // be part of style or serials.
    emit(recorder, nullptr);
    batch = cache.Settle(key.Bytes(), slot, context, object, batch, recorder.Finish(), what, true);
  }
  batch->Draw(filter);
}

void twRenderCache::ForgetObject(const void* object)
{
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.object == object) {
      // May run with another context current, so the buffers are left for Sweep.
      Orphan(it->second);
      it = Erase(it);
    }
    else {
      ++it;
    }
  }
}

twRenderCache::Entries::iterator twRenderCache::Erase(Entries::iterator it)
{
  const auto held = it->second.slot.empty() ? slots_.end() : slots_.find(it->second.slot);
  // The slot goes only while it still names this entry.
  if (held != slots_.end() && held->second == it->first)
    slots_.erase(held);
  return entries_.erase(it);
}
