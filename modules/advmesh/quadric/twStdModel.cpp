#include "twStdModel.h"

#include "twQuadricGeometry.h"
#include "twSimplifierMessages.h"

#include <algorithm>
#include <climits>
#include <cmath>

twStdModel::twStdModel(int vertexCapacity, int faceCapacity) : twBlockModel(vertexCapacity, faceCapacity) {
  const size_t vertices = vertexCapacity > 0 ? vertexCapacity : 0;
  const size_t faces = faceCapacity > 0 ? faceCapacity : 0;
  vertexInfo_.reserve(vertices);
  faceInfo_.reserve(faces);
  faceLists_.Reserve(vertices);
}

int twStdModel::AppendVertex(float x, float y, float z) {
  const int v = twBlockModel::AppendVertex(x, y, z);
  Info info;
  info.flags = 1;
  vertexInfo_.push_back(info);
  faceLists_.AddList();
  return v;
}

int twStdModel::AppendFace(int v1, int v2, int v3) {
  const int count = VertexCount();
  if (v1 < 0 || v2 < 0 || v3 < 0 || v1 >= count || v2 >= count || v3 >= count) {
    twSimplifierMessages::Signal(twSimplifierMessages::kError, "face names a missing vertex", nullptr, __FILE__,
                                 __LINE__);
    return -1;
  }
  // Face lists name corners 3f + k as ints.
  if (FaceCount() >= INT_MAX / 3) {
    twSimplifierMessages::Signal(twSimplifierMessages::kError, "too many faces", nullptr, __FILE__, __LINE__);
    return -1;
  }
  const int f = twBlockModel::AppendFace(v1, v2, v3);
  Info info;
  info.flags = 1;
  faceInfo_.push_back(info);
  return f;
}

void twStdModel::AttachFace(int f) {
  if (f < 0)
    return;
  const int* corners = Face(f);
  for (int k = 0; k < 3; ++k)
    faceLists_.Append(corners[k], 3 * f + k);
}

void twStdModel::DropVertex(int v) {
  const int last = VertexInfoCount() - 1;
  if (v < 0 || v > last)
    return;
  faceLists_.DropList(v);
  vertexInfo_[v] = vertexInfo_[last];
  vertexInfo_.resize(last);
}

void twStdModel::DropFace(int f) {
  const int last = FaceInfoCount() - 1;
  if (f < 0 || f > last)
    return;
  faceInfo_[f] = faceInfo_[last];
  faceInfo_.resize(last);
}

void twStdModel::SetVertexValid(int v, bool valid) {
  vertexInfo_[v].flags = valid ? (vertexInfo_[v].flags | 1) : (vertexInfo_[v].flags & ~1);
}

void twStdModel::SetVertexLocked(int v, bool locked) {
  vertexInfo_[v].tag = locked ? (vertexInfo_[v].tag | 1) : (vertexInfo_[v].tag & ~1);
}

void twStdModel::UnlinkCorner(int v, int c) {
  const int at = faceLists_.Find(v, c);
  if (at >= 0)
    faceLists_.RemoveSwapLast(v, at);
}

void twStdModel::SetFaceMarks(int v, uint8_t m) {
  for (int c : Corners(v))
    faceInfo_[c / 3].mark = m;
}

void twStdModel::AddToFaceMarks(int v, uint8_t d) {
  for (int c : Corners(v))
    faceInfo_[c / 3].mark += d;
}

void twStdModel::SetCornerMarks(const std::vector<int>& faces, uint8_t m) {
  for (int f : faces) {
    const int* corners = Face(f);
    for (int k = 0; k < 3; ++k)
      vertexInfo_[corners[k]].mark = m;
  }
}

void twStdModel::TakeUnmarkedFaces(int v, std::vector<int>& out) {
  for (int c : Corners(v)) {
    Info& info = faceInfo_[c / 3];
    if (info.mark == 0) {
      out.push_back(c / 3);
      info.mark = 1;
    }
  }
}

void twStdModel::SplitMarkedFaces(int v, uint8_t pivot, std::vector<int>& below, std::vector<int>& above) {
  for (int c : Corners(v)) {
    Info& info = faceInfo_[c / 3];
    if (info.mark == 0)
      continue;
    (info.mark < pivot ? below : above).push_back(c / 3);
    info.mark = 0;
  }
}

void twStdModel::TakeUnmarkedCorners(const std::vector<int>& faces, std::vector<int>& out) {
  for (int f : faces) {
    const int* corners = Face(f);
    for (int k = 0; k < 3; ++k) {
      Info& info = vertexInfo_[corners[k]];
      if (info.mark == 0) {
        out.push_back(corners[k]);
        info.mark = 1;
      }
    }
  }
}

void twStdModel::GetEdgeFaces(int v1, int v2, std::vector<int>& out) {
  SetFaceMarks(v1, 1);
  SetFaceMarks(v2, 0);
  TakeUnmarkedFaces(v1, out);
}

void twStdModel::GetVertexRing(int v, std::vector<int>& out) {
  // The face list is threaded through the corners, so the two corner
  // passes walk it directly rather than through a copied list.
  for (int c : Corners(v)) {
    const int* corners = Face(c / 3);
    for (int k = 0; k < 3; ++k)
      vertexInfo_[corners[k]].mark = 0;
  }
  vertexInfo_[v].mark = 1;
  for (int c : Corners(v)) {
    const int* corners = Face(c / 3);
    for (int k = 0; k < 3; ++k) {
      Info& info = vertexInfo_[corners[k]];
      if (info.mark == 0) {
        out.push_back(corners[k]);
        info.mark = 1;
      }
    }
  }
}

void twStdModel::DetachFace(int f) {
  faceInfo_[f].flags &= ~1;
  const int* corners = Face(f);
  for (int k = 0; k < 3; ++k)
    UnlinkCorner(corners[k], 3 * f + k);
}

namespace twStdModelDetail {

// How often v is a corner of the face, and whether corner k is the first
// of them: a face that names a vertex twice sits twice in its list and is
// taken once.
inline int Occurrences(const int* corners, int v) { return (corners[0] == v) + (corners[1] == v) + (corners[2] == v); }
inline bool FirstOccurrence(const int* corners, int k, int v) {
  return !(k > 0 && corners[0] == v) && !(k > 1 && corners[1] == v);
}

} // namespace twStdModelDetail

void twStdModel::PrepareContraction(int v1, int v2, twEdgeContraction& record, const float* target) {
  using namespace twStdModelDetail;
  record.v1 = v1;
  record.v2 = v2;
  record.deltaFaces.clear();
  record.deadFaces.clear();

  // The faces around the edge die: those of v1 that name v2, then those of
  // v2 that name it twice.  The rest move with v1's first.  This is the
  // sorting by face marks (v1's faces 1, plus one per listing under v2,
  // split at 2) done from the corners, without writing a mark.
  for (int c : Corners(v1)) {
    const int f = c / 3;
    const int* corners = Face(f);
    if (!FirstOccurrence(corners, c - 3 * f, v1))
      continue;
    (Occurrences(corners, v2) > 0 ? record.deadFaces : record.deltaFaces).push_back(f);
  }
  record.deltaPivot = static_cast<int>(record.deltaFaces.size());
  for (int c : Corners(v2)) {
    const int f = c / 3;
    const int* corners = Face(f);
    if (!FirstOccurrence(corners, c - 3 * f, v2) || Occurrences(corners, v1) > 0)
      continue;
    (Occurrences(corners, v2) > 1 ? record.deadFaces : record.deltaFaces).push_back(f);
  }

  // The moves last: the ends' positions are the least likely to be cached
  // yet, and the face walks above overlap with their arrival.
  if (target) {
    twQuadricGeometry::Subtract(record.dv1, target, Vertex(v1), 3);
    twQuadricGeometry::Subtract(record.dv2, target, Vertex(v2), 3);
  } else {
    std::fill(record.dv1, record.dv1 + 3, 0.0f);
    std::fill(record.dv2, record.dv2 + 3, 0.0f);
  }
}

void twStdModel::PerformContraction(const twEdgeContraction& record) {
  const int v1 = record.v1;
  const int v2 = record.v2;
  float* p1 = Vertex(v1);
  for (int k = 0; k < 3; ++k)
    p1[k] += record.dv1[k];

  // v2's list is dropped as a whole below, so dead faces leave only the
  // lists of the other corners.
  for (int f : record.deadFaces) {
    faceInfo_[f].flags &= ~1;
    const int* corners = Face(f);
    for (int k = 0; k < 3; ++k)
      if (corners[k] != v2)
        UnlinkCorner(corners[k], 3 * f + k);
  }

  for (size_t i = record.deltaPivot; i < record.deltaFaces.size(); ++i) {
    const int f = record.deltaFaces[i];
    int* corners = Face(f);
    for (int k = 0; k < 3; ++k) {
      if (corners[k] != v2)
        continue;
      corners[k] = v1;
      faceLists_.Append(v1, 3 * f + k);
    }
  }

  if ((NormalBinding() & BindingMask()) == 1) {
    for (int f : record.deltaFaces) {
      if (!HasNormals()) {
        twSimplifierMessages::Signal(twSimplifierMessages::kAssert, "normals", nullptr, __FILE__, __LINE__);
        continue;
      }
      float n[3];
      FaceNormal(f, n, true);
      twQuadricGeometry::PackNormal(n, Normal(f));
    }
  }

  SetVertexValid(v2, false);
  faceLists_.Clear(v2);
}

void twStdModel::FaceNormal(int f, float out[3], bool unitize) const {
  double n[3];
  FaceNormalD(f, n, unitize);
  for (int k = 0; k < 3; ++k)
    out[k] = static_cast<float>(n[k]);
}

void twStdModel::FaceNormalD(int f, double out[3], bool unitize) const {
  const int* corners = Face(f);
  double p[3][3];
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      p[i][k] = Vertex(corners[i])[k];
  twQuadricGeometry::RawNormal(p[0], p[1], p[2], out);
  if (unitize)
    twQuadricGeometry::Unitize(out);
}

double twStdModel::FaceArea(int f) const {
  double n[3];
  FaceNormalD(f, n, false);
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

double twStdModel::CornerAngle(int f, int i) const {
  const int* corners = Face(f);
  const float* p = Vertex(corners[i]);
  const float* prev = Vertex(corners[(i + 2) % 3]);
  const float* next = Vertex(corners[(i + 1) % 3]);
  double a[3];
  double b[3];
  for (int k = 0; k < 3; ++k) {
    a[k] = static_cast<double>(prev[k]) - p[k];
    b[k] = static_cast<double>(next[k]) - p[k];
  }
  twQuadricGeometry::Unitize(a);
  twQuadricGeometry::Unitize(b);
  // Rounding can push the cosine of a near-straight corner past ±1; acos
  // would answer NaN and poison every quadric the angle weights.
  const double cosine = std::clamp(a[0] * b[0] + a[1] * b[1] + a[2] * b[2], -1.0, 1.0);
  return std::acos(cosine);
}

void twStdModel::CollectSurface(std::vector<float>& positions, std::vector<int>& faces) {
  const int vertexCount = VertexCount();
  const int faceCount = FaceCount();
  for (int v = 0; v < vertexCount; ++v)
    SetVertexValid(v, false);
  int validFaces = 0;
  for (int f = 0; f < faceCount; ++f) {
    if (!IsFaceValid(f))
      continue;
    ++validFaces;
    const int* corners = Face(f);
    for (int k = 0; k < 3; ++k)
      SetVertexValid(corners[k], true);
  }
  twLargeArray<int> number(vertexCount);
  number.resize(vertexCount);
  int survivors = 0;
  for (int v = 0; v < vertexCount; ++v)
    if (IsVertexValid(v))
      number[v] = survivors++;
  // Sized once: growing by doubling would copy and fault in the output
  // several times over.
  positions.resize(3 * static_cast<size_t>(survivors));
  for (int v = 0; v < vertexCount; ++v)
    if (IsVertexValid(v))
      std::copy_n(Vertex(v), 3, &positions[3 * static_cast<size_t>(number[v])]);
  faces.resize(3 * static_cast<size_t>(validFaces));
  int* out = faces.data();
  for (int f = 0; f < faceCount; ++f) {
    if (!IsFaceValid(f))
      continue;
    const int* corners = Face(f);
    for (int k = 0; k < 3; ++k)
      *out++ = number[corners[k]];
  }
}
