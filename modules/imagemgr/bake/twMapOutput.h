#pragma once
// How a bake names, publishes and writes its maps.  Paths are UTF-8; the
// record's texts are checked before anything is written: a name holding a
// separator or "..", a path too long for the export request, a size
// outside 1..16000 refuse the bake.  An empty folder is the working folder.

#include <string>

class twApp;

class twMapOutput {
public:
  static constexpr int kMaxMapSize = 16000;

  // Folder and stem from the record's UTF-16 texts; false when either is
  // refused (see above).
  static bool CheckTexts(const char16_t* folder, const char16_t* stem, std::string* folderOut,
                         std::string* stemOut);
  static bool CheckSize(int width, int height);
  // "<folder>/<file>", "./<file>" for an empty folder.
  static std::string Join(const std::string& folder, const std::string& file);

  // Name = the map name after its last '/' or '\', annotation = the whole
  // map name; posts ObjectCreated (1, 0xA000) and ObjectChanged (1, 0xA002,
  // 1003) when `announce`.
  static void Publish(twApp* app, int imageId, const std::string& mapName, bool announce);
  // Through the database manager's export request and twApp::ExportFile;
  // false when the path does not fit or the writer fails.
  static bool Export(twApp* app, int imageId, int fileType, const std::string& path);
  // Through the image manager's Save (kind 0x1C000000, file type 0xF000).
  static bool Save(twApp* app, int imageId, const std::string& path);
};
