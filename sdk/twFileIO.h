#pragma once
// The interface of a file-format handler: one object per file type, offered
// by a module's file-format map and registered by the database manager under
// its file-type id for import and for export.  The kernel calls handlers of
// several modules through this table, so the operation order is shared.
// twFileIOAdaptor keeps the application pointer and the file-type id.

class twApp;
struct twImportExportData;

class twFileIO {
public:
  // Both setters are called once, at registration.
  virtual void SetApp(twApp* app) = 0;
  virtual twApp* GetApp() = 0;
  virtual void SetFileType(int fileType) = 0;
  virtual int GetFileType() = 0;
  // The handler's class name, a constant 8-bit text.
  virtual const char* GetName() = 0;
  // Reserved slot the kernel does not use; answers 0.
  virtual int IntQuery1() = 0;
  // Reads the file named by the request into the scene, following its
  // options.  The kernel ignores the result: a handler reports its own
  // failures.
  virtual bool Import(twImportExportData* request) = 0;
  // Writes the file named by the request.
  virtual bool Export(twImportExportData* request) = 0;

  // Handlers live as long as their module and are never deleted through
  // this interface; declared last so that it shifts none of the operations.
  virtual ~twFileIO() = default;
};
