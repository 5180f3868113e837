#pragma once
// The real kernel over a scratch plug-in root with twBasic, twKernel, the
// analytic-surface and STL modules and the built twImageMgr, as the image
// tests meet it: images made through the image manager, tasks run through
// the task manager, meshes made through the mesh manager.  Pixels are
// written and read as words (4 channels) or floats, row 0 first.

#include "DisplayHost.h"
#include "tw2DImageMgr.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

class ImageKernelHost {
public:
  ImageKernelHost() : host_(DisplayHost::kProduct, 999, {TW_IMAGEMGR_PLUGIN}) {}

  bool Started()
  {
    return host_.started() && Images() && Tasks() && Meshes();
  }
  DisplayHost& host() { return host_; }
  tw2DImageMgr* Images() { return host_.app().GetDataBaseMgr()->Get2DImageMgr(); }
  twTaskMgr* Tasks() { return host_.app().GetTaskMgr(); }
  twSurfaceMgr* Meshes() { return host_.app().GetDataBaseMgr()->GetSurfaceMgr(); }

  int ColourImage(int width, int height, const std::vector<uint32_t>& words)
  {
    const int id = Images()->CreateImage(4, width, height);
    if (id >= 0 && words.size() == size_t(width) * height)
      std::memcpy(Images()->GetImage(id)->GetPixels(), words.data(), words.size() * 4);
    return id;
  }
  int FloatImage(int width, int height, const std::vector<float>& values)
  {
    const int id = Images()->CreateImage(4, width, height);
    if (id < 0)
      return id;
    Images()->GetImage(id)->SetFloatMode(true);
    if (values.size() == size_t(width) * height)
      std::memcpy(Images()->GetImage(id)->GetPixels(), values.data(), values.size() * 4);
    return id;
  }
  std::vector<uint32_t> Words(int id)
  {
    twImage* image = Images()->GetImage(id);
    std::vector<uint32_t> words(size_t(image->GetWidth()) * image->GetHeight());
    std::memcpy(words.data(), image->GetPixels(), words.size() * 4);
    return words;
  }
  std::vector<float> Floats(int id)
  {
    twImage* image = Images()->GetImage(id);
    std::vector<float> values(size_t(image->GetWidth()) * image->GetHeight());
    std::memcpy(values.data(), image->GetPixels(), values.size() * 4);
    return values;
  }
  std::vector<uint8_t> Bytes(int id)
  {
    twImage* image = Images()->GetImage(id);
    const uint8_t* p = image->GetPixels();
    return std::vector<uint8_t>(p, p + size_t(image->GetWidth()) * image->GetHeight() * image->GetChannels());
  }

  // A fresh record of the task, filled, run through the task manager in
  // this thread and read back by `after` before it is released.
  template <class R>
  bool Run(int taskId, int op, const std::function<void(R&)>& fill, const std::function<void(R&)>& after = {})
  {
    twTaskData* data = Tasks()->CreateTaskData(taskId);
    auto* record = dynamic_cast<R*>(data);
    EXPECT_NE(record, nullptr) << "task 0x" << std::hex << taskId << " gives no record of its class";
    if (!record)
      return false;
    record->AddRef();
    record->opCode = op;
    if (fill)
      fill(*record);
    const bool ok = Tasks()->RunTask(taskId, record);
    if (after)
      after(*record);
    record->Release();
    return ok;
  }

  // A mesh of the positions and triples; vertex attribute 21 holds each
  // vertex's pixel (x, y, depth) when given.
  twTriMesh* Mesh(const std::vector<twVec3f>& points, const std::vector<std::array<int, 3>>& faces,
                  const std::vector<twVec3f>& pixels = {})
  {
    twTriMesh* mesh = Meshes()->CreateMesh(Meshes()->GetNewObjectIndex(), 0x12000000, L"Test mesh", nullptr);
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    twTriSet* set = mesh->GetTriSet();
    vertices->SetNumElements(uint32_t(points.size()));
    vertices->CreateAttribute(27);
    std::copy(points.begin(), points.end(), vertices->GetAttributeArrayVec3f(27));
    if (!pixels.empty()) {
      vertices->CreateAttribute(21);
      std::copy(pixels.begin(), pixels.end(), vertices->GetAttributeArrayVec3f(21));
    }
    set->SetNumElements(uint32_t(faces.size()));
    set->CreateAttribute(27);
    auto* triples = static_cast<int32_t*>(set->GetAttributeData(27));
    for (size_t f = 0; f < faces.size(); ++f)
      for (int k = 0; k < 3; ++k)
        triples[f * 3 + k] = faces[f][k];
    mesh->MarkChanged();
    mesh->BuildTopology(1, 0, 100);
    mesh->ResetBoundingBox();
    mesh->SetFlag0(true, true);
    return mesh;
  }

private:
  DisplayHost host_;
};
