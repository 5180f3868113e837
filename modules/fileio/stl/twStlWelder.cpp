// Corner merging for STL import.  One pass over the facets in file order;
// each corner is looked up and, when nothing matches, entered as a new
// vertex, so vertex numbers follow first appearance.  The table never
// removes an entry, which is what makes the probe order meaningful: along
// any probe run, entries of one hash stand in the order they were entered.

#include "twStlWelder.h"

#include "twPositionHash.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr double kDegrees = 0.017453292519943295;

bool Finite(const twVec3f& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

uint64_t Mix(uint64_t h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

// Cells of one scaled coordinate, numbered so that every float within t of
// a coordinate lies in the cells Range() names.  Below `exact_` a cell is a
// slab 2t wide; from `exact_` on, neighbouring floats lie t or more apart,
// so no other float can be within t and a cell is one float value.
class CellAxis {
public:
  explicit CellAxis(double tolerance) : tolerance_(tolerance), width_(2.0 * tolerance)
  {
    if (!(tolerance < 1e30)) {
      single_ = true;
      return;
    }
    // Floats from 2^e on lie at least 2^(e-24) apart (the gap just below
    // 2^e); one more step keeps log2's rounding on the safe side.
    const int e = std::clamp(static_cast<int>(std::ceil(24.0 + std::log2(tolerance))) + 1, -149, 128);
    exact_ = e >= 128 ? std::numeric_limits<double>::infinity() : std::ldexp(1.0, e);
  }

  // [first, last] for a finite coordinate; at most three slabs, usually one.
  void Range(float q, int64_t& first, int64_t& last) const
  {
    if (single_) {
      first = last = 0;
    } else if (std::fabs(q) >= exact_) {
      first = last = Exact(q);
    } else {
      // Division and floor are monotone, so a float between q - t and q + t
      // lands between these two slabs whatever the rounding.
      first = static_cast<int64_t>(std::floor((q - tolerance_) / width_));
      last = static_cast<int64_t>(std::floor((q + tolerance_) / width_));
    }
  }

  int64_t Of(float q) const
  {
    if (single_)
      return 0;
    if (std::fabs(q) >= exact_)
      return Exact(q);
    return static_cast<int64_t>(std::floor(q / width_));
  }

private:
  // Far beyond every slab number (at most 2^26 in size).
  static constexpr int64_t kExactBase = int64_t(1) << 40;

  static int64_t Exact(float q)
  {
    const int64_t id = kExactBase + std::bit_cast<uint32_t>(std::fabs(q));
    return q < 0 ? -id : id;
  }

  double tolerance_;
  double width_;
  double exact_ = 0.0;
  bool single_ = false;
};

uint64_t CellHash(uint32_t key, int64_t cx, int64_t cy, int64_t cz)
{
  uint64_t h = Mix(key ^ (static_cast<uint64_t>(cx) * 0x9E3779B97F4A7C15ull));
  h = Mix(h ^ (static_cast<uint64_t>(cy) * 0xC2B2AE3D27D4EB4Full));
  return Mix(h ^ (static_cast<uint64_t>(cz) * 0x165667B19E3779F9ull));
}

// Open addressing with linear probing, at most half full.  Entries with one
// hash lie on its probe run in the order they were entered, so the first one
// that matches is the oldest match of that hash.  A slot holds 32 bits of
// the hash besides the vertex number plus one (so that fresh, zeroed memory
// is an empty table): 8 bytes, which halves the memory the lookups wander
// through.  The hash and key a vertex was entered under follow from its
// position, so the caller's accept() confirms them whenever those 32 bits
// agree, and a grown table enters the vertices again by hashOf(vertex).
class VertexTable {
public:
  struct Slot {
    uint32_t tag;
    uint32_t vertexPlusOne;  // 0: free
  };

  explicit VertexTable(size_t expected)
  {
    size_t size = 64;
    while (size < 2 * expected)
      size *= 2;
    Allocate(size);
  }

  // The oldest vertex entered under `hash` for which accept(vertex) holds,
  // else -1; accept() sees only vertices whose tag agrees.
  template <class Accept>
  int Find(uint64_t hash, Accept&& accept) const
  {
    const uint32_t tag = Tag(hash);
    for (size_t s = Home(hash);; s = (s + 1) & mask_) {
      const Slot& slot = slots_[s];
      if (slot.vertexPlusOne == 0)
        return -1;
      const int vertex = static_cast<int>(slot.vertexPlusOne - 1);
      if (slot.tag == tag && accept(vertex))
        return vertex;
    }
  }

  // Starts loading the first slot a lookup of the hash will read.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Home(hash)]); }

  // Vertices must be entered in ascending order (the vertex numbers).
  template <class HashOf>
  void Insert(uint64_t hash, int vertex, HashOf&& hashOf)
  {
    if (2 * (used_ + 1) > slots_.size())
      Grow(hashOf);
    Place(hash, vertex);
    ++used_;
  }

private:
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash); }
  size_t Home(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }

  void Allocate(size_t size)
  {
    slots_ = twLargeArray<Slot>(size);
    slots_.resize(size);
    mask_ = size - 1;
    shift_ = 64 - std::countr_zero(size);
  }

  void Place(uint64_t hash, int vertex)
  {
    size_t s = Home(hash);
    while (slots_[s].vertexPlusOne != 0)
      s = (s + 1) & mask_;
    slots_[s] = {Tag(hash), static_cast<uint32_t>(vertex) + 1};
  }

  // Re-entered in vertex order, which keeps each run in entry order.
  template <class HashOf>
  void Grow(HashOf&& hashOf)
  {
    twLargeArray<uint32_t> vertices(used_);
    for (const Slot& slot : slots_)
      if (slot.vertexPlusOne != 0)
        vertices.push_back(slot.vertexPlusOne - 1);
    std::sort(vertices.begin(), vertices.end());
    Allocate(slots_.size() * 2);
    for (const uint32_t vertex : vertices)
      Place(hashOf(static_cast<int>(vertex)), static_cast<int>(vertex));
  }

  twLargeArray<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 64;
  size_t used_ = 0;
};

// The answers already given, by the exact bits of a file position: a small
// direct-mapped cache in front of the table that keeps up with facets in
// surface order, whose corners come back within a few rows.  A cached
// answer stays right: the oldest vertex matching a position never changes,
// since vertices made later are younger (this holds only while matching
// depends on positions alone, so normal-aware merging does without it).
class RecentAnswers {
public:
  // Room for the corners of the whole file when it is small, else for the
  // last few rows of a large surface (32768 entries, 512 KiB, about the
  // size of a core's cache).
  explicit RecentAnswers(size_t corners)
  {
    while (bits_ < 15 && (size_t(1) << bits_) < corners)
      ++bits_;
    entries_ = twLargeArray<Entry>(size_t(1) << bits_);
    entries_.resize(size_t(1) << bits_);
  }

  int Find(const twVec3f& p) const
  {
    const Entry& e = entries_[Slot(p)];
    return e.vertexPlusOne != 0 && std::memcmp(&e.position, &p, sizeof p) == 0 ? int(e.vertexPlusOne - 1) : -1;
  }
  void Remember(const twVec3f& p, int vertex) { entries_[Slot(p)] = {p, static_cast<uint32_t>(vertex) + 1}; }

private:
  struct Entry {
    twVec3f position;
    uint32_t vertexPlusOne;  // 0: empty
  };

  size_t Slot(const twVec3f& p) const
  {
    const uint64_t h = std::bit_cast<uint32_t>(p.x) * 0x9E3779B97F4A7C15ull ^
                       std::bit_cast<uint32_t>(p.y) * 0xC2B2AE3D27D4EB4Full ^
                       std::bit_cast<uint32_t>(p.z) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h >> (64 - bits_));
  }

  int bits_ = 6;
  twLargeArray<Entry> entries_;
};

bool Near(const twVec3f& a, const twVec3f& b, double tolerance)
{
  return std::fabs(double(a.x) - b.x) < tolerance && std::fabs(double(a.y) - b.y) < tolerance &&
         std::fabs(double(a.z) - b.z) < tolerance;
}

}  // namespace

double twStlWelder::MergeScale(const twStlFacets& facets)
{
  if (facets.BoxEmpty())
    return 1.0;
  const double diagonal = (facets.boxMax - facets.boxMin).Length();
  // A diagonal of 0 (every corner in one point) gives no scale at all.
  if (!(diagonal > 0.0) || !(diagonal < 1000.0))
    return 1.0;
  return 1000.0 / diagonal;
}

TData32 twStlWelder::Colour(uint16_t word, int layout)
{
  const auto channel = [word](int shift) { return static_cast<uint8_t>(((word >> shift) & 31) * 8); };
  TData32 colour;
  colour.rgba.r = channel(layout == 4 ? 10 : 0);
  colour.rgba.g = channel(5);
  colour.rgba.b = channel(layout == 4 ? 0 : 10);
  colour.rgba.a = 255;
  return colour;
}

bool twStlWelder::Weld(const twStlFacets& facets, const Options& options, twStlMesh& out)
{
  out = twStlMesh();
  const uint32_t n = facets.count;
  if (n > static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 3))
    return false;
  const size_t corners = size_t(3) * n;
  const bool coloured = facets.binary && (options.colourLayout == 4 || options.colourLayout == 5);
  const double t = options.tolerance;
  const bool merging = t > 0.0;
  const bool withNormals = merging && facets.binary && options.normalAngle > 0.0 && options.normalAngle < 179.0;

  // Capacities are the worst case (no corner merged); only what is used
  // is ever touched.
  out.positions = twLargeArray<twVec3f>(corners);
  out.triangles = twLargeArray<twLong3>(n);
  if (coloured)
    out.colours = twLargeArray<TData32>(corners);
  if (withNormals)
    out.normals = twLargeArray<twVec3f>(corners);

  if (!merging) {
    // Three vertices per facet, positions as read.
    for (uint32_t i = 0; i < n; ++i) {
      const int base = static_cast<int>(3 * i);
      for (int k = 0; k < 3; ++k)
        out.positions.push_back(facets.Corner(i, k));
      out.triangles.push_back(twLong3{{base, base + 1, base + 2}});
      if (coloured) {
        const TData32 colour = Colour(facets.Attribute(i), options.colourLayout);
        for (int k = 0; k < 3; ++k)
          out.colours.push_back(colour);
      }
    }
    return true;
  }

  const double minDot = std::cos(options.normalAngle * kDegrees);
  const double s = MergeScale(facets);
  const auto scaled = [s](const twVec3f& p) {
    return s == 1.0 ? p : twVec3f(float(p.x * s), float(p.y * s), float(p.z * s));
  };
  // Closed surfaces have about half as many vertices as facets; 0.6 leaves
  // room for borders and seams before the table grows.
  VertexTable table(static_cast<size_t>(0.6 * n) + 16);
  RecentAnswers recent(corners);
  const CellAxis cells(t);

  // A vertex is entered under the key and cell of its own position.
  const auto keyOf = [](const twVec3f& q) { return twPositionHash::Key(q); };
  const auto homeOf = [&cells](uint32_t key, const twVec3f& q) {
    return CellHash(key, cells.Of(q.x), cells.Of(q.y), cells.Of(q.z));
  };
  const auto hashOfVertex = [&](int v) {
    const twVec3f q = scaled(out.positions[v]);
    return homeOf(keyOf(q), q);
  };

  // One corner ready for lookup: its file position p, scaled position q,
  // the vertex the recent answers already name for it (else -1), its key
  // and the hash of the cell it is entered under (when it has no answer).
  struct Corner {
    twVec3f p;
    twVec3f q;
    int known;
    uint32_t key;
    uint64_t home;
    bool finite;
  };
  const auto prepare = [&](Corner& c) {
    c.q = scaled(c.p);
    c.finite = Finite(c.q);
    c.known = c.finite && !withNormals ? recent.Find(c.p) : -1;
    if (c.finite && c.known < 0) {
      c.key = keyOf(c.q);
      c.home = homeOf(c.key, c.q);
      table.Prefetch(c.home);
    }
  };

  // The vertex the rule names for a corner, made when there is none; m is
  // the normal of the corner's facet.
  const auto vertexFor = [&](const Corner& c, const twVec3f& m) {
    if (c.known >= 0)
      return c.known;
    // An earlier corner of the block may have answered it since.
    if (c.finite && !withNormals) {
      const int known = recent.Find(c.p);
      if (known >= 0)
        return known;
    }
    int found = -1;
    if (c.finite) {
      // Entered under the probed hash with the corner's key, and within the
      // rule's reach.
      const auto accept = [&](uint64_t hash) {
        return [&, hash](int v) {
          const twVec3f q = scaled(out.positions[v]);
          if (!Near(q, c.q, t) || (withNormals && !(double(out.normals[v].Dot(m)) > minDot)))
            return false;
          const uint32_t key = keyOf(q);
          return key == c.key && homeOf(key, q) == hash;
        };
      };
      int64_t lo[3];
      int64_t hi[3];
      for (int a = 0; a < 3; ++a)
        cells.Range(c.q[a], lo[a], hi[a]);
      if (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2]) {
        found = table.Find(c.home, accept(c.home));
      } else {
        for (int64_t cx = lo[0]; cx <= hi[0]; ++cx)
          for (int64_t cy = lo[1]; cy <= hi[1]; ++cy)
            for (int64_t cz = lo[2]; cz <= hi[2]; ++cz) {
              const uint64_t hash = CellHash(c.key, cx, cy, cz);
              const int v = table.Find(hash, accept(hash));
              if (v >= 0 && (found < 0 || v < found))
                found = v;
            }
      }
    }
    if (found < 0) {
      found = static_cast<int>(out.positions.size());
      out.positions.push_back(c.p);
      if (withNormals)
        out.normals.push_back(m);
      if (coloured)
        out.colours.push_back(TData32());
      // A corner that is not finite can match nothing and is not entered.
      if (c.finite)
        table.Insert(c.home, found, hashOfVertex);
    } else if (withNormals) {
      out.normals[found] = (out.normals[found] + m).Normalized();
    }
    if (c.finite && !withNormals)
      recent.Remember(c.p, found);
    return found;
  };

  // Facets go in blocks: the corners of a block are prepared first and the
  // table slots of those the recent answers do not know are prefetched, so
  // that the lookups, made afterwards in file order, find them loaded.
  constexpr uint32_t kBlock = 8;
  Corner block[kBlock][3];
  for (uint32_t first = 0; first < n; first += kBlock) {
    const uint32_t count = std::min(kBlock, n - first);
    for (uint32_t b = 0; b < count; ++b)
      for (int k = 0; k < 3; ++k) {
        Corner& c = block[b][k];
        c.p = facets.Corner(first + b, k);
        prepare(c);
      }
    for (uint32_t b = 0; b < count; ++b) {
      const Corner* c = block[b];
      twVec3f m;
      if (withNormals) {
        m = (c[1].q - c[0].q).Cross(c[2].q - c[0].q).Normalized();
        // A facet with a NaN or infinite corner has no direction either.
        if (!Finite(m))
          m = twVec3f(0.0f, 0.0f, 1.0f);
      }
      int index[3];
      for (int k = 0; k < 3; ++k)
        index[k] = vertexFor(c[k], m);
      if (coloured) {
        const TData32 colour = Colour(facets.Attribute(first + b), options.colourLayout);
        for (int k = 0; k < 3; ++k)
          out.colours[index[k]] = colour;
      }
      if (index[0] != index[1] && index[1] != index[2] && index[0] != index[2])
        out.triangles.push_back(twLong3{{index[0], index[1], index[2]}});
    }
  }
  return true;
}
