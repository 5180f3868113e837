/*
 * Wraps POSIX calls for listing folders, naming the temporary and scan folders, and creating
 * folders and files. The two functions that name a folder only read the environment and build a
 * path; nothing is created until twCreateFolders runs. twCreateFileNumbered tries its names
 * through twCreateFileExclusive and relies on errno to tell a taken name from another failure.
 */
#include "twFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> twListFolder(const std::string& folder, const std::string& prefix,
                                      const std::string& suffix)
{
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir)
    return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Keeps prefix and suffix from overlapping: with "ab" and "bc", the name "abc" is too short to
    // match. It also keeps the suffix offset below from underflowing.
    if (name.size() < prefix.size() + suffix.size())
      continue;
    if (name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    struct stat info {};
    const std::string path = folder + "/" + name;
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
      names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  for (auto& name : names)
    name = folder + "/" + name;
  return names;
}

std::string twTempFolder()
{
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp";
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  return folder;
}

FILE* twCreateFileExclusive(const std::string& path)
{
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0)
    return nullptr;
  FILE* file = fdopen(fd, "w+b");
  // On success the FILE owns fd and fclose closes it; on failure fd still has to be closed here.
  if (!file)
    close(fd);
  return file;
}

std::string twScanDumpFolder()
{
  // A relative XDG_DATA_HOME is invalid by the XDG rules and would put the
  // scans wherever the program happens to run.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home)
      return {};
    base = std::string(home) + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/')
    base.pop_back();
  return base + "/Corvane/Scans";
}

bool twCreateFolders(const std::string& folder, unsigned mode)
{
  if (folder.empty())
    return false;
  // Each level in turn, so that a missing parent does not hide the real
  // failure of the last one.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    // For "/a/b" the search from position 1 skips the root and gives "/a", then "/a/b", where at
    // is npos and substr takes the whole path.
    const std::string level = folder.substr(0, at);
    struct stat info {};
    if (mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST &&
        !(stat(level.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
      return false;
    if (at == std::string::npos)
      break;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the last level must still
  // prove to be a folder.
  struct stat info {};
  return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FILE* twCreateFileNumbered(const std::string& stem, const std::string& extension, std::string& created)
{
  // The bound only keeps a folder full of leftovers from spinning forever.
  for (int number = 1; number <= 100000; ++number) {
    const std::string name = number == 1 ? stem + extension : stem + "-" + std::to_string(number) + extension;
    if (FILE* file = twCreateFileExclusive(name)) {
      created = name;
      return file;
    }
    if (errno != EEXIST)
      return nullptr;
  }
  errno = EEXIST;
  return nullptr;
}
