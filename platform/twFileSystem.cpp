#include "twFileSystem.h"

#include <algorithm>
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
  if (!file)
    close(fd);
  return file;
}
