/*
 * Builds each line of point-cloud text in one string and hands it to the open file in large
 * pieces. The public line methods chain the small append helpers and finish with EndLine, which
 * flushes once the string is large enough; Close flushes the rest. Open has to come first, since
 * ok_ starts false and Flush throws text away while it is. A short write or a number that cannot
 * be formatted clears ok_, and Close then refuses to commit.
 */
#include "twPointCloudTextWriter.h"

#include <charconv>

namespace {

// The buffer is written out in pieces of about this size.
constexpr size_t kFlushSize = 1 << 16;

}  // namespace

// An unfinished file is the writer's to drop: out_ discards it.
twPointCloudTextWriter::~twPointCloudTextWriter() = default;

bool twPointCloudTextWriter::Open(const std::string& path)
{
  out_.Discard();
  ok_ = out_.Open(path);
  buffer_.clear();
  // EndLine tests the size only after a whole line, so a line may start at 65535 bytes; the extra
  // 1024 takes it without a reallocation.
  buffer_.reserve(kFlushSize + 1024);
  return ok_;
}

bool twPointCloudTextWriter::Close()
{
  if (!out_.IsOpen())
    return false;
  // The last piece goes out before ok_ is read, so a failure in it still prevents the Commit.
  Flush();
  const bool ok = ok_ && out_.Commit();
  out_.Discard();
  ok_ = false;
  return ok;
}

void twPointCloudTextWriter::Discard()
{
  out_.Discard();
  buffer_.clear();
  ok_ = false;
}

void twPointCloudTextWriter::Count(int count)
{
  Integer(count);
  EndLine();
}

void twPointCloudTextWriter::Point(const twVec3f& p)
{
  Xyz(p);
  EndLine();
}

void twPointCloudTextWriter::PointColour(const twVec3f& p, TData32 colour)
{
  Xyz(p);
  Rgb(colour);
  EndLine();
}

void twPointCloudTextWriter::PointNormal(const twVec3f& p, const twVec3f& n)
{
  Xyz(p);
  Text(" ");
  Xyz(n);
  EndLine();
}

void twPointCloudTextWriter::PointColourNormal(const twVec3f& p, TData32 colour, const twVec3f& n)
{
  Xyz(p);
  Rgb(colour);
  Text(" ");
  Xyz(n);
  EndLine();
}

void twPointCloudTextWriter::PointIntensity(const twVec3f& p, int intensity)
{
  Xyz(p);
  Text(" ");
  Integer(intensity);
  EndLine();
}

void twPointCloudTextWriter::PointIntensityColour(const twVec3f& p, int intensity, TData32 colour)
{
  Xyz(p);
  Text(" ");
  Integer(intensity);
  Rgb(colour);
  EndLine();
}

void twPointCloudTextWriter::SlicePoint(float x, float y, float z)
{
  Fixed(x, 3);
  Text(" ");
  Fixed(y, 3);
  Text(" ");
  Fixed(z, 3);
  EndLine();
}

void twPointCloudTextWriter::VertexListHead(int count)
{
  Text("Named object: \"TWI_Cloud_Data\"\n");
  Text("Tri-mesh, Vertices: ");
  Integer(count);
  Text("     Faces: 0\n");
  Text("Vertex list:");
  EndLine();
}

void twPointCloudTextWriter::VertexListPoint(int number, const twVec3f& p)
{
  Text("Vertex ");
  Integer(number);
  Text(":  X: ");
  Fixed(p.x, 6);
  Text("     Y: ");
  Fixed(p.y, 6);
  Text("     Z: ");
  Fixed(p.z, 6);
  EndLine();
}

void twPointCloudTextWriter::VertexListTail()
{
  Text("Face list:");
  EndLine();
}

void twPointCloudTextWriter::Text(std::string_view text) { buffer_.append(text); }

void twPointCloudTextWriter::Fixed(float value, int decimals)
{
  // A float printed with "%f" is promoted to double first; the widest
  // (-3.4e38 with six decimals) takes 47 characters.
  char digits[64];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(value), std::chars_format::fixed, decimals);
  // A line missing a number would read as something else, so the whole file is given up.
  if (error != std::errc()) {
    ok_ = false;
    return;
  }
  buffer_.append(digits, end);
}

void twPointCloudTextWriter::Integer(int value)
{
  // The longest int, -2147483648, takes 11 characters.
  char digits[16];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  if (error == std::errc())
    buffer_.append(digits, end);
}

void twPointCloudTextWriter::Xyz(const twVec3f& p)
{
  Fixed(p.x, 6);
  Text(" ");
  Fixed(p.y, 6);
  Text(" ");
  Fixed(p.z, 6);
}

void twPointCloudTextWriter::Rgb(TData32 colour)
{
  // Each channel brings its own leading space; a caller adds one only after the colour.
  for (int channel : {colour.rgba.r, colour.rgba.g, colour.rgba.b}) {
    Text(" ");
    Integer(channel);
  }
}

void twPointCloudTextWriter::EndLine()
{
  buffer_.push_back('\n');
  if (buffer_.size() >= kFlushSize)
    Flush();
}

void twPointCloudTextWriter::Flush()
{
  if (out_.IsOpen() && ok_ && !buffer_.empty())
    ok_ = std::fwrite(buffer_.data(), 1, buffer_.size(), out_.File()) == buffer_.size();
  // Emptied even when nothing was written, so a failed file does not pile up the remaining lines
  // in memory.
  buffer_.clear();
}
