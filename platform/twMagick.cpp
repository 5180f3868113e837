#include "twMagick.h"

#include <magick/MagickCore.h>

#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace twMagickDetail {

// MagickCore's memory.  A picture's encoded bytes (ImageToBlob's blob) and
// other big blocks are written once, front to back, into fresh memory: with
// 4 KiB pages every page is a fault, and on a virtual machine a fault traps
// to the host, so a 64 MB blob costs more in faults than in encoding.  Big
// blocks therefore get anonymous mappings of their own that start on a
// huge-page boundary and ask for transparent huge pages; everything else is
// the C library's, as it would be without these methods.
//
// A big block is recognised by its address (huge-page aligned, which a
// malloc'd pointer practically never is) and then by the table of mappings,
// so memory MagickCore took before these methods were installed, or that
// anything else hands it, is still given back to free().
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kBigBlock = 2 * kHugePage;

std::mutex mappingsGuard;
std::unordered_map<void*, size_t>* mappings = nullptr;  // start -> length; never freed

size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// A mapping of length bytes (a whole number of huge pages) that starts on
// a huge-page boundary: one huge page more is mapped, and what lies before
// the boundary and after the length is given back.  Null when the address
// space is not there.
void* MapAligned(size_t length, int protection, int flags)
{
  void* raw = ::mmap(nullptr, length + kHugePage, protection, flags, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  const uintptr_t first = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (first + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = first + length + kHugePage;
  if (start > first)
    ::munmap(raw, start - first);
  if (end > start + length)
    ::munmap(reinterpret_cast<void*>(start + length), end - (start + length));
  return reinterpret_cast<void*>(start);
}

void* MapBlock(size_t bytes)
{
  const size_t length = RoundUp(bytes);
  if (length < bytes)
    return nullptr;
  void* block = MapAligned(length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS);
  if (!block)
    return nullptr;
  (void)::madvise(block, length, MADV_HUGEPAGE);
  try {
    std::lock_guard<std::mutex> lock(mappingsGuard);
    (*mappings)[block] = length;
  } catch (...) {
    ::munmap(block, length);
    return nullptr;
  }
  return block;
}

// The length of the mapping that starts at block; 0 when it is not one.
size_t MappedLength(void* block)
{
  if ((reinterpret_cast<uintptr_t>(block) & (kHugePage - 1)) != 0)
    return 0;
  std::lock_guard<std::mutex> lock(mappingsGuard);
  const auto found = mappings->find(block);
  return found == mappings->end() ? 0 : found->second;
}

void* Acquire(size_t bytes) { return bytes >= kBigBlock ? MapBlock(bytes) : std::malloc(bytes); }

void Release(void* block)
{
  if (!block)
    return;
  const size_t length = MappedLength(block);
  if (length == 0) {
    std::free(block);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mappingsGuard);
    mappings->erase(block);
  }
  ::munmap(block, length);
}

// A mapping moved whole to a larger one on a huge-page boundary: the
// kernel carries its pages over instead of copying them, so a blob that
// grows step by step is written once, not once per step.  Null, the old
// block intact, when the address space is not there.
void* Grow(void* block, size_t length, size_t bytes)
{
  const size_t grown = RoundUp(bytes);
  if (grown < bytes)
    return nullptr;
  // An aligned place reserved first, then taken over by the move.
  void* target = MapAligned(grown, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE);
  if (!target)
    return nullptr;
  std::lock_guard<std::mutex> lock(mappingsGuard);
  try {
    mappings->reserve(mappings->size() + 1);
  } catch (...) {
    ::munmap(target, grown);
    return nullptr;
  }
  void* moved = ::mremap(block, length, grown, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    ::munmap(target, grown);
    return nullptr;
  }
  (void)::madvise(moved, grown, MADV_HUGEPAGE);
  // The entry's node moves with the block: nothing to allocate after the
  // move, which cannot be undone.
  auto entry = mappings->extract(block);
  entry.key() = moved;
  entry.mapped() = grown;
  mappings->insert(std::move(entry));
  return moved;
}

// realloc's contract: the old block stays valid when the new one cannot be
// had; size 0 releases.
void* Resize(void* block, size_t bytes)
{
  if (!block)
    return Acquire(bytes);
  if (bytes == 0) {
    Release(block);
    return nullptr;
  }
  const size_t length = MappedLength(block);
  size_t kept = 0;
  if (length != 0) {
    // A small cut (a blob trimmed to its length) keeps the mapping; a block
    // cut below half moves, so that the pages it no longer needs go back.
    // Growth doubles, as a blob grows a step at a time.
    if (bytes <= length && bytes > length / 2)
      return block;
    if (bytes <= length / 2) {
      void* smaller = Acquire(bytes);
      if (!smaller)
        return nullptr;
      std::memcpy(smaller, block, bytes);
      Release(block);
      return smaller;
    }
    kept = length;
  } else {
    if (bytes < kBigBlock)
      return std::realloc(block, bytes);
    kept = ::malloc_usable_size(block);
  }
  if (length != 0)
    return Grow(block, length, std::max(bytes, 2 * length));
  void* moved = MapBlock(bytes);
  if (!moved)
    return nullptr;
  std::memcpy(moved, block, std::min(kept, bytes));
  Release(block);
  return moved;
}

// The pixel cache's memory (8 bytes a pixel at Q16: 128 MB for a
// 4096-square picture) comes through the aligned methods, and every reader
// and every new picture writes all of it before anything else: on 4 KiB
// pages that first touch cost more than encoding or decoding the picture.
// Big caches therefore get the same huge-page mappings as big blocks; a
// huge-page boundary satisfies any alignment the library asks for.  The
// library passes the size first, then the alignment (a cache line).
void* AcquireAligned(size_t bytes, size_t alignment)
{
  if (bytes >= kBigBlock && alignment <= kHugePage)
    return MapBlock(bytes);
  void* block = nullptr;
  return ::posix_memalign(&block, std::max(alignment, sizeof(void*)), bytes) == 0 ? block : nullptr;
}

void ReleaseAligned(void* block) { Release(block); }

std::once_flag started;
std::atomic<bool> usable{false};

// Every coder and delegate refused, then the allow-list granted back.
// "@*" paths would read a list of files named inside a file.
constexpr const char* kPolicy =
    "<policymap>"
    "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"read|write\" pattern=\"{TIFF,PNG,JPEG,TGA,BMP,GIF,PNM,PPM,PGM}\"/>"
    "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
    "</policymap>";

void StartOnce(const std::string& clientPath)
{
  mappings = new std::unordered_map<void*, size_t>();
  SetMagickMemoryMethods(Acquire, Resize, Release);
  SetMagickAlignedMemoryMethods(AcquireAligned, ReleaseAligned);
  MagickCoreGenesis(nullptr, MagickFalse);
  if (!clientPath.empty())
    SetClientPath(clientPath.c_str());
  ExceptionInfo* exception = AcquireExceptionInfo();
  const bool policy = SetMagickSecurityPolicy(kPolicy, exception) != MagickFalse;
  if (!policy)
    std::printf("MagickCore security policy refused: %s\n", exception->reason ? exception->reason : "");
  DestroyExceptionInfo(exception);
  // Without the policy the coders would be open to every format: refuse to
  // decode anything rather than run unguarded.
  usable = policy;
}

}  // namespace twMagickDetail

bool twMagick::Start(const std::string& clientPath)
{
  std::call_once(twMagickDetail::started, twMagickDetail::StartOnce, clientPath);
  return twMagickDetail::usable;
}

bool twMagick::IsStarted() { return twMagickDetail::usable; }

std::string twMagick::CoderFor(const std::string& path)
{
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr const char* kCoders[][2] = {
      {"TIF", "TIFF"}, {"TIFF", "TIFF"}, {"PNG", "PNG"}, {"JPG", "JPEG"}, {"JPEG", "JPEG"}, {"TGA", "TGA"},
      {"BMP", "BMP"},  {"GIF", "GIF"},   {"PNM", "PNM"}, {"PPM", "PPM"},  {"PGM", "PGM"}};
  for (const auto& entry : kCoders)
    if (extension == entry[0])
      return entry[1];
  return {};
}
