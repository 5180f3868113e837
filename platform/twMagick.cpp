#include "twMagick.h"

#include <magick/MagickCore.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>

namespace twMagickDetail {

std::once_flag started;
std::atomic<bool> usable{false};

// Every coder and delegate refused, then the allow-list granted back.
// "@*" paths would read a list of files named inside a file.
constexpr const char* kPolicy =
    "<policymap>"
    "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
    "<policy domain=\"coder\" rights=\"read|write\" pattern=\"{TIFF,PNG,JPEG,TGA,BMP,GIF,PNM,PPM,PGM}\"/>"
    "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
    "</policymap>";

void StartOnce(const std::string& clientPath)
{
  MagickCoreGenesis(nullptr, MagickFalse);
  if (!clientPath.empty())
    SetClientPath(clientPath.c_str());
  ExceptionInfo* exception = AcquireExceptionInfo();
  const bool policy = SetMagickSecurityPolicy(kPolicy, exception) != MagickFalse;
  if (!policy)
    std::printf("MagickCore security policy refused: %s\n", exception->reason ? exception->reason : "");
  DestroyExceptionInfo(exception);
  // Without the policy the coders would be open to every format: refuse to
  // decode anything rather than run unguarded.
  usable = policy;
}

}  // namespace twMagickDetail

bool twMagick::Start(const std::string& clientPath)
{
  std::call_once(twMagickDetail::started, twMagickDetail::StartOnce, clientPath);
  return twMagickDetail::usable;
}

bool twMagick::IsStarted() { return twMagickDetail::usable; }

std::string twMagick::CoderFor(const std::string& path)
{
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  static constexpr const char* kCoders[][2] = {
      {"TIF", "TIFF"}, {"TIFF", "TIFF"}, {"PNG", "PNG"}, {"JPG", "JPEG"}, {"JPEG", "JPEG"}, {"TGA", "TGA"},
      {"BMP", "BMP"},  {"GIF", "GIF"},   {"PNM", "PNM"}, {"PPM", "PPM"},  {"PGM", "PGM"}};
  for (const auto& entry : kCoders)
    if (extension == entry[0])
      return entry[1];
  return {};
}
