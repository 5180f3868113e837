/*
 * Runs a real twAppImpl on a temporary folder laid out like an installation, with the kernel
 * plug-in and the chosen modules copied in before it initialises. Imports and exports go through
 * the application with standard output captured into printed_. What became of an import is read
 * from the application's message queue, so the queue is emptied before each such run. Modules can
 * also be opened directly, without the application, to look at their exported tables.
 */
#include "FileIOHost.h"

#include "twAppImpl.h"
#include "twDataBaseMgr.h"
#include "twFileIO.h"
#include "twMsg.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

FileIOHost::FileIOHost(const std::vector<std::string>& modules, const std::vector<std::string>& taskModules)
{
  // mkdtemp overwrites the six X's in place, so this must be a writable array and not a pointer to
  // a literal. Each host gets a folder of its own.
  char pattern[] = "/tmp/twFileIOHostXXXXXX";
  root_ = mkdtemp(pattern);
  folder_ = root_ / "files";
  fs::create_directories(folder_);
  // The kernel finds its plug-in root beside its own library.
  std::ofstream(root_ / "libtwAppCore.so") << "x";
  fs::create_directory(root_ / "Plugins");
  fs::create_directory(root_ / "FileIO");
  fs::copy_file(TW_KERNEL_PLUGIN, root_ / "Plugins" / "twKernel.so");
  for (const std::string& module : modules)
    fs::copy_file(module, root_ / "FileIO" / fs::path(module).filename());
  for (const std::string& module : taskModules)
    fs::copy_file(module, root_ / "Plugins" / fs::path(module).filename());
  // Googletest allows one capture of standard output at a time, so each capture in this class ends
  // before the method returns.
  testing::internal::CaptureStdout();
  app_ = std::make_unique<twAppImpl>(999, root_.wstring().c_str());
  started_ = app_->Initialize();
  testing::internal::GetCapturedStdout();
}

FileIOHost::~FileIOHost()
{
  // Clear reaches the managers through the application, so it must run before the reset. The
  // folder goes last, and the error_code overload keeps a failed removal from throwing out of the
  // destructor.
  Clear();
  app_.reset();
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void* FileIOHost::ModuleExport(const std::string& fileName, const char* symbol)
{
  for (const char* folder : {"Plugins", "FileIO"}) {
    // Only a module the kernel has loaded: RTLD_NOLOAD finds it without
    // loading a second copy, and the kernel's own reference keeps it
    // loaded after ours is given back.
    void* module = dlopen((root_ / folder / fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
      continue;
    // The first folder with a loaded module of this name decides: if the symbol is absent there,
    // the result is null and the next folder is not tried.
    void* address = dlsym(module, symbol);
    dlclose(module);
    return address;
  }
  return nullptr;
}

FileIOHost::ModuleExports FileIOHost::OpenModule(const std::string& path)
{
  ModuleExports exports;
  // The handle is not closed after a successful load, so the function pointers returned below stay
  // valid for the caller.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    exports.error = dlerror();
    return exports;
  }
  exports.version = reinterpret_cast<twGetTWVersionFn>(dlsym(module, "GetTWVersion"));
  exports.managers = reinterpret_cast<twGetObjectMgrMapFn>(dlsym(module, "GetObjectMgrMap"));
  exports.handlers = reinterpret_cast<twGetFileIOMapFn>(dlsym(module, "GetFileIOMap"));
  exports.extensions = reinterpret_cast<twGetFileExtMapFn>(dlsym(module, "GetFileExtMap"));
  return exports;
}

std::map<std::string, int> FileIOHost::ModuleExports::ExtensionRows() const
{
  // If a text occurs in several rows, the last one wins. The module must export GetFileExtMap,
  // since the pointer is called unchecked.
  std::map<std::string, int> rows;
  for (const auto& [text, type] : *extensions())
    rows[text] = type;
  return rows;
}

void FileIOHost::ModuleExports::Release(const twFileIOMap& handlers)
{
  // One handler may be registered under several types. Collecting the pointers in a set first
  // means that two types sharing a handler lead to one delete, not two.
  std::set<twFileIO*> made;
  for (const auto& [type, handler] : handlers)
    made.insert(handler);
  for (twFileIO* handler : made)
    delete handler;
}

twDataBaseMgr* FileIOHost::Database() { return app_->GetDataBaseMgr(); }
twPointMgr* FileIOHost::Points() { return Database()->GetPointMgr(); }
twSurfaceMgr* FileIOHost::Meshes() { return Database()->GetSurfaceMgr(); }

twImportExportData FileIOHost::Request(const fs::path& path, int fileType)
{
  twImportExportData request;
  const std::u16string text = path.u16string();
  // Counts UTF-16 units, not characters, and holds one unit back for the terminating zero. A
  // longer path is cut to fit.
  const size_t units = std::min(text.size(), size_t(twImportExportData::kPathUnits - 1));
  std::copy_n(text.data(), units, request.path);
  request.path[units] = 0;
  request.fileType = fileType;
  return request;
}

bool FileIOHost::Import(twImportExportData request)
{
  testing::internal::CaptureStdout();
  const bool queued = app_->ImportFile(&request, true);
  printed_ = testing::internal::GetCapturedStdout();
  return queued;
}

bool FileIOHost::ImportSucceeded(twImportExportData request)
{
  // The kernel's notices {1, 56, code}: import failed, no handler.
  constexpr int kImportFailed = 1021;
  constexpr int kHandlerMissing = 1017;
  twMsg msg;
  // Drops messages left from earlier work, so that an old failure notice is not blamed on this
  // import.
  while (app_->GetMsg(&msg)) {
  }
  if (!Import(request))
    return false;
  bool failed = false;
  // A true result from Import is not enough, as the failure may arrive only as a message. The loop
  // reads on after a match, which leaves the queue empty for the next caller.
  while (app_->GetMsg(&msg))
    if (msg.msgClass == 1 && msg.code == 56 && (msg.GetInt(0) == kImportFailed || msg.GetInt(0) == kHandlerMissing))
      failed = true;
  return !failed;
}

std::vector<FileIOHost::FileNotice> FileIOHost::ImportNotices(twImportExportData request)
{
  twMsg msg;
  while (app_->GetMsg(&msg)) {
  }
  std::vector<FileNotice> notices;
  // A refused import gives an empty list, and whatever it posted stays in the queue.
  if (!Import(request))
    return notices;
  while (app_->GetMsg(&msg)) {
    if (msg.msgClass != 1 || msg.code != 56)
      continue;
    FileNotice notice;
    notice.number = msg.GetInt(0);
    if (const auto* path = static_cast<const wchar_t*>(msg.GetPointer(1)))
      notice.path = path;
    notice.loaded = msg.GetInt(2);
    notice.nonFinite = msg.GetInt(3);
    notice.malformed = msg.GetInt(4);
    notice.promised = msg.GetInt(5);
    notices.push_back(notice);
  }
  return notices;
}

bool FileIOHost::Export(twImportExportData request)
{
  testing::internal::CaptureStdout();
  const bool done = app_->ExportFile(&request, 0);
  printed_ = testing::internal::GetCapturedStdout();
  return done;
}

int FileIOHost::PointSetCount() { return Points() ? Points()->GetNumObjects() : 0; }
int FileIOHost::MeshCount() { return Meshes() ? Meshes()->GetNumObjects() : 0; }

twTriMesh* FileIOHost::AddCube(int index, int kind, float size, float offset)
{
  twTriMesh* mesh = Meshes()->CreateMesh(index, kind, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z. With size 2 and offset
  // 1, i = 5 (binary 101) gives (3, 1, 3).
  for (int i = 0; i < 8; ++i)
    vertices->SetPointXYZ(vertices->AddElement(), offset + size * float(i & 1), offset + size * float((i >> 1) & 1),
                          offset + size * float((i >> 2) & 1));
  // Two triangles a side, wound counter-clockwise seen from outside. For example {0, 2, 1} lies in
  // the low z side and its normal points along -z. Reordering the corners above would break this.
  const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  twTriSet* set = mesh->GetTriSet();
  set->CreateAttribute(27);
  for (const auto& f : faces)
    set->SetFaceVertices(set->AddElement(), f);
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  return mesh;
}

void FileIOHost::Clear()
{
  if (!app_)
    return;
  // Meshes go before the point sets, because a mesh's vertex set takes an index of the point
  // manager too.
  if (twSurfaceMgr* meshes = Meshes())
    meshes->Clear();
  if (twPointMgr* points = Points())
    points->Clear();
  twMsg msg;
  while (app_->GetMsg(&msg)) {
  }
}
