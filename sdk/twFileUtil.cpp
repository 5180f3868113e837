/*
 * Small helpers that copy and convert text, take paths apart, open files and create temporary
 * ones. The wide path functions all rest on NameStart, and wide paths become UTF-8 before they
 * reach fopen. The plain copying helpers take no buffer size, so the caller must provide enough
 * room. twCreateTempFile repeats twMakeTempFileName and an exclusive create until a name is free.
 */
#include "twFileUtil.h"

#include "twFileSystem.h"
#include "twRandom15.h"
#include "twStringConv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <cwctype>
#include <string>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Start of the last path component.
const wchar_t* NameStart(const wchar_t* path)
{
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (IsSeparator(*p))
      name = p + 1;
  return name;
}

// The last '.' of the last path component, or null.
const wchar_t* ExtensionDot(const wchar_t* path)
{
  // For "a.b/c" only "c" is searched, which gives null; for ".cfg" the leading dot counts, so the
  // base name is empty and the extension is "cfg".
  return std::wcsrchr(NameStart(path), L'.');
}

FILE* OpenWide(const wchar_t* path, const char* mode)
{
  if (!path)
    return nullptr;
  return std::fopen(twWideToUtf8(path).c_str(), mode);
}

}  // namespace

int twStrCopyW(wchar_t* dst, const wchar_t* src)
{
  const size_t n = std::wcslen(src);
  std::wmemcpy(dst, src, n + 1);
  return static_cast<int>(n);
}

int twStrLenW(const wchar_t* s) { return static_cast<int>(std::wcslen(s)); }

int twStrLenA(const char* s) { return static_cast<int>(std::strlen(s)); }

int twStrToWide(wchar_t* dst, const char* src)
{
  const std::wstring wide = twUtf8ToWide(src);
  std::wmemcpy(dst, wide.c_str(), wide.size() + 1);
  return static_cast<int>(wide.size());
}

int twWideToAnsi(char* dst, const wchar_t* src)
{
  const size_t room = std::wcslen(src);
  const std::string text = twWideToUtf8(src);
  size_t n = text.size();
  if (n > room) {
    // For "aé" room is 2 but the UTF-8 text has 3 bytes: text[2] is a continuation byte, so n
    // drops to 1 and only "a" is kept.
    n = room;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
      --n;  // never split a multi-byte character
  }
  std::memcpy(dst, text.data(), n);
  dst[n] = '\0';
  return static_cast<int>(n);
}

bool twIsAlpha(wchar_t c) { return std::iswalpha(static_cast<wint_t>(c)) != 0; }

FILE* twOpenFileRead(const wchar_t* path) { return OpenWide(path, "rb"); }
FILE* twOpenFileWrite(const wchar_t* path) { return OpenWide(path, "wb"); }
FILE* twOpenFileText(const wchar_t* path) { return OpenWide(path, "r"); }

const char* twGetFileNameA(const char* path)
{
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\')
      name = p + 1;
  return name;
}

const wchar_t* twGetFileNameW(const wchar_t* path) { return NameStart(path); }

const wchar_t* twGetFolderW(const wchar_t* src, wchar_t* dst)
{
  if (!dst || !src)
    return nullptr;
  const size_t n = std::wcslen(src);
  // For "a/b.txt" keep is 2, so dst receives "a/".
  const size_t keep = static_cast<size_t>(NameStart(src) - src);
  std::wmemcpy(dst, src, keep);
  dst[keep] = L'\0';
  return src + n;
}

const wchar_t* twStripExtensionW(const wchar_t* src, wchar_t* dst)
{
  if (!dst || !src)
    return nullptr;
  const size_t n = std::wcslen(src);
  const wchar_t* dot = ExtensionDot(src);
  const size_t keep = dot ? static_cast<size_t>(dot - src) : n;
  // wmemmove allows dst to be src itself; n is measured beforehand because stripping in place
  // shortens src.
  std::wmemmove(dst, src, keep);
  dst[keep] = L'\0';
  return src + n;
}

const wchar_t* twGetFileExtension(const wchar_t* path)
{
  const wchar_t* dot = ExtensionDot(path);
  // Without a dot the result points at the path's own terminator, so the caller gets an empty
  // string rather than null.
  return dot ? dot + 1 : path + std::wcslen(path);
}

void twGetFileBaseName(const wchar_t* path, wchar_t* out)
{
  twStripExtensionW(NameStart(path), out);
}

void ToForwardSlashes(wchar_t* path)
{
  for (; *path; ++path)
    if (*path == L'\\')
      *path = L'/';
}

double twGetUnitScale(uint32_t unit)
{
  switch (unit) {
    case 1: return 1e-9;
    case 2: return 1e-6;
    case 3: return 0.001;
    case 4: return 0.01;
    case 5: return 1.0;
    case 6: return 1000.0;
    case 7: return 2.54e-8;
    case 8: return 2.54e-5;
    case 9: return 0.0254;
    case 10: return 0.3048;
    case 11: return 0.9144;
    case 12: return 1609.344;
    // An unknown code gives the same scale as code 5, so the result alone cannot tell them apart.
    default: return 1.0;
  }
}

wchar_t* twMakeTempFileName(wchar_t* buffer, int length, int caller)
{
  if (!buffer || length <= 0)
    return buffer;
  // Each thread draws from its own generator: no state is shared between
  // threads, and the exclusive create below settles any collision.
  thread_local twRandom15 random(twRandomSeed());
  // The factor is about 1/32767, so a draw of 16384 gives roughly 500000.
  const int r = static_cast<int>(static_cast<float>(random.Next()) * 3.0518509e-05f * 1000000.0);
  const long long seconds = static_cast<long long>(std::time(nullptr));

  std::wstring name = twUtf8ToWide(twTempFolder()) + L"/twTemp" + std::to_wstring(r) +
                      std::to_wstring(seconds) + std::to_wstring(caller);
  for (wchar_t& c : name)
    if (c == L'\\')
      c = L'/';
  // One place is reserved for the terminator: with length 10, at most 9 characters are copied.
  const size_t n = std::min(name.size(), static_cast<size_t>(length - 1));
  std::wmemcpy(buffer, name.c_str(), n);
  buffer[n] = L'\0';
  return buffer + n;
}

FILE* twCreateTempFile(wchar_t* buffer, int length, int caller)
{
  for (int attempt = 0; attempt < 64; ++attempt) {
    twMakeTempFileName(buffer, length, caller);
    // twMakeTempFileName returns without writing for these arguments, so they must be rejected
    // before buffer is read below.
    if (!buffer || length <= 0)
      return nullptr;
    if (FILE* file = twCreateFileExclusive(twWideToUtf8(buffer)))
      return file;
    // Only a name already taken is cured by drawing another; other errors end the loop at once.
    if (errno != EEXIST)
      return nullptr;
  }
  return nullptr;
}
