#pragma once
// The stand-in scanner driver as the scanner plug-in loaded it: the same
// path, so the same loaded copy, which the test configures and steps.

#include <QByteArray>

#include <cstdint>
#include <dlfcn.h>

struct ScannerStandIn {
  void* handle = dlopen(TW_TEST_BIN_DIR "/ZNVDrv.so", RTLD_NOW);

  ScannerStandIn() = default;
  ~ScannerStandIn()
  {
    if (handle)
      dlclose(handle);
  }
  ScannerStandIn(const ScannerStandIn&) = delete;
  ScannerStandIn& operator=(const ScannerStandIn&) = delete;

  bool Configure(const char* settings)
  {
    auto configure = reinterpret_cast<int32_t (*)(const char*)>(dlsym(handle, "ZnvSimConfigure"));
    return configure && configure(settings) == 1;
  }
  bool Configure(const QByteArray& settings) { return Configure(settings.constData()); }
  void Step(int32_t lines)
  {
    if (auto step = reinterpret_cast<void (*)(int32_t)>(dlsym(handle, "ZnvSimStep")))
      step(lines);
  }
};
