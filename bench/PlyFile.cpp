#include "PlyFile.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace PlyFileDetail {

enum class Type { kInt8, kUint8, kInt16, kUint16, kInt32, kUint32, kFloat32, kFloat64, kUnknown };

Type TypeOf(const std::string& name)
{
  if (name == "char" || name == "int8")
    return Type::kInt8;
  if (name == "uchar" || name == "uint8")
    return Type::kUint8;
  if (name == "short" || name == "int16")
    return Type::kInt16;
  if (name == "ushort" || name == "uint16")
    return Type::kUint16;
  if (name == "int" || name == "int32")
    return Type::kInt32;
  if (name == "uint" || name == "uint32")
    return Type::kUint32;
  if (name == "float" || name == "float32")
    return Type::kFloat32;
  if (name == "double" || name == "float64")
    return Type::kFloat64;
  return Type::kUnknown;
}

size_t SizeOf(Type t)
{
  switch (t) {
  case Type::kInt8:
  case Type::kUint8:
    return 1;
  case Type::kInt16:
  case Type::kUint16:
    return 2;
  case Type::kInt32:
  case Type::kUint32:
  case Type::kFloat32:
    return 4;
  case Type::kFloat64:
    return 8;
  default:
    return 0;
  }
}

struct Property {
  std::string name;
  Type type = Type::kUnknown;  // of the items of a list
  bool list = false;
  Type countType = Type::kUnknown;
};

struct Element {
  std::string name;
  uint64_t count = 0;
  std::vector<Property> properties;
};

// Values from the body, in either encoding.
class Body {
public:
  Body(const std::vector<char>& data, size_t at, bool ascii) : data_(data), at_(at), ascii_(ascii) {}

  bool Value(Type t, double& out)
  {
    if (ascii_) {
      while (at_ < data_.size() && std::isspace(static_cast<unsigned char>(data_[at_])))
        ++at_;
      if (at_ >= data_.size())
        return false;
      const size_t start = at_;
      while (at_ < data_.size() && !std::isspace(static_cast<unsigned char>(data_[at_])))
        ++at_;
      const std::string token(data_.data() + start, at_ - start);
      char* end = nullptr;
      out = std::strtod(token.c_str(), &end);
      return end && *end == '\0';
    }
    const size_t size = SizeOf(t);
    if (size == 0 || at_ + size > data_.size())
      return false;
    const char* p = data_.data() + at_;
    at_ += size;
    switch (t) {
    case Type::kInt8: out = *reinterpret_cast<const int8_t*>(p); break;
    case Type::kUint8: out = *reinterpret_cast<const uint8_t*>(p); break;
    case Type::kInt16: { int16_t v; std::memcpy(&v, p, 2); out = v; break; }
    case Type::kUint16: { uint16_t v; std::memcpy(&v, p, 2); out = v; break; }
    case Type::kInt32: { int32_t v; std::memcpy(&v, p, 4); out = v; break; }
    case Type::kUint32: { uint32_t v; std::memcpy(&v, p, 4); out = v; break; }
    case Type::kFloat32: { float v; std::memcpy(&v, p, 4); out = v; break; }
    case Type::kFloat64: { double v; std::memcpy(&v, p, 8); out = v; break; }
    default: return false;
    }
    return true;
  }
  // Every value takes a byte at least, in either encoding.
  size_t Left() const { return data_.size() - at_; }

private:
  const std::vector<char>& data_;
  size_t at_;
  bool ascii_;
};

}  // namespace PlyFileDetail

bool PlyFile::Write(const std::string& path, const std::vector<float>& xyz, const std::vector<uint32_t>& tri)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const size_t vertices = xyz.size() / 3, faces = tri.size() / 3;
  std::fprintf(f,
               "ply\nformat binary_little_endian 1.0\nelement vertex %zu\nproperty float x\nproperty float y\n"
               "property float z\nelement face %zu\nproperty list uchar int vertex_indices\nend_header\n",
               vertices, faces);
  bool ok = std::fwrite(xyz.data(), sizeof(float), 3 * vertices, f) == 3 * vertices;
  std::vector<char> record(13);
  record[0] = 3;
  for (size_t i = 0; ok && i < faces; ++i) {
    for (int k = 0; k < 3; ++k) {
      const int32_t v = int32_t(tri[3 * i + k]);
      std::memcpy(&record[1 + 4 * k], &v, 4);
    }
    ok = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  }
  return std::fclose(f) == 0 && ok;
}

bool PlyFile::Read(const std::string& path, std::vector<float>& xyz, std::vector<uint32_t>& tri, std::string& error)
{
  using namespace PlyFileDetail;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string text(data.begin(), data.end());
  const size_t headerEnd = text.find("end_header");
  if (text.compare(0, 3, "ply") != 0 || headerEnd == std::string::npos) {
    error = "not a PLY file";
    return false;
  }
  const size_t bodyAt = text.find('\n', headerEnd);
  if (bodyAt == std::string::npos) {
    error = "no body";
    return false;
  }
  std::istringstream header(text.substr(0, headerEnd));
  std::vector<Element> elements;
  bool ascii = false;
  std::string line;
  while (std::getline(header, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "format") {
      std::string format;
      words >> format;
      if (format == "ascii")
        ascii = true;
      else if (format != "binary_little_endian") {
        error = "format " + format + " is not read";
        return false;
      }
    } else if (word == "element") {
      Element e;
      words >> e.name >> e.count;
      elements.push_back(e);
    } else if (word == "property" && !elements.empty()) {
      Property p;
      std::string type;
      words >> type;
      if (type == "list") {
        std::string countType, itemType;
        words >> countType >> itemType;
        p.list = true;
        p.countType = TypeOf(countType);
        p.type = TypeOf(itemType);
      } else {
        p.type = TypeOf(type);
      }
      words >> p.name;
      if (p.type == Type::kUnknown || (p.list && p.countType == Type::kUnknown)) {
        error = "unknown property type in: " + line;
        return false;
      }
      elements.back().properties.push_back(p);
    }
  }

  xyz.clear();
  tri.clear();
  Body body(data, bodyAt + 1, ascii);
  std::vector<double> list;
  for (const Element& e : elements) {
    const bool vertices = e.name == "vertex", faces = e.name == "face";
    for (uint64_t i = 0; i < e.count; ++i) {
      double position[3] = {0, 0, 0};
      for (const Property& p : e.properties) {
        double value = 0;
        if (!p.list) {
          if (!body.Value(p.type, value)) {
            error = "the file ends inside element " + e.name;
            return false;
          }
          if (vertices && p.name.size() == 1 && p.name[0] >= 'x' && p.name[0] <= 'z')
            position[p.name[0] - 'x'] = value;
          continue;
        }
        double count = 0;
        if (!body.Value(p.countType, count)) {
          error = "the file ends inside element " + e.name;
          return false;
        }
        // A count from the file sizes the list: a negative, fractional or
        // impossibly large one would make no sense of what follows.
        if (!(count >= 0 && count <= double(body.Left())) || count != std::floor(count)) {
          error = "a bad list length in element " + e.name;
          return false;
        }
        list.assign(size_t(count), 0.0);
        for (double& item : list)
          if (!body.Value(p.type, item)) {
            error = "the file ends inside element " + e.name;
            return false;
          }
        if (faces && (p.name == "vertex_indices" || p.name == "vertex_index")) {
          for (const double index : list)
            if (!(index >= 0 && index <= double(UINT32_MAX))) {
              error = "a face names a vertex the file does not have";
              return false;
            }
          for (size_t k = 2; k < list.size(); ++k)
            tri.insert(tri.end(), {uint32_t(list[0]), uint32_t(list[k - 1]), uint32_t(list[k])});
        }
      }
      if (vertices)
        xyz.insert(xyz.end(), {float(position[0]), float(position[1]), float(position[2])});
    }
  }
  for (const uint32_t v : tri)
    if (v >= xyz.size() / 3) {
      error = "a face names a vertex the file does not have";
      return false;
    }
  return true;
}
