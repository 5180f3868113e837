/*
 * Builds file names from one path, split once in the constructor; the names handed out are
 * remembered for the life of the object, so one namer must serve a whole export.
 */
#include "twExportFileNamer.h"

#include "twFileUtil.h"

#include <cwchar>
#include <vector>

twExportFileNamer::twExportFileNamer(const std::wstring& path)
{
  std::vector<wchar_t> buffer(path.size() + 1);
  twGetFolderW(path.c_str(), buffer.data());
  folder_ = buffer.data();
  twStripExtensionW(path.c_str(), buffer.data());
  stem_ = buffer.data();
  extension_ = twGetFileExtension(path.c_str());
}

std::wstring twExportFileNamer::FileFor(int index, const std::wstring& objectName, bool fromName)
{
  const std::wstring name = fromName ? CleanName(objectName) : std::wstring();
  if (!name.empty())
    return Take(folder_ + name);
  wchar_t number[16];
  // Index 7 gives "_007" and 1234 gives "_1234".
  std::swprintf(number, 16, L"_%03d", index);
  return Take(stem_ + number);
}

std::wstring twExportFileNamer::CleanName(const std::wstring& name)
{
  std::wstring clean = name;
  for (wchar_t& c : clean)
    if (c < 0x20 || c == 0x7F || std::wcschr(L"/\\:*?\"<>|", c))
      c = L'_';
  return clean;
}

std::wstring twExportFileNamer::Take(const std::wstring& stem)
{
  std::wstring file = stem + L"." + extension_;
  // Each try starts again from the stem: a, a_1, a_2, until one is free.
  for (int suffix = 1; taken_.count(file); ++suffix)
    file = stem + L"_" + std::to_wstring(suffix) + L"." + extension_;
  taken_.insert(file);
  return file;
}
