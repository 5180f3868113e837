// The helper program behind twScannedShape: scans an STL on the simulated
// turntable as the scan page does, on the real kernel with the scanner
// module and the stand-in driver, and leaves in the folder the dump, the
// frames as raw arrays and a list of them for the library to read.
//
//   twScannedShapeScan <folder> <shape.stl> <frames>
//
// Exits 0 when every frame arrived.  The stand-in runs at pace 0 and each
// wait ends on a message or flag of the scan.

#include "ZnvScanCodes.h"
#include "ZnvScannerHost.h"

#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Record = twTaskDataOstrelZnvControl;

// A touch of depth noise (half a depth step) and a rare lost point, as a
// real sensor has them; the seed keeps every run the same.
constexpr const char* kSensor = ";noise=0.002;dropout=0.002;seed=11";
// Scan pitches, inches: fine enough for the thin parts to show, coarse
// enough for the scan to stay quick.
constexpr float kWidthPitch = 0.03f;
constexpr float kHeightPitch = 0.03f;

int Fail(const std::string& why)
{
  std::printf("twScannedShapeScan: %s\n", why.c_str());
  return 1;
}

void SetText(char16_t* field, size_t size, const std::u16string& text)
{
  std::fill(field, field + size, u'\0');
  std::copy_n(text.begin(), std::min(text.size(), size - 1), field);
}

}  // namespace

int main(int argc, char** argv)
{
  testing::InitGoogleTest(&argc, argv);
  if (argc != 4)
    return Fail("usage: twScannedShapeScan <folder> <shape.stl> <frames>");
  const fs::path folder = argv[1];
  const std::string shape = argv[2];
  const int frames = std::atoi(argv[3]);
  if (frames < 1)
    return Fail("no frames asked for");
  setenv("ZNVSIM_MESH", shape.c_str(), 1);

  // The page's default mesh options take the floaters off each frame.
  ZnvScannerHost scanner(TW_ZNVDRV, std::string(kZnvFast) + kSensor + ";mesh=" + shape, {},
                         {TW_MESH_SELECTION_PLUGIN});
  twApp& app = scanner.Host().App();
  twSurfaceMgr& meshes = *scanner.Host().Meshes();
  std::vector<twMsg> messages;
  auto clearFlags = [&] {
    for (int flag : {kAutoStop, kFrameStop, kNextFrame})
      app.SetBooleanFlag(flag, false, false);
  };
  auto finished = [&] { return !MessagesOf(messages, 1, kMsgFinished).empty(); };

  // The preview finds the top and the widths.
  clearFlags();
  if (!scanner.Run(znv_op::kPreview, [](Record& r) {
        r.port = 1;
        r.unitInch = true;
        r.heightMin = 0;
        r.heightMax = 1000;
      }))
    return Fail("the preview did not start");
  if (!scanner.CollectUntil(messages, finished))
    return Fail("the preview did not finish");
  float top = -1, widthMin = 0, widthMax = 0;
  for (const twMsg& m : messages) {
    if (m.msgClass != 1)
      continue;
    if (m.code == kMsgTop)
      top = m.GetFloat(0);
    else if (m.code == kMsgWidthMin)
      widthMin = m.GetFloat(0);
    else if (m.code == kMsgWidthMax)
      widthMax = m.GetFloat(0);
  }
  if (top <= 0)
    return Fail("the preview reported no top");

  // Planar frames evenly round the table, each to the preview's top,
  // ending on empty lines as the page has them end.
  fs::path dump;
  std::vector<int> frameMeshes;
  std::set<std::pair<int, std::wstring>> known;
  auto newMesh = [&] {
    int found = -1, index = -1;
    for (bool more = meshes.GetFirstObjectIndex(&index); more; more = meshes.GetNextObjectIndex(&index))
      if (twTriMesh* m = meshes.FindMesh(index); m && known.emplace(index, m->GetName()).second)
        found = index;
    return found;
  };
  newMesh();
  const std::u16string folderText = folder.u16string();
  for (int frame = 0; frame < frames; ++frame) {
    messages.clear();
    clearFlags();
    if (!scanner.Run(znv_op::kStart, [&](Record& r) {
          r.port = 1;
          r.scanKind = 1;
          r.unitInch = true;
          r.numOfPlane = frames;
          r.frameIndex = frame;
          r.rotateStartDeg = 0.0f;
          r.rotateEndDeg = 360.0f;
          r.smartWidthSetting = true;
          r.planarAutoStop = true;
          r.deleteBadFace = true;
          r.faceAngle = 75.0f;
          r.aspectRatio = 4.0f;
          r.deleteFloater = true;
          r.autoSaveInOriginalFileFormat = true;
          r.deleteDumppedModel = false;
          r.widthMin = widthMin;
          r.widthMax = widthMax;
          r.widthPitch = kWidthPitch;
          r.heightMin = 0.0f;
          r.heightMax = top;
          r.heightPitch = kHeightPitch;
          SetText(r.filePath, std::size(r.filePath), folderText);
          SetText(r.fileBaseFileName, std::size(r.fileBaseFileName), u"Shape");
        }))
      return Fail("frame " + std::to_string(frame) + " did not start");
    if (scanner.LastRecord().dumpFileName[0] != 0)
      dump = fs::path(std::u16string(scanner.LastRecord().dumpFileName));
    if (!scanner.CollectUntil(messages, [&] {
          return app.GetBooleanFlag(kFrameStop) || app.GetBooleanFlag(kNextFrame) || finished();
        }))
      return Fail("frame " + std::to_string(frame) + " did not end");
    if (app.GetBooleanFlag(kFrameStop) && !scanner.Run(znv_op::kStopFrame, [](Record& r) {
          r.port = 1;
          r.scanKind = 1;
        }))
      return Fail("frame " + std::to_string(frame) + " did not stop");
    // A scan start deletes the preview mesh, whose index the frame may take
    // again: meshes are told apart by index and name.
    frameMeshes.push_back(newMesh());
  }
  if (!scanner.CollectUntil(messages, finished))
    return Fail("the scan did not finish");
  if (dump.empty() || !fs::exists(dump))
    return Fail("no dump");

  std::ofstream list(folder / "scan.txt");
  list << "vrd " << dump.string() << "\n";
  list << "top " << top << "\n";
  for (int frame = 0; frame < frames; ++frame) {
    twTriMesh* mesh = frameMeshes[size_t(frame)] >= 0 ? meshes.FindMesh(frameMeshes[size_t(frame)]) : nullptr;
    if (!mesh)
      return Fail("frame " + std::to_string(frame) + " left no mesh");
    // Frames are named by their table angle in whole degrees.
    const std::wstring wide = mesh->GetName();
    const std::string name(wide.begin(), wide.end());
    const int degrees = name.size() > 4 ? std::atoi(name.c_str() + name.size() - 4) : -1;

    // The frame's placement, applied as the kernel applies a transform
    // (translation in elements 12 to 14); an unset one is no move.
    float m[16];
    mesh->GetTransform(m, 0);
    const bool unset = std::all_of(m, m + 16, [](float v) { return v == 0.0f; });
    twPointSet& points = *mesh->GetPointSetSlot(0);
    twTriSet& faces = *mesh->GetTriSet();
    std::vector<int32_t> renumber(size_t(std::max(points.GetNumElements(), 0)), -1);
    std::vector<float> positions;
    for (int v = 0; v < points.GetNumElements(); ++v) {
      if (!points.IsElementUsed(v))
        continue;
      renumber[size_t(v)] = int32_t(positions.size() / 3);
      const twVec3f p = *points.GetPoint(v);
      if (unset) {
        positions.insert(positions.end(), {p.x, p.y, p.z});
        continue;
      }
      for (int k = 0; k < 3; ++k)
        positions.push_back(m[k] * p.x + m[4 + k] * p.y + m[8 + k] * p.z + m[12 + k]);
    }
    std::vector<int32_t> corners;
    for (int f = 0; f < faces.GetNumElements(); ++f) {
      if (!faces.IsElementUsed(f))
        continue;
      const int* v = faces.GetFaceVertices(f);
      for (int k = 0; k < 3; ++k) {
        if (v[k] < 0 || v[k] >= int(renumber.size()) || renumber[size_t(v[k])] < 0)
          return Fail(std::string(name) + " has a face on a vertex it does not hold");
        corners.push_back(renumber[size_t(v[k])]);
      }
    }
    const std::string file = std::string(name) + ".bin";
    std::ofstream out(folder / file, std::ios::binary);
    const int32_t counts[2] = {int32_t(positions.size() / 3), int32_t(corners.size() / 3)};
    out.write(reinterpret_cast<const char*>(counts), sizeof counts);
    out.write(reinterpret_cast<const char*>(positions.data()), std::streamsize(positions.size() * 4));
    out.write(reinterpret_cast<const char*>(corners.data()), std::streamsize(corners.size() * 4));
    if (!out)
      return Fail("cannot write " + file);
    list << "frame " << degrees << " " << name << " " << file << "\n";
  }
  list.close();
  return list ? 0 : Fail("cannot write scan.txt");
}
