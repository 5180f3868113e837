#pragma once
// A stand-in kernel for the analytic-surface manager, on the tool tests'
// fakes: typed flags (string flags kept too), modifier keys a test holds,
// an image manager whose selected images a test sets, and the real manager
// registered with the database manager.  Object events are read back as
// short texts: "created 1b000005", "changed 1b000005 1003 Plane_5",
// "deleted 1b000005".
//
//   AnalyticKernel kernel;
//   kernel.tools.Hold(twModifierKey::Shift);
//   kernel.manager.GetPlane(0x150000);

#include "FakeToolKernel.h"
#include "twAnalyticSurfaceMgrImpl.h"
#include "twImage.h"
#include "twNeutralImage.h"
#include "twMsg.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class AnalyticApp : public tool_fakes::FakeToolApp {
public:
  std::map<int, std::wstring> strings;
  // Ids of the string flags set, in order, with whether a message was asked.
  std::vector<std::pair<int, bool>> stringSets;

  void SetStringFlag(int id, const wchar_t* text, bool withMessage) override
  {
    strings[id] = text ? text : L"";
    stringSets.emplace_back(id, withMessage);
  }
  const wchar_t* GetStringFlag(int id) override { return strings.count(id) ? strings[id].c_str() : nullptr; }
};

class TestImage : public twNeutralImage {
public:
  TestImage(int w, int h) : width(w), height(h) {}
  int width;
  int height;
  unsigned char* GetPixels() override { return nullptr; }
  void SetMask(int) override {}
  int GetMask() override { return -1; }
  int GetWidth() override { return width; }
  int GetHeight() override { return height; }
  int GetChannels() override { return 4; }
};

class TestImageMgr : public tool_fakes::FakeImageMgr {
public:
  std::map<int, TestImage*> images;
  twImage* GetImage(int index) override { return images.count(index) ? images[index] : nullptr; }
  void Select(int index) { GetSelectionList()->push_back(index); }
};

struct AnalyticKernel {
  AnalyticApp app;
  tool_fakes::FakeToolDataBaseMgr database;
  tool_fakes::FakeToolMgr tools;
  TestImageMgr images;
  twAnalyticSurfaceMgrImpl manager;

  AnalyticKernel()
  {
    app.dataBaseMgr = &database;
    app.toolMgr = &tools;
    database.images = &images;
    database.analytics = &manager;
    manager.SetApp(&app);
    manager.SetTypeCode(twAnalyticSurfaceMgrImpl::kTypeCode);
  }
  AnalyticKernel(const AnalyticKernel&) = delete;
  AnalyticKernel& operator=(const AnalyticKernel&) = delete;

  // The object events posted since the last call, oldest first; every
  // other message is dropped.
  std::vector<std::string> Events()
  {
    std::vector<std::string> events;
    for (const twMsg& msg : app.messages) {
      if (msg.msgClass != 1 || msg.code < 0xA000 || msg.code > 0xA002)
        continue;
      const auto* typeName = static_cast<const wchar_t*>(msg.GetPointer(0));
      if (!typeName || std::wstring(typeName) != L"Primitive")
        events.push_back("foreign type name");
      char id[16];
      std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(msg.GetInt(1)));
      std::string text = msg.code == 0xA000 ? "created " : msg.code == 0xA001 ? "deleted " : "changed ";
      text += id;
      if (msg.code == 0xA002) {
        text += " " + std::to_string(msg.GetInt(2)) + " ";
        for (const wchar_t* c = static_cast<const wchar_t*>(msg.GetPointer(3)); c && *c; ++c)
          text += static_cast<char>(*c);
      }
      events.push_back(text);
    }
    app.messages.clear();
    return events;
  }
};
