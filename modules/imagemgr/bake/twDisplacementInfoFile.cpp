/*
 * Builds the text of the bake's displacement ".info" files and writes it to disk. The public
 * writers take the setting's line, hand it to the matching text builder and pass the finished text
 * to WriteText, so the whole text exists in memory before a file is opened. Numbers go through
 * Fixed and Integer only, which keeps the process locale out of the output.
 */
#include "twDisplacementInfoFile.h"

#include "twApp.h"
#include "twSafeFileWriter.h"
#include "twStringConv.h"

#include <charconv>
#include <cstdio>

namespace twDisplacementInfoFileDetail {

// printf's "%f" and "%d" in the C locale, whatever locale the process
// runs under: the files are read by tools, not people.
std::string Fixed(double value)
{
  // The longest finite double takes 309 digits, a sign, a point and 6 decimals, 317 characters in
  // all, so the conversion always fits and its error code need not be read.
  char text[400];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  // to_chars writes no terminating zero, so the end of the text must come from result.ptr.
  return std::string(text, result.ptr);
}

std::string Integer(long long value)
{
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

bool WriteText(const std::string& path, const std::string& text)
{
  twSafeFileWriter writer;
  if (!writer.Open(path))
    return false;
  // A short write, as on a full disk, drops the new text instead of committing a truncated file.
  if (std::fwrite(text.data(), 1, text.size(), writer.File()) != text.size()) {
    writer.Discard();
    return false;
  }
  return writer.Commit();
}

}  // namespace twDisplacementInfoFileDetail

std::string twDisplacementInfoFile::SettingText(twApp* app)
{
  const wchar_t* text = app ? app->GetStringFlag(kTextFlag) : nullptr;
  std::string line = text ? twWideToUtf8(text) : std::string(kDefaultText);
  const size_t end = line.find_first_of("\r\n");
  if (end != std::string::npos)
    line.erase(end);
  return line;
}

std::string twDisplacementInfoFile::LevelText(const std::string& line2, int level, const twDisplacementStats& stats,
                                              float minimum, float maximum, float userClamp, float clampLow,
                                              float clampHigh)
{
  namespace detail = twDisplacementInfoFileDetail;
  std::string text = "\n" + line2 + "\n";
  text += "Displacement map info\n";
  text += "Current Resolution level " + detail::Integer(level) + "\n";
  text += "Displacement num valid pixel " + detail::Integer(static_cast<long long>(stats.count)) + "\n";
  text += "Displacement min value " + detail::Fixed(minimum) + "\n";
  text += "Displacement max value " + detail::Fixed(maximum) + "\n";
  text += "Displacement mean value " + detail::Fixed(stats.mean) + "\n";
  text += "Displacement std  value " + detail::Fixed(stats.deviation) + "\n";
  // The test is for exactly 0, so a negative clamp also counts as set by the user. With 0.5 the
  // text ends in one line holding 0.500000; with 0 it ends in the min and max lines, and the
  // number of lines differs.
  if (userClamp != 0.0f) {
    text += "Displacement clamping value set by user " + detail::Fixed(userClamp) + "\n";
  } else {
    text += "Displacement clamping min " + detail::Fixed(clampLow) + "\n";
    text += "Displacement clamping max " + detail::Fixed(clampHigh) + "\n";
  }
  return text;
}

std::string twDisplacementInfoFile::MeshText(const std::string& line2, const twDisplacementStats& stats, float clamp)
{
  namespace detail = twDisplacementInfoFileDetail;
  std::string text = "\n" + line2 + "\n";
  text += "Displacement map info\n";
  text += "Displacement num valid pixel " + detail::Integer(static_cast<long long>(stats.count)) + "\n";
  text += "Displacement mean value " + detail::Fixed(stats.mean) + "\n";
  text += "Displacement std  value " + detail::Fixed(stats.deviation) + "\n";
  // The clamp is printed as given, not derived here: for mean -0.2 and deviation 0.1 the caller
  // has to pass 0.5.
  text += "Displacement clamping value " + detail::Fixed(clamp) + "\n";
  return text;
}

bool twDisplacementInfoFile::WriteLevel(twApp* app, const std::string& path, int level,
                                        const twDisplacementStats& stats, float minimum, float maximum,
                                        float userClamp, float clampLow, float clampHigh)
{
  return twDisplacementInfoFileDetail::WriteText(
      path, LevelText(SettingText(app), level, stats, minimum, maximum, userClamp, clampLow, clampHigh));
}

bool twDisplacementInfoFile::WriteMesh(twApp* app, const std::string& path, const twDisplacementStats& stats,
                                       float clamp)
{
  return twDisplacementInfoFileDetail::WriteText(path, MeshText(SettingText(app), stats, clamp));
}
