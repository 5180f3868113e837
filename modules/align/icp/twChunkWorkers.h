#pragma once
// Runs a pass's work over fixed chunks on up to `workers` threads.  The
// chunks, not the threads, decide what is computed: each chunk writes only
// its own slot and the caller combines the slots in chunk order, so the
// outcome is the same at any thread count.  The threads are started and
// joined inside Run and the calling thread takes chunks too; anything that
// must not be touched from two threads (a lazily built tree) has to be
// ready before.  An exception in a chunk stops the handing out of chunks
// and is rethrown in the calling thread once every thread has been joined,
// as if the work had run there alone; a thread that cannot be started
// leaves its share to the others.

#include <functional>

class twChunkWorkers {
public:
  static void Run(int chunkCount, int workers, const std::function<void(int chunk)>& work);
};
