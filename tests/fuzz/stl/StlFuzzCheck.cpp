/*
 * Parses the bytes, checks the facets against the buffer they came from, then merges them four
 * times under different options. CheckMesh tests the shape of each merged mesh, has
 * CompareWithRule rebuild it slowly for small inputs, and writes the triangles out and parses them
 * again. Binary facets may point into the caller's bytes, so those must live until Run returns. An
 * empty string means success, and Run puts the name of the merge before a message from CheckMesh.
 */
#include "StlFuzzCheck.h"

#include "twChunkWriter.h"
#include "twPositionHash.h"
#include "twStlParser.h"
#include "twStlWelder.h"
#include "twStlWriter.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The size test comes first because data() of an empty vector may be null, which memcmp must not
// get. Equality is by bits, so 0.0 and -0.0 differ.
bool Same(const void* a, const void* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

// The merge rule itself, by brute force: every corner against every vertex
// made so far, oldest first.  Only for small inputs.
std::string CompareWithRule(const twStlFacets& facets, const twStlWelder::Options& options, const twStlMesh& mesh)
{
  const double t = options.tolerance;
  const bool coloured = facets.binary && (options.colourLayout == 4 || options.colourLayout == 5);
  const bool withNormals = facets.binary && options.normalAngle > 0.0 && options.normalAngle < 179.0;
  // Degrees to radians: 30 degrees give a cosine of 0.866, and a corner joins a vertex only when
  // the dot product of their normals is larger.
  const double minDot = std::cos(options.normalAngle * 0.017453292519943295);
  const double s = twStlWelder::MergeScale(facets);
  const auto scaled = [s](const twVec3f& p) {
    return s == 1.0 ? p : twVec3f(float(p.x * s), float(p.y * s), float(p.z * s));
  };
  const auto finite = [](const twVec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  std::vector<twVec3f> positions;
  std::vector<twVec3f> normals;
  std::vector<TData32> colours;
  std::vector<twLong3> triangles;
  for (uint32_t i = 0; i < facets.count; ++i) {
    twVec3f p[3];
    twVec3f q[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = facets.Corner(i, k);
      q[k] = scaled(p[k]);
    }
    twVec3f m;
    if (withNormals) {
      m = (q[1] - q[0]).Cross(q[2] - q[0]).Normalized();
      // A normal that is not finite, as a facet without area may give, is replaced by a fixed one
      // to keep NaN out of the vertex normals.
      if (!finite(m))
        m = twVec3f(0, 0, 1);
    }
    int index[3];
    for (int k = 0; k < 3; ++k) {
      int found = -1;
      if (finite(q[k])) {
        // The hash key is part of the rule: two points within the tolerance but with different
        // keys stay apart. The lowest index that fits wins.
        const uint32_t key = twPositionHash::Key(q[k]);
        for (size_t v = 0; v < positions.size() && found < 0; ++v) {
          const twVec3f w = scaled(positions[v]);
          if (!finite(w) || twPositionHash::Key(w) != key)
            continue;
          // Each axis is tested alone, with a strict limit: at t = 0.01, offsets of 0.009 on all
          // three axes still match, though the points are 0.0156 apart.
          const bool near = std::fabs(double(w.x) - q[k].x) < t && std::fabs(double(w.y) - q[k].y) < t &&
                            std::fabs(double(w.z) - q[k].z) < t;
          if (near && (!withNormals || double(normals[v].Dot(m)) > minDot))
            found = static_cast<int>(v);
        }
      }
      if (found < 0) {
        found = static_cast<int>(positions.size());
        positions.push_back(p[k]);
        normals.push_back(m);
        colours.emplace_back();
      } else if (withNormals) {
        // The sum is normalised after each corner, so the newest normal weighs as much as all
        // earlier ones together, and later corners are tested against the result. Facet order
        // therefore matters.
        normals[found] = (normals[found] + m).Normalized();
      }
      index[k] = found;
    }
    // A shared vertex takes the colour of the last facet that touches it.
    if (coloured)
      for (int k = 0; k < 3; ++k)
        colours[index[k]] = twStlWelder::Colour(facets.Attribute(i), options.colourLayout);
    // A facet with corners that fell together is dropped, but the vertices it made stay in the
    // list.
    if (index[0] != index[1] && index[1] != index[2] && index[0] != index[2])
      triangles.push_back(twLong3{{index[0], index[1], index[2]}});
  }
  if (positions.size() != mesh.positions.size() || !Same(positions.data(), mesh.positions.data(), positions.size() * sizeof(twVec3f)))
    return "the vertices differ from the rule's";
  if (triangles.size() != mesh.triangles.size() || !Same(triangles.data(), mesh.triangles.data(), triangles.size() * sizeof(twLong3)))
    return "the triangles differ from the rule's";
  if (coloured && !Same(colours.data(), mesh.colours.data(), colours.size() * sizeof(TData32)))
    return "the colours differ from the rule's";
  if (withNormals && !Same(normals.data(), mesh.normals.data(), normals.size() * sizeof(twVec3f)))
    return "the normals differ from the rule's";
  return {};
}

std::string CheckMesh(const twStlFacets& facets, const twStlWelder::Options& options)
{
  twStlMesh mesh;
  if (!twStlWelder::Weld(facets, options, mesh))
    return "the merge refused facets the parser gave";
  const size_t vertices = mesh.positions.size();
  const bool merging = options.tolerance > 0.0;
  if (!merging && (vertices != size_t(3) * facets.count || mesh.triangles.size() != facets.count))
    return "without merging every corner must stay";
  if (vertices > size_t(3) * facets.count || mesh.triangles.size() > facets.count)
    return "more vertices or triangles than corners or facets";
  for (const twLong3& t : mesh.triangles) {
    // Must pass before the writer below uses these indices on the positions.
    for (int k = 0; k < 3; ++k)
      if (t[k] < 0 || static_cast<size_t>(t[k]) >= vertices)
        return "a triangle names a missing vertex";
    if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
      return "a triangle with a repeated vertex";
  }
  if (!mesh.colours.empty() && mesh.colours.size() != vertices)
    return "colours and vertices differ in number";
  if (!mesh.normals.empty() && mesh.normals.size() != vertices)
    return "normals and vertices differ in number";
  for (const twVec3f& n : mesh.normals)
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
      return "a vertex normal that is not finite";

  // The brute-force rule is quadratic: small inputs only, which is what a
  // fuzzer mostly makes.
  if (merging && facets.count <= 600)
    if (std::string broken = CompareWithRule(facets, options, mesh); !broken.empty())
      return broken;

  twChunkWriter out;
  twStlWriter writer(out);
  writer.BeginBinary(static_cast<uint32_t>(mesh.triangles.size()));
  for (const twLong3& t : mesh.triangles) {
    const twVec3f corners[3] = {mesh.positions[t[0]], mesh.positions[t[1]], mesh.positions[t[2]]};
    writer.BinaryFacet(twVec3f(0, 0, 1), corners);
  }
  const std::string bytes(out.Buffer().begin(), out.Buffer().end());
  twStlFacets again;
  // A mesh whose triangles all collapsed is written with a count of 0 and must still be accepted.
  if (twStlParser::Read(bytes, again) != twStlParser::Status::Ok || again.count != mesh.triangles.size())
    return "the written triangles do not read back";
  for (uint32_t i = 0; i < again.count; ++i)
    for (int k = 0; k < 3; ++k) {
      const twVec3f read = again.Corner(i, k);
      if (std::memcmp(&read, &mesh.positions[mesh.triangles[i][k]], sizeof read) != 0)
        return "a written corner reads back changed";
    }
  return {};
}

}  // namespace

std::string StlFuzzCheck::Run(std::string_view bytes)
{
  twStlFacets facets;
  const twStlParser::Status status = twStlParser::Read(bytes, facets);
  if (status != twStlParser::Status::Ok)
    return facets.count == 0 ? std::string() : "a refused file left facets";
  if (facets.binary) {
    // The records are read in place, or from the parser's copy when some
    // had to be left out.
    const bool copied = !facets.keptRecords.empty() || facets.nonFinite > 0;
    const char* begin = copied ? facets.keptRecords.data() : bytes.data();
    const char* end = copied ? begin + facets.keptRecords.size() : bytes.data() + bytes.size();
    // The last record starts count - 1 strides after the first, so its end bounds them all; zero
    // facets have no last record to test.
    if (facets.count > 0 && (facets.first < begin || facets.first + (facets.count - 1) * facets.stride + 38 > end))
      return "binary facets reach past the bytes";
    // A negative promise means none is kept. A promise of 10 with 7 facets and 2 left out is a
    // real shortfall; with 3 left out it is fulfilled and must not be reported.
    if (facets.promised >= 0 && facets.promised <= int64_t(facets.count) + int64_t(facets.nonFinite))
      return "a promise the records kept";
  } else if (facets.textCorners.size() != size_t(9) * facets.count) {
    return "text facets and corners differ in number";
  }
  for (uint32_t i = 0; i < facets.count; ++i)
    for (int k = 0; k < 3; ++k) {
      const twVec3f p = facets.Corner(i, k);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return "a facet with a corner that is not finite";
    }

  twStlWelder::Options options;
  if (std::string broken = CheckMesh(facets, options); !broken.empty())
    return "default merge: " + broken;
  // The same options object goes through all four runs, so a setting holds until it is changed:
  // this run keeps the default normalAngle.
  options.tolerance = 0.0;
  options.colourLayout = 4;
  if (std::string broken = CheckMesh(facets, options); !broken.empty())
    return "no merge: " + broken;
  options.tolerance = 0.01;
  options.normalAngle = 30.0;
  options.colourLayout = 5;
  if (std::string broken = CheckMesh(facets, options); !broken.empty())
    return "normal-aware merge: " + broken;
  // Back to 0, so the wide merge goes by position alone.
  options.normalAngle = 0.0;
  options.tolerance = 0.5;
  options.colourLayout = 4;
  if (std::string broken = CheckMesh(facets, options); !broken.empty())
    return "wide merge: " + broken;
  return {};
}
