#pragma once
// Small path, text, unit and temporary-name helpers shared by the kernel and
// the modules.  Paths are wide strings; both '/' and '\' separate folders,
// and paths built here use '/'.  Only the last path component is ever taken
// for a file name or an extension, so dots in folder names are harmless.

#include <cstdint>
#include <cstdio>

// Copies src with its terminator; the length of src.
int twStrCopyW(wchar_t* dst, const wchar_t* src);
int twStrLenW(const wchar_t* s);
int twStrLenA(const char* s);
// UTF-8 to wide; dst needs room for strlen(src) + 1 characters.  Returns the
// number of characters written before the terminator.
int twStrToWide(wchar_t* dst, const char* src);
// Wide to UTF-8 into a buffer sized for wcslen(src) + 1 bytes: text that
// needs more bytes is cut at a character boundary.  Returns the bytes written.
int twWideToAnsi(char* dst, const wchar_t* src);
bool twIsAlpha(wchar_t c);

FILE* twOpenFileRead(const wchar_t* path);   // "rb"
FILE* twOpenFileWrite(const wchar_t* path);  // "wb"
FILE* twOpenFileText(const wchar_t* path);   // "r"

// The character after the last separator; the whole path when none.
const char* twGetFileNameA(const char* path);
const wchar_t* twGetFileNameW(const wchar_t* path);

// dst = src up to and including its last separator (empty when none).
// Null when dst is null, else the terminator of src.
const wchar_t* twGetFolderW(const wchar_t* src, wchar_t* dst);
// dst = src without the extension of its file name (unchanged when the name
// has no '.').  Null when dst is null, else the terminator of src.
const wchar_t* twStripExtensionW(const wchar_t* src, wchar_t* dst);
// The text after the last '.' of the file name; empty when it has none.
const wchar_t* twGetFileExtension(const wchar_t* path);
// The file name without its extension.
void twGetFileBaseName(const wchar_t* path, wchar_t* out);
void ToForwardSlashes(wchar_t* path);

// Metres per unit of a scene unit code (1 nm .. 12 mile); 1.0 for others.
double twGetUnitScale(uint32_t unit);

// Builds "<temp folder>/twTemp<random><seconds><caller>" into buffer (at most
// `length` characters with the terminator); the terminator of the result.
wchar_t* twMakeTempFileName(wchar_t* buffer, int length, int caller);

// Creates a fresh temporary file exclusively (mode 0600), drawing new names
// until one is free; its name is left in buffer.  Null when none could be
// created.  The caller owns the file and removes it when done.
FILE* twCreateTempFile(wchar_t* buffer, int length, int caller);
