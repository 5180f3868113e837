#pragma once
// A module loaded at run time (plug-ins, the scanner driver).  Symbols are
// resolved now and kept local to the module, so two plug-ins may export the
// same factory names without clashing.

#include <string>

class twSharedLibrary {
public:
  twSharedLibrary() = default;
  ~twSharedLibrary();
  twSharedLibrary(const twSharedLibrary&) = delete;
  twSharedLibrary& operator=(const twSharedLibrary&) = delete;
  twSharedLibrary(twSharedLibrary&& other) noexcept;
  twSharedLibrary& operator=(twSharedLibrary&& other) noexcept;

  // Loads the module at `path` (UTF-8).  False with Error() set on failure.
  bool Open(const std::string& path);
  void Close();
  // Leaves the module loaded for the rest of the process: objects it created
  // outlive this handle, and unloading under them would crash.
  void Detach() { handle_ = nullptr; }
  bool IsOpen() const { return handle_ != nullptr; }

  // Address of an exported symbol, or null when the module lacks it.
  void* Symbol(const char* name) const;

  template <class Fn>
  Fn Function(const char* name) const
  {
    return reinterpret_cast<Fn>(Symbol(name));
  }

  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }

private:
  void* handle_ = nullptr;
  std::string path_;
  std::string error_;
};
