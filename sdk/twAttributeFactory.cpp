// The id tables are ranges of ids sharing one element kind.  Kinds map to
// element types in one place (WithType), which both the array factories and
// the size query go through, so the two cannot disagree.

#include "twAttributeFactory.h"

#include "ConstrainedPoint.h"
#include "twAttributeImpl.h"
#include "twAttributeTypes.h"
#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>

namespace {

enum class Kind : uint8_t {
  None,  // the id has no array
  Flag8,
  UChar,
  UShort,
  Long,
  ULong,
  Float,
  TData32,
  Int64,
  Vec2f,
  Vec3f,
  Long3,
  CPoint,
  CPointEx,
  Quadric,
};

struct IdRange {
  int first;
  int last;
  Kind kind;
};

constexpr IdRange kBaseIds[] = {
    {0, 1, Kind::Flag8},   // element flags, user flags
    {2, 3, Kind::ULong},   //
    {4, 5, Kind::UShort},  //
    {6, 8, Kind::Int64},   // 64-bit flag words
    {9, 11, Kind::Flag8},  //
    {12, 14, Kind::ULong}, // 12-26 have typed accessors
    {15, 17, Kind::Float},
    {18, 20, Kind::Vec2f},
    {21, 23, Kind::Vec3f},
    {24, 26, Kind::Long3},
};

// Ids 27-595; 0-26 come from the base table.
constexpr IdRange kPointSetIds[] = {
    {27, 30, Kind::Vec3f},      // 27 positions
    {31, 31, Kind::Float},      //
    {32, 32, Kind::CPoint},     // vertex constraint
    {33, 34, Kind::TData32},    // 33 colours
    {35, 35, Kind::Long},       // packed normal
    {36, 38, Kind::Vec3f},      // 36 normals of the second kind
    {39, 41, Kind::Long},       // 39, 40 scan-grid position
    {42, 42, Kind::None},       //
    {43, 43, Kind::Float},      //
    {44, 46, Kind::None},       //
    {47, 47, Kind::CPointEx},   //
    {48, 49, Kind::CPoint},     //
    {50, 55, Kind::Float},      //
    {56, 57, Kind::UChar},      //
    {58, 62, Kind::Vec3f},      // 58 normals
    {63, 64, Kind::Long},       //
    {65, 66, Kind::Float},      //
    {67, 68, Kind::UShort},     //
    {69, 69, Kind::Quadric},    //
    {70, 70, Kind::None},       //
    {71, 71, Kind::Vec3f},      //
    {72, 72, Kind::None},       // per-point lists: a store of the point set
    {73, 74, Kind::UChar},      //
    {75, 75, Kind::Float},      //
    {76, 85, Kind::None},       //
    {86, 86, Kind::UShort},     // 16-bit value drawn through a colour table
    {87, 96, Kind::None},       //
    {97, 107, Kind::ULong},     // 97-106 the ten per-point channels
    {108, 168, Kind::Vec3f},    //
    {169, 229, Kind::Vec3f},    //
    {230, 290, Kind::TData32},  //
    {291, 351, Kind::Float},    //
    {352, 412, Kind::Vec2f},    // UV layers
    {413, 473, Kind::UChar},    // their companions
    {474, 534, Kind::Vec2f},    // second UV set
    {535, 595, Kind::UChar},    //
};

// Each table must cover its ids without gaps or overlaps, in order, so that
// an id's kind is never decided by the order of a search.
template <size_t N>
constexpr bool Contiguous(const IdRange (&table)[N], int first, int last)
{
  int next = first;
  for (const IdRange& r : table) {
    if (r.first != next || r.last < r.first)
      return false;
    next = r.last + 1;
  }
  return next == last + 1;
}
static_assert(Contiguous(kBaseIds, 0, 26));
static_assert(Contiguous(kPointSetIds, 27, 595));

template <size_t N>
Kind Lookup(const IdRange (&table)[N], int id)
{
  for (const IdRange& r : table)
    if (id >= r.first && id <= r.last)
      return r.kind;
  return Kind::None;
}

Kind BaseKind(int id) { return Lookup(kBaseIds, id); }

Kind PointSetKind(int id) { return id >= 0 && id <= 26 ? BaseKind(id) : Lookup(kPointSetIds, id); }

template <class T>
struct Type {
  using type = T;
};

// Calls f(Type<T>{}) with the element type of the kind; for None, returns
// what f returns value-initialised (null, 0) without calling it.
template <class F>
auto WithType(Kind kind, F&& f) -> decltype(f(Type<Flag8>{}))
{
  switch (kind) {
  case Kind::Flag8: return f(Type<Flag8>{});
  case Kind::UChar: return f(Type<unsigned char>{});
  case Kind::UShort: return f(Type<unsigned short>{});
  case Kind::Long: return f(Type<int32_t>{});
  case Kind::ULong: return f(Type<uint32_t>{});
  case Kind::Float: return f(Type<float>{});
  case Kind::TData32: return f(Type<TData32>{});
  case Kind::Int64: return f(Type<int64_t>{});
  case Kind::Vec2f: return f(Type<twVec2f>{});
  case Kind::Vec3f: return f(Type<twVec3f>{});
  case Kind::Long3: return f(Type<twLong3>{});
  case Kind::CPoint: return f(Type<ConstrainedPoint>{});
  case Kind::CPointEx: return f(Type<ConstrainedPointEx>{});
  case Kind::Quadric: return f(Type<twQuadric3d>{});
  case Kind::None: break;
  }
  return {};
}

twAttribute* Create(Kind kind, uint32_t count)
{
  return WithType(kind, [count](auto t) -> twAttribute* {
    return new twAttributeImpl<typename decltype(t)::type>(count);
  });
}

int ElementSize(Kind kind)
{
  return WithType(kind, [](auto t) { return int(sizeof(typename decltype(t)::type)); });
}

}  // namespace

twAttribute* twCreateBaseAttribute(int id, uint32_t count) { return Create(BaseKind(id), count); }

twAttribute* twCreatePointSetAttribute(int id, uint32_t count) { return Create(PointSetKind(id), count); }

int twAttributeElementSize(int id, bool pointSet)
{
  return ElementSize(pointSet ? PointSetKind(id) : BaseKind(id));
}
