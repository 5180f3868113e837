#pragma once
// The drawings the mesh and point functors recorded, kept per view context
// and drawing style until they go stale.  A key holds everything that
// decides what a functor emits: the context, the functor's class and the
// state it took in Begin (flags by value, the arrays it reads), the walk
// mode, the object and the change serials of the object and its sets.
// Nothing is ever found under a stale key, since a serial moves with every
// change and is never handed out twice; a drawing unused for two frames
// of its view is freed while the cache holds more than its budget, and in
// any case after a hundred such frames, when its object is destroyed and
// when its view's context goes.  Below the budget, the drawings of a still
// view outlive the thinned frames of a move of its camera: the first frame
// after the move finds them instead of recording a large cloud or mesh
// anew.
//
// Entries hold GL buffers of their context: they are released only while
// that context is current (at a draw in it), and forgotten without GL
// calls once the context is gone.
//
// Tests switch the cache off (every functor draws directly, as immediate
// mode) or to verification, where every hit is recorded afresh and
// compared with what is kept; a difference is counted and printed.

#include "twRenderBatch.h"
#include "twRenderKey.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class twDisplayMgr;

class twRenderCache {
public:
  static twRenderCache& Instance();

  enum class Mode { Direct, Cached };
  void SetMode(Mode mode);
  Mode GetMode();
  // Switching verification on or off empties the cache: entries recorded
  // without content hashes cannot be compared.
  void SetVerification(bool on);
  // The bytes below which drawings unused for two frames are kept (a
  // quarter of the physical memory at first); 0 frees them at once.
  void SetBudget(size_t bytes);
  bool IsVerifying();

  struct Counters {
    uint64_t builds = 0;      // recordings stored
    uint64_t hits = 0;        // draws from a kept recording
    uint64_t mismatches = 0;  // verification differences
  };
  Counters GetCounters();
  void ResetCounters();
  size_t EntryCount();
  // Virtual so that a caller in another module (tests and benchmarks
  // reach the kernel's cache through its export) counts the kernel's own
  // shared array copies, not those of its own copy of this code.
  virtual size_t Bytes();
  // Frees everything; GL buffers of the current context are released,
  // others forgotten.  Tests call it between cases.
  void Clear();

  // The view being drawn: its id and context number; (0, 0) when there is
  // none (no cache then).
  struct Context {
    int view = -1;
    uint32_t serial = 0;
  };
  Context ActiveContext(twDisplayMgr* display);

  // At a draw in `context` (current): counts its frames and frees what it
  // left unused for two frames, what was orphaned in it, and everything
  // of contexts that are gone.
  void Sweep(twDisplayMgr* display, const Context& context);

  // The batch kept under the key, marked used; null when none.
  twRenderBatch* Find(const std::string& key);
  // Keeps a batch under the key (replacing one there), for `object`.
  // `slot` names what the key names without the change serials: a batch
  // stored in a slot replaces the one kept there, which can never be found
  // again.  A `lasting` batch is not freed for going unused (a drawing made
  // only now and then, like the index picture's); it goes with its slot,
  // its object or its context.
  twRenderBatch* Store(const std::string& key, const Context& context, const void* object,
                       std::unique_ptr<twRenderBatch> batch, const std::string& slot = {}, bool lasting = false);
  // What a drawing recorded now leaves to draw: stored when nothing was
  // kept; kept (verification) and equal, the kept one; kept but different,
  // the difference counted and printed and the fresh one stored instead.
  twRenderBatch* Settle(const std::string& key, const std::string& slot, const Context& context, const void* object,
                        twRenderBatch* kept, std::unique_ptr<twRenderBatch> fresh, const char* what,
                        bool lasting = false);

  // A drawing made only now and then (a pick picture): with the cache on
  // and a view context, the lasting drawing kept for `object` under the
  // key `style` (what decides the emission) and `serials` (the object's
  // change serials), recorded by `emit` when there is none (or when
  // verifying) and drawn with `filter`; otherwise emitted directly through
  // `filter`.
  using Emit = std::function<void(twGLSink& sink, const twRenderBatch::FaceFilter* filter)>;
  static void DrawLasting(twDisplayMgr* display, const char* what, const void* object, const twRenderKey& style,
                          const twRenderKey& serials, const Emit& emit, const twRenderBatch::FaceFilter* filter);

  // An object is destroyed: its entries go (their GL buffers at the next
  // draw in their context).
  void ForgetObject(const void* object);

private:
  twRenderCache();
  virtual ~twRenderCache() = default;

  struct Entry {
    std::unique_ptr<twRenderBatch> batch;
    Context context;
    const void* object = nullptr;
    uint64_t lastUsed = 0;
    std::string slot;
    bool lasting = false;
  };
  struct ContextState {
    uint32_t frameSerial = 0;
    uint64_t frame = 0;
    // Batches whose entries went while the context was not current.
    std::vector<std::unique_ptr<twRenderBatch>> orphans;
  };
  using ContextKey = std::pair<int, uint32_t>;

  uint64_t FrameOf(const Context& context);
  void Orphan(Entry& entry);
  using Entries = std::unordered_map<std::string, Entry>;
  // Drops the entry from its slot and the table; the batch must have been
  // released, forgotten or orphaned.
  Entries::iterator Erase(Entries::iterator it);

  std::mutex mutex_;
  Mode mode_ = Mode::Cached;
  bool verifying_ = false;
  size_t budget_;
  Counters counters_;
  Entries entries_;
  // Slot -> the key kept in it.
  std::unordered_map<std::string, std::string> slots_;
  std::map<ContextKey, ContextState> contexts_;
};
