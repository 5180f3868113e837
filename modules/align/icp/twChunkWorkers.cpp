/*
 * Hands out chunk numbers from a shared atomic counter to helper threads and the caller, or loops
 * in order when one thread is enough.
 */
#include "twChunkWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void twChunkWorkers::Run(int chunkCount, int workers, const std::function<void(int chunk)>& work)
{
  if (chunkCount <= 0)
    return;
  const int threads = std::clamp(workers, 1, chunkCount);
  if (threads == 1) {
    for (int chunk = 0; chunk < chunkCount; ++chunk)
      work(chunk);
    return;
  }
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::exception_ptr error;
  const auto take = [&] {
    try {
      // The increment gives each chunk number to one thread. After a failure, chunks already
      // running finish but no further one starts.
      for (int chunk = next++; chunk < chunkCount && !failed; chunk = next++)
        work(chunk);
    }
    catch (...) {
      // Exceptions are caught inside the thread because one leaving a thread function ends the
      // program; the first to get the lock is kept.
      const std::lock_guard<std::mutex> lock(errorLock);
      if (!error)
        error = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  // Reserved up front so that no reallocation can throw while helpers are running and not yet
  // joined.
  helpers.reserve(size_t(threads - 1));
  for (int t = 1; t < threads; ++t) {
    try {
      helpers.emplace_back(take);
    }
    catch (const std::system_error&) {
      break;
    }
  }
  take();
  for (std::thread& helper : helpers)
    helper.join();
  if (error)
    std::rethrow_exception(error);
}
