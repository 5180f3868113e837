/*
 * Owns one dlopen handle: moving hands it over and leaves the source null, so the module is not
 * closed twice.
 */
#include "twSharedLibrary.h"

#include <dlfcn.h>
#include <utility>

twSharedLibrary::~twSharedLibrary() { Close(); }

twSharedLibrary::twSharedLibrary(twSharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_))
{
}

twSharedLibrary& twSharedLibrary::operator=(twSharedLibrary&& other) noexcept
{
  if (this != &other) {
    // The module held so far goes first, or its handle would be lost.
    Close();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
  }
  return *this;
}

bool twSharedLibrary::Open(const std::string& path)
{
  Close();
  error_.clear();
  // RTLD_NOW makes unresolved functions fail here rather than at their first call.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // Reading dlerror also clears it, so one call is kept.
    const char* why = dlerror();
    error_ = why ? why : "cannot load module";
    return false;
  }
  path_ = path;
  return true;
}

void twSharedLibrary::Close()
{
  if (handle_) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}

void* twSharedLibrary::Symbol(const char* name) const
{
  if (!handle_ || !name)
    return nullptr;
  return dlsym(handle_, name);
}
