#pragma once
// A real application over a scratch plug-in root holding the twKernel
// module (point-set and mesh managers), the file-format modules a test
// names and, when it names any, modules of tasks beside the kernel's
// (test plug-ins that stand in for the tasks a handler requests); imports
// and exports go through the kernel's request path as the desktop
// program's do.  Named no module, it is the plain kernel host of the
// tests that need the real managers.

#include "twImportExportData.h"
#include "twPluginMaps.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class twAppImpl;
class twDataBaseMgr;
class twPointMgr;
class twSurfaceMgr;
class twTriMesh;

class FileIOHost {
public:
  // The application's long flag of the scene's unit, which the importers
  // scale to.
  static constexpr int kSceneUnitFlag = 0x26000;

  // modules: paths of built file-format modules, copied into FileIO/;
  // taskModules: paths of built task modules, copied into Plugins/.
  explicit FileIOHost(const std::vector<std::string>& modules = {}, const std::vector<std::string>& taskModules = {});
  ~FileIOHost();
  FileIOHost(const FileIOHost&) = delete;
  FileIOHost& operator=(const FileIOHost&) = delete;

  bool Started() const { return started_; }
  twAppImpl& App() { return *app_; }
  twDataBaseMgr* Database();
  twPointMgr* Points();
  twSurfaceMgr* Meshes();
  // An export of a module the host placed, found by file name (as in
  // "twX.so") in the copy the kernel loaded; null when either is missing.
  // The address stays valid while the host lives.
  void* ModuleExport(const std::string& fileName, const char* symbol);
  // A scratch folder removed with the host.
  const std::filesystem::path& Folder() const { return folder_; }

  // The factory exports of a built file-format module, loaded on its own
  // outside any host; null where an export is missing.  The module stays
  // loaded: the handlers it makes live in it.
  struct ModuleExports {
    twGetTWVersionFn version = nullptr;
    twGetObjectMgrMapFn managers = nullptr;
    twGetFileIOMapFn handlers = nullptr;
    twGetFileExtMapFn extensions = nullptr;
    // What the loader said when the module did not load.
    std::string error;

    bool Complete() const { return version && managers && handlers && extensions; }
    // The extension table as rows of upper-case text and file type.
    std::map<std::string, int> ExtensionRows() const;
    // Deletes what one call of the handler factory made, a handler under
    // two ids once: whoever asks owns it, as the kernel does.
    static void Release(const twFileIOMap& handlers);
  };
  static ModuleExports OpenModule(const std::string& path);

  // A request reset to its defaults with the path set; fileType 0 lets the
  // kernel take the type from the extension.
  static twImportExportData Request(const std::filesystem::path& path, int fileType = 0);
  // Runs the import on the kernel's worker and waits for it.
  bool Import(twImportExportData request);
  // Runs the export in this thread.
  bool Export(twImportExportData request);
  // Runs Import and answers whether the file was read: false when the
  // kernel reported the import as failed or found no handler.  Takes every
  // message queued before and during the import.
  bool ImportSucceeded(twImportExportData request);
  // A notice {1, 56, number, pooled path, ...} posted about a file; words
  // 2 to 5 are the counts of a file read in part (number 1022).
  struct FileNotice {
    int number = 0;
    std::wstring path;
    int loaded = 0;
    int nonFinite = 0;
    int malformed = 0;
    int promised = 0;
  };
  // Runs Import and answers the file notices posted during it (the queue
  // is emptied before).
  std::vector<FileNotice> ImportNotices(twImportExportData request);
  // The standard output printed by the last Import/Export.
  const std::string& Printed() const { return printed_; }
  // Objects and faces now in the scene.
  int PointSetCount();
  int MeshCount();
  // A mesh under the index with the corners of a cube (edge `size`, moved
  // by `offset` on every axis) and its 12 outward faces, topology built.
  twTriMesh* AddCube(int index, int kind = 0x12000000, float size = 1.0f, float offset = 0.0f);
  // Removes every object (meshes first: they let go of their vertex sets).
  void Clear();

private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::unique_ptr<twAppImpl> app_;
  bool started_ = false;
  std::string printed_;
};
