#pragma once
// Names of the files of a per-object export, made from the request's path:
//   by index   "<path without extension>_<index, 3 digits or more>.<extension>"
//   by name    "<folder of path><object name>.<extension>"
// An object name is text of the user, not a path: separators, control
// characters and the characters other systems refuse in file names become
// '_', and a name left empty falls back to the index form.  Two objects
// whose names give the same file (equal names, or names equal once
// cleaned) must not overwrite each other's file, so a name already handed
// out gets "_1", "_2", ... before its extension.

#include <set>
#include <string>

class twExportFileNamer {
public:
  explicit twExportFileNamer(const std::wstring& path);

  std::wstring FileFor(int index, const std::wstring& objectName, bool fromName);

  static std::wstring CleanName(const std::wstring& name);

private:
  std::wstring Take(const std::wstring& stem);

  std::wstring folder_;
  std::wstring stem_;
  std::wstring extension_;
  std::set<std::wstring> taken_;
};
