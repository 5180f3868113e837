/*
 * Keeps the connectivity of a triangle mesh: three vertices and three neighbours per face,
 * optional links that pair two triangles into a quad, and a ring of vertices and faces for each
 * hole. Faces and holes share one id space, faces from 0 up and holes negative, so the stepping
 * methods branch on the sign of the element. Neighbour entry k belongs to the edge from corner k
 * to corner k+1, and hole rings follow the same pattern. Per-face data sits in attribute arrays
 * that must exist before the plain accessors read them. Selecting or deselecting a face carries
 * its quad partner along.
 */
#include "twTriSetImpl.h"

#include "twAttributeImpl.h"
#include "twAttributeTypes.h"

#include <cstdio>
#include <memory>

namespace {

// The face attributes beyond the base table, by element type; null for ids
// a face set cannot have.
twAttribute* CreateFaceAttribute(int id, uint32_t count)
{
  switch (id) {
    case twTriSetImpl::kVertices:
    case twTriSetImpl::kNeighbours:
    case twTriSetImpl::kCornerUVsA:
    case twTriSetImpl::kCornerUVsB: return new twAttributeImpl<twLong3>(count);
    case twTriSetImpl::kNormals:
    case 34: return new twAttributeImpl<twVec3f>(count);
    case 32: return new twAttributeImpl<TData32>(count);
    case 33: return new twAttributeImpl<float>(count);
    case 35: return new twAttributeImpl<unsigned char>(count);
    case twTriSetImpl::kQuadLinks:
    case 37: return new twAttributeImpl<int32_t>(count);
    default: return nullptr;
  }
}

// Puts the smaller index first, so an edge compares equal whichever way a face runs along it.
std::pair<int, int> Sorted(int a, int b) { return a < b ? std::pair{a, b} : std::pair{b, a}; }

}  // namespace

twTriSetImpl::twTriSetImpl(twApp* app, uint32_t ownerTypeCode, uint32_t kind)
    : twIndexedSetImpl(app, kAttributeSlots, ownerTypeCode, kind)
{
}

twTriSetImpl::~twTriSetImpl()
{
  holes_.clear();
  selectedHoles_.clear();
  lists_.Release();
}

// --- Faces ------------------------------------------------------------------------------------------

void twTriSetImpl::SetFaceVertices(int face, const int v[3])
{
  NoteChange();
  auto* triple = static_cast<twLong3*>(GetAttributeData(kVertices));
  triple[face] = twLong3{{v[0], v[1], v[2]}};
}

// The pointer leads straight into the attribute array, with no check of the face index or of the
// array's presence.
const int* twTriSetImpl::GetFaceVertices(int face)
{
  return static_cast<twLong3*>(GetAttributeData(kVertices))[face].v;
}

void twTriSetImpl::SetFaceNeighbour(int face, int corner, int value)
{
  NoteChange();
  GetFaceNeighbours(face)[corner] = value;
}

// The entries can be written through this pointer; ReplaceNeighbour and ClearNeighbourEntries
// change them that way. A negative entry means no face lies across that edge.
int* twTriSetImpl::GetFaceNeighbours(int face)
{
  return static_cast<twLong3*>(GetAttributeData(kNeighbours))[face].v;
}

// --- Quads ------------------------------------------------------------------------------------------

bool twTriSetImpl::GetQuadInfo(int face, bool* isFirst)
{
  // Without a link array no face is part of a quad. isFirst is written only when the answer is
  // true, so callers must not read it after false.
  if (face < 0 || !HasAttribute(kQuadLinks))
    return false;
  const int link = GetQuadLink(face);
  if (link == -1)
    return false;
  if (isFirst)
    *isFirst = (static_cast<uint32_t>(link) & kQuadSecondMask) == 0;
  return true;
}

int* twTriSetImpl::GetQuadVertices(int out[4], int face)
{
  // The face must have a partner: -1 has all bits set and would be decoded as a second half with a
  // meaningless partner index.
  const uint32_t link = static_cast<uint32_t>(GetQuadLink(face));
  const bool first = (link & kQuadSecondMask) == 0;
  const int second = first ? static_cast<int>(link & kQuadPartnerMask) : face;
  const int firstFace = first ? face : static_cast<int>(link & kQuadPartnerMask);
  // Either half gives the same result: the second face's three corners, then corner 1 of the
  // first. With second (5,6,7) and first (7,8,5) the quad is 5,6,7,8. This relies on corner 1 of
  // the first face being the one off the shared diagonal.
  const int* s = GetFaceVertices(second);
  out[0] = s[0];
  out[1] = s[1];
  out[2] = s[2];
  out[3] = GetFaceVertices(firstFace)[1];
  return out;
}

int* twTriSetImpl::GetQuadOppositeEdge(int out[2], int face, int x, int y)
{
  int q[4];
  GetQuadVertices(q, face);
  const std::pair<int, int> sides[4] = {Sorted(q[0], q[1]), Sorted(q[1], q[2]), Sorted(q[2], q[3]), Sorted(q[3], q[0])};
  // The sides are sorted but the given edge is not, so x has to be the smaller index. For quad
  // 5,6,7,8 the edge (5,8) matches side 3 and yields side 1, which is (6,7). An edge that matches
  // nothing yields side 2's opposite number, side 0.
  const std::pair<int, int> given(x, y);
  int opposite = 0;
  for (int k = 0; k < 4; ++k)
    if (sides[k] == given) {
      opposite = (k + 2) % 4;
      break;
    }
  out[0] = sides[opposite].first;
  out[1] = sides[opposite].second;
  return out;
}

int* twTriSetImpl::GetQuadDiagonal(int out[2], int face)
{
  int q[4];
  GetQuadVertices(q, face);
  // GetQuadVertices places the ends of the shared edge at positions 0 and 2, so the diagonal needs
  // no look at the neighbours.
  const auto diagonal = Sorted(q[0], q[2]);
  out[0] = diagonal.first;
  out[1] = diagonal.second;
  return out;
}

// Kept for its place in the table: the four values stay as they are.
int* twTriSetImpl::QuadUnused(int out[4], int) { return out; }

void twTriSetImpl::SetQuadPartners(int first, int second)
{
  NoteChange();
  if (!IsElementUsed(first) || !IsElementUsed(second))
    return;
  // Does nothing to links already stored, since CreateAttribute returns early for an existing
  // array; a new one starts with -1 throughout.
  CreateAttribute(kQuadLinks);
  SetQuadLink(first, second);
  // The top bit marks the second half. Pairing 4 and 9 stores 9 at face 4 and 0x80000004 at face
  // 9, so each half can find the other and tell which one it is.
  SetQuadLink(second, static_cast<int>(static_cast<uint32_t>(first) | 0x80000000u));
}

int twTriSetImpl::GetQuadPartner(int face)
{
  if (face < 0 || !HasAttribute(kQuadLinks))
    return face;
  const int link = GetQuadLink(face);
  // Only the first half answers with its partner; a second half or an unpaired face answers with
  // itself. With 4 and 9 paired, both 4 and 9 give 9.
  if (link == -1 || (static_cast<uint32_t>(link) & kQuadSecondMask))
    return face;
  return link;
}

// Clears one side only. The partner's own link still points here until it is cleared as well.
void twTriSetImpl::ClearQuadLink(int face) { SetQuadLink(face, -1); }

void twTriSetImpl::SetQuadLink(int face, int value)
{
  NoteChange();
  static_cast<int32_t*>(GetAttributeData(kQuadLinks))[face] = value;
}

int twTriSetImpl::GetQuadLink(int face) { return static_cast<int32_t*>(GetAttributeData(kQuadLinks))[face]; }

// --- Corners and stepping ---------------------------------------------------------------------------

int twTriSetImpl::GetCornerIndex(int face, int vertex) { return CornerOf(GetFaceVertices(face), vertex); }

// Edge k runs from corner k to the next, so corner 2 wraps round to corner 0. The result is sorted
// and no longer tells the face's direction; a corner outside 0 to 2 gives -1, -1.
int* twTriSetImpl::GetFaceEdge(int out[2], int face, int corner)
{
  if (corner < 0 || corner > 2) {
    out[0] = out[1] = -1;
    return out;
  }
  const int* v = GetFaceVertices(face);
  const auto edge = Sorted(v[corner], v[(corner + 1) % 3]);
  out[0] = edge.first;
  out[1] = edge.second;
  return out;
}

const int* twTriSetImpl::GetAdjacentVertices(int element, int vertex)
{
  // The result lives in a member buffer that the next call overwrites, so copy the pair before
  // asking again.
  pair_[0] = pair_[1] = -1;
  if (element >= 0) {
    if (!IsElementUsed(element))
      return nullptr;
    const int* v = GetFaceVertices(element);
    for (int k = 0; k < 3; ++k)
      if (v[k] == vertex) {
        // Following vertex first, preceding one second; the hole branch below keeps the same order
        // along its own ring.
        pair_[0] = v[(k + 1) % 3];
        pair_[1] = v[(k + 2) % 3];
        return pair_;
      }
    return nullptr;
  }
  const twHole* hole = GetHole(element);
  if (!hole)
    return nullptr;
  const int n = static_cast<int>(hole->vertices.size());
  for (int i = 0; i < n; ++i)
    if (hole->vertices[i] == vertex) {
      pair_[0] = hole->vertices[(i + 1) % n];
      // Adding n keeps the index from going negative at i = 0, where the preceding vertex is the
      // last of the ring.
      pair_[1] = hole->vertices[(i + n - 1) % n];
      return pair_;
    }
  return nullptr;
}

int twTriSetImpl::GetOppositeVertex(int face, int vertex)
{
  if (face < 0)
    return -1;
  const int* v = GetFaceVertices(face);
  const int* e = GetFaceNeighbours(face);
  int across, p, q;
  // Picks the edge that does not touch the vertex. In face (1,2,3), vertex 1 selects edge 2-3 and
  // entry 1; if the face across is (3,2,7), the answer is 7. A vertex that is not in the face is
  // handled as corner 2.
  if (vertex == v[0])
    across = e[1], p = v[1], q = v[2];
  else if (vertex == v[1])
    across = e[2], p = v[2], q = v[0];
  else
    across = e[0], p = v[0], q = v[1];
  // Covers both an unset entry and a hole id, neither of which has a third corner to offer.
  if (across < 0)
    return -1;
  const int* w = GetFaceVertices(across);
  for (int k = 0; k < 3; ++k)
    if (w[k] != p && w[k] != q)
      return w[k];
  return -1;
}

// Returns the raw entry across from the vertex, which may be a hole id or -1 as well as a face.
int twTriSetImpl::GetOppositeNeighbour(int face, int vertex)
{
  const int* v = GetFaceVertices(face);
  const int* e = GetFaceNeighbours(face);
  if (vertex == v[0])
    return e[1];
  if (vertex == v[1])
    return e[2];
  return e[0];
}

// Answers with the element across the edge that leaves the vertex in the order of this face or
// ring. GetNeighbourToVertex is its counterpart for the edge that arrives.
int twTriSetImpl::GetNeighbourFromVertex(int element, int vertex)
{
  if (element >= 0) {
    const int* v = GetFaceVertices(element);
    const int* e = GetFaceNeighbours(element);
    if (vertex == v[0])
      return e[0];
    if (vertex == v[1])
      return e[1];
    if (vertex == v[2])
      return e[2];
    return -1;
  }
  const twHole* hole = GetHole(element);
  if (!hole)
    return -1;
  const int n = static_cast<int>(hole->vertices.size());
  for (int i = 0; i < n; ++i)
    if (hole->vertices[i] == vertex)
      return hole->faces[i];
  // Reached when the vertex is not on the ring: the whole ring is printed before the lookup fails.
  for (int j = 0; j < n; ++j)
    std::printf("Hole %d %d\n", hole->vertices[j], hole->faces[j]);
  return -1;
}

int twTriSetImpl::GetNeighbourToVertex(int element, int vertex)
{
  if (element >= 0) {
    const int* v = GetFaceVertices(element);
    const int* e = GetFaceNeighbours(element);
    if (vertex == v[0])
      return e[2];
    if (vertex == v[1])
      return e[0];
    // Unlike GetNeighbourFromVertex, the face branch does not verify the last corner: a foreign
    // vertex gets the answer for corner 2.
    return e[1];
  }
  const twHole* hole = GetHole(element);
  if (!hole)
    return -1;
  const int n = static_cast<int>(hole->vertices.size());
  // Entry i belongs to the edge leaving vertex i, so the arriving edge is one entry back, and the
  // first vertex wraps to the last entry.
  for (int i = 0; i < n; ++i)
    if (hole->vertices[i] == vertex)
      return hole->faces[i == 0 ? n - 1 : i - 1];
  return -1;
}

// A vertex outside the face is treated as corner 2 and gives corner 0, so the caller has to know
// the vertex belongs here.
int twTriSetImpl::NextVertexInFace(int face, int vertex)
{
  const int* v = GetFaceVertices(face);
  if (vertex == v[0])
    return v[1];
  if (vertex == v[1])
    return v[2];
  return v[0];
}

int twTriSetImpl::PrevVertexInFace(int face, int vertex)
{
  const int* v = GetFaceVertices(face);
  if (vertex == v[0])
    return v[2];
  if (vertex == v[1])
    return v[0];
  return v[1];
}

namespace {

// The positions of `old` in a cyclic list of n entries; the earlier and the
// later of two cyclically consecutive matches, or the single match twice.
template <class At>
bool FindReplaced(int n, At at, int oldValue, bool later, int* position)
{
  int matches[3] = {-1, -1, -1};
  int count = 0;
  for (int k = 0; k < n && count < 3; ++k)
    if (at(k) == oldValue)
      matches[count++] = k;
  if (count == 0)
    return false;
  if (count == 1) {
    *position = matches[0];
    return true;
  }
  // Two (or, on a face, three) matches: the cyclic pair decides.  On a face
  // with all three entries the pair is (2, 0).
  int first = matches[0], second = matches[1];
  // Matches at both ends of the list are neighbours across the wrap, so the last position is the
  // earlier one. Entries (7,4,7) searched for 7 give position 2 as earlier and 0 as later, while
  // (7,7,4) gives 0 and 1.
  if (count == 3 || (first == 0 && second == n - 1)) {
    first = n - 1;
    second = 0;
  } else if (second != first + 1) {
    // Two matches that do not touch leave no earlier or later one to choose, so nothing is
    // replaced.
    return false;
  }
  *position = later ? second : first;
  return true;
}

}  // namespace

// The same neighbour can appear twice when two elements share two consecutive edges; `later` says
// which of the two entries to change. If the old value is absent or the hole is unknown, nothing
// changes and the caller is not told.
void twTriSetImpl::ReplaceNeighbour(int element, int oldValue, int newValue, bool later)
{
  int position = -1;
  if (element >= 0) {
    int* e = GetFaceNeighbours(element);
    if (FindReplaced(3, [&](int k) { return e[k]; }, oldValue, later, &position))
      e[position] = newValue;
    return;
  }
  if (twHole* hole = GetHole(element)) {
    const int n = static_cast<int>(hole->faces.size());
    if (FindReplaced(n, [&](int k) { return hole->faces[k]; }, oldValue, later, &position))
      hole->faces[position] = newValue;
  }
}

void twTriSetImpl::ReplaceNeighbourEarlier(int element, int oldValue, int newValue)
{
  ReplaceNeighbour(element, oldValue, newValue, false);
}

void twTriSetImpl::ReplaceNeighbourLater(int element, int oldValue, int newValue)
{
  ReplaceNeighbour(element, oldValue, newValue, true);
}

// Detaches an element from its surroundings without changing its vertices. A hole's face list
// keeps its length, so it still lines up with the vertex list.
void twTriSetImpl::ClearNeighbourEntries(int element)
{
  if (element >= 0) {
    int* e = GetFaceNeighbours(element);
    e[0] = e[1] = e[2] = -1;
    return;
  }
  if (twHole* hole = GetHole(element))
    for (int& f : hole->faces)
      f = -1;
}

// --- Per-face 32-bit value --------------------------------------------------------------------------

void twTriSetImpl::SetFaceAttr32(int face, const int* value)
{
  NoteChange();
  static_cast<TData32*>(GetAttributeData(32))[face].word = static_cast<uint32_t>(*value);
}

int* twTriSetImpl::GetFaceAttr32(int* out, int face)
{
  *out = static_cast<int>(static_cast<TData32*>(GetAttributeData(32))[face].word);
  return out;
}

void* twTriSetImpl::GetFaceAttr32Data() { return GetAttributeData(32); }

// --- Holes ------------------------------------------------------------------------------------------

int twTriSetImpl::NewHoleId()
{
  // The map is ordered, so the first gap in the run of ids from the
  // smallest one is found in one pass without a lookup per candidate.
  uint32_t id = 0x80000000u;
  // With 0x80000000, 0x80000001 and 0x80000003 taken, the loop stops at 0x80000002. The id is not
  // reserved: until a hole is stored under it, another call returns the same one.
  for (auto it = holes_.lower_bound(id); it != holes_.end() && it->first == id; ++it)
    ++id;
  return static_cast<int>(id);
}

void twTriSetImpl::EraseHole(int hole)
{
  NoteChange();
  holes_.erase(static_cast<uint32_t>(hole));
}

void twTriSetImpl::AddHole(int hole, const std::deque<int>& vertices, const std::deque<int>& faces)
{
  NoteChange();
  // An existing hole with this id is overwritten and its selected flag reset. Both lists should
  // have equal length, because faces[i] is looked up by the position of vertices[i].
  twHole& record = holes_[static_cast<uint32_t>(hole)];
  record.vertices = vertices;
  record.faces = faces;
  record.selected = false;
  record.curveObjectId = -1;
}

int twTriSetImpl::GetNumHoles() { return static_cast<int>(holes_.size()); }

int twTriSetImpl::GetFirstHoleId(int* out)
{
  const int id = holes_.empty() ? -1 : static_cast<int>(holes_.begin()->first);
  if (out)
    *out = id;
  return id;
}

int twTriSetImpl::GetNextHoleId(int* inout)
{
  int next = -1;
  // Ids come in ascending unsigned order and -1 ends the walk. The current hole must still be
  // present: if it was erased before stepping, the lookup fails and the walk stops early.
  auto it = holes_.find(static_cast<uint32_t>(*inout));
  if (it != holes_.end() && ++it != holes_.end())
    next = static_cast<int>(it->first);
  *inout = next;
  return next;
}

twHoleSignature twTriSetImpl::GetHoleSignature(int hole)
{
  twHoleSignature signature{0, 0xFFFFFFFFu};
  const twHole* record = GetHole(hole);
  if (!record)
    return signature;
  signature.count = static_cast<int>(record->vertices.size());
  // Neither value depends on where the ring starts: 9,4,12 and 4,12,9 both give count 3 and
  // smallest 4. An unknown hole keeps count 0 and 0xFFFFFFFF.
  for (int v : record->vertices)
    signature.smallest = std::min(signature.smallest, static_cast<uint32_t>(v));
  return signature;
}

twHole* twTriSetImpl::GetHole(int hole)
{
  // Looks up without inserting, unlike the bracket access used by AddHole, so asking for an
  // unknown id leaves the map as it was.
  const auto it = holes_.find(static_cast<uint32_t>(hole));
  return it == holes_.end() ? nullptr : &it->second;
}

int twTriSetImpl::GetNumSelectedHoles() { return static_cast<int>(selectedHoles_.size()); }

void twTriSetImpl::ClearHoleSelection()
{
  // The hole tools clear on every exit; with nothing selected the faces'
  // drawings stay valid.
  if (selectedHoles_.empty())
    return;
  NoteChange();
  for (int id : selectedHoles_)
    if (twHole* hole = GetHole(id))
      hole->selected = false;
  selectedHoles_.clear();
}

bool twTriSetImpl::IsHoleSelected(int hole) { return selectedHoles_.count(hole) != 0; }

void twTriSetImpl::SelectHoles(const std::set<int>& holes)
{
  NoteChange();
  // Adds to the current selection; earlier selected holes stay selected.
  for (int id : holes)
    SelectHole(id);
}

void twTriSetImpl::SelectHole(int hole)
{
  NoteChange();
  // Selection is held twice, as a flag in the record and as an id in the set. IsHoleSelected and
  // the count read the set, so both must change together.
  if (twHole* record = GetHole(hole))
    record->selected = true;
  selectedHoles_.insert(hole);
}

void twTriSetImpl::DeselectHoles(const std::set<int>& holes)
{
  NoteChange();
  for (int id : holes)
    DeselectHole(id);
}

int twTriSetImpl::DeselectHole(int hole)
{
  NoteChange();
  if (twHole* record = GetHole(hole))
    record->selected = false;
  // Gives 1 if the hole was in the selection and 0 if it was not.
  return static_cast<int>(selectedHoles_.erase(hole));
}

bool twTriSetImpl::IsVertexOnHole(int vertex, int element)
{
  // Faces are accepted too, in which case the test is whether the vertex is one of the three
  // corners.
  if (element >= 0)
    return GetCornerIndex(element, vertex) >= 0;
  const twHole* hole = GetHole(element);
  if (!hole)
    return false;
  for (int v : hole->vertices)
    if (v == vertex)
      return true;
  return false;
}

// These four create an empty hole when the id is unknown. Vertices and faces grow separately, so
// callers must pair the calls to keep both lists aligned.
void twTriSetImpl::PrependHoleVertex(int hole, int vertex) { holes_[static_cast<uint32_t>(hole)].vertices.push_front(vertex); }
void twTriSetImpl::PrependHoleFace(int hole, int face) { holes_[static_cast<uint32_t>(hole)].faces.push_front(face); }
void twTriSetImpl::AppendHoleVertex(int hole, int vertex) { holes_[static_cast<uint32_t>(hole)].vertices.push_back(vertex); }
void twTriSetImpl::AppendHoleFace(int hole, int face) { holes_[static_cast<uint32_t>(hole)].faces.push_back(face); }

twPointListRecord* twTriSetImpl::GetChunkedRecord(int face) { return lists_.Record(face, static_cast<int>(Capacity())); }

// --- Base overrides ---------------------------------------------------------------------------------

void twTriSetImpl::Clear()
{
  NoteChange();
  holes_.clear();
  selectedHoles_.clear();
  ownerValue_ = 0;
  twIndexedSetImpl::Clear();
}

// A face set keeps no box of its own: the stored one is answered.
void twTriSetImpl::GetBoundingBox(twBox3f& out, int) { twComplexObjectAdaptor::GetBoundingBox(out, 0); }

void twTriSetImpl::SelectElement(int face, bool skipHidden)
{
  NoteChange();
  if (skipHidden && IsElementHidden(face))
    return;
  // The base is told to skip hidden faces in either case. The caller's flag therefore decides just
  // one thing: whether a hidden face also keeps its partner from being selected.
  twIndexedSetImpl::SelectElement(face, true);
  if (face >= 0 && HasAttribute(kQuadLinks)) {
    const int link = GetQuadLink(face);
    // Masking off the mark gives the partner from either half. The call goes to the base method,
    // so the two halves do not keep selecting each other.
    if (link != -1)
      twIndexedSetImpl::SelectElement(static_cast<int>(static_cast<uint32_t>(link) & kQuadPartnerMask), true);
  }
}

// The faces that a selection of `faces` takes in, as SelectElement picks
// them one by one: a hidden face stays out only when asked, and the quad
// partner of every face that was not skipped comes along.
template <class Faces>
static std::vector<int> WithQuadPartners(twTriSetImpl& set, const Faces& faces, bool skipHidden)
{
  std::vector<int> taken;
  // Each face brings at most one partner, so twice the input is enough room.
  taken.reserve(faces.size() * 2);
  for (int face : faces) {
    if (skipHidden && set.IsElementHidden(face))
      continue;
    taken.push_back(face);
    if (face >= 0) {
      // Reads the link array directly; both callers check that it exists first. If 4 and 9 are
      // partners and both are given, the result is 4,9,9,4, so duplicates can occur.
      const int link = set.GetQuadLink(face);
      if (link != -1)
        taken.push_back(static_cast<int>(static_cast<uint32_t>(link) & twTriSetImpl::kQuadPartnerMask));
    }
  }
  return taken;
}

void twTriSetImpl::SelectElementList(const std::vector<int>& faces, bool skipHidden)
{
  NoteChange();
  // Hidden faces are never selected in a face set, whatever the caller asks.
  if (!HasAttribute(kQuadLinks))
    twIndexedSetImpl::SelectElementList(faces, true);
  else
    twIndexedSetImpl::SelectElementList(WithQuadPartners(*this, faces, skipHidden), true);
}

void twTriSetImpl::SelectElementSet(const twElementSet& faces, bool skipHidden)
{
  NoteChange();
  if (!HasAttribute(kQuadLinks))
    twIndexedSetImpl::SelectElementSet(faces, true);
  else
    twIndexedSetImpl::SelectElementList(WithQuadPartners(*this, faces, skipHidden), true);
}

void twTriSetImpl::DeselectElement(int face)
{
  NoteChange();
  twIndexedSetImpl::DeselectElement(face);
  // Deselecting one half releases the other too, which keeps a quad from staying half selected.
  if (face >= 0 && HasAttribute(kQuadLinks)) {
    const int link = GetQuadLink(face);
    if (link != -1)
      twIndexedSetImpl::DeselectElement(static_cast<int>(static_cast<uint32_t>(link) & kQuadPartnerMask));
  }
}

void twTriSetImpl::ValidateElementSelection()
{
  NoteChange();
  ClearSelectionChanges();
  twElementSet* selection = GetSelectedElements();
  std::vector<int> unused;
  // Unused faces are gathered first and erased afterwards, so the set is not altered while it is
  // being walked.
  for (int face : *selection)
    if (!IsElementUsed(face))
      unused.push_back(face);
  selection->EraseList(unused);
}

bool twTriSetImpl::CreateAttribute(int id)
{
  // Not an array: every creation builds the store anew.
  if (id == kLists) {
    lists_.Build(static_cast<int>(Capacity()));
    return true;
  }
  // The base table covers ids 0 to 26; the ids above it are built by CreateFaceAttribute.
  if (id >= 0 && id <= 26)
    return twIndexedSetImpl::CreateAttribute(id);
  if (HasAttribute(id))
    return true;
  twAttribute* made = CreateFaceAttribute(id, Capacity());
  if (!made)
    return false;
  if (!InstallAttribute(id, made))
    return false;
  // A fresh link array means "no partner" for every face.
  if (id == kQuadLinks) {
    auto* links = static_cast<int32_t*>(GetAttributeData(kQuadLinks));
    // A zero entry would not do as a default, since it reads as a first half whose partner is face
    // 0.
    for (uint32_t f = 0; f < Capacity(); ++f)
      links[f] = -1;
  }
  return true;
}

bool twTriSetImpl::DeleteAttribute(int id)
{
  if (id == kLists) {
    lists_.Release();
    return true;
  }
  return twIndexedSetImpl::DeleteAttribute(id);
}

int twTriSetImpl::AddElement()
{
  const int face = twIndexedSetImpl::AddElement();
  // Resets the link so that the new face does not start out paired through a value left in its
  // slot.
  if (face >= 0 && HasAttribute(kQuadLinks))
    SetQuadLink(face, -1);
  return face;
}
