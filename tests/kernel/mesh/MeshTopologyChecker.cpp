/*
 * Decides whether the faces, vertices and holes of a mesh agree with one another, and answers with
 * a gtest result that lists the faults. Both CheckTopology overloads hand their vertex and face
 * sets to CheckSets, which makes three passes: over the faces, the holes and then the vertices.
 * The face pass also counts the faces at each vertex, and the vertex pass needs these counts to
 * tell whether a fan is whole. Faults are gathered in a Report so that one run shows several; only
 * a missing set or attribute ends the check at once.
 */
#include "MeshTopologyChecker.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTriSetImpl.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// What the kernel mesh keeps where, as every module sees it through the
// face and point sets.
constexpr int kFaceVertices = 27;
constexpr int kFaceNeighbours = 28;
constexpr int kFirstFaces = 97;
constexpr int kInteriorBit = 7;
// Ties the literals to the kernel's own constants, so that a change on either side stops the build
// instead of making the checker read another attribute.
static_assert(kFaceVertices == twTriSetImpl::kVertices && kFaceNeighbours == twTriSetImpl::kNeighbours);
static_assert(kFirstFaces == twTriMeshImpl::kFirstFaces && kInteriorBit == twTriMeshImpl::kInteriorBit);

// The corner k of face t whose edge runs from a to b, -1 when none.
int EdgeCorner(const int* t, int a, int b)
{
  for (int k = 0; k < 3; ++k)
    if (t[k] == a && t[(k + 1) % 3] == b)
      return k;
  return -1;
}

int CornerOf(const int* t, int v)
{
  for (int k = 0; k < 3; ++k)
    if (t[k] == v)
      return k;
  return -1;
}

// Collects faults as lines of text. Each one is counted, but only the first kShown are written, so
// a badly broken mesh still gives a short message with the true total.
class Report {
public:
  template <class... Parts>
  void Fail(const Parts&... parts)
  {
    if (++failures_ > kShown)
      return;
    (text_ << ... << parts);
    text_ << '\n';
  }
  ::testing::AssertionResult Result() const
  {
    if (failures_ == 0)
      return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure() << failures_ << " topology fault(s):\n" << text_.str();
    if (failures_ > kShown)
      result << "...\n";
    return result;
  }

private:
  static constexpr int kShown = 12;
  int failures_ = 0;
  std::ostringstream text_;
};

::testing::AssertionResult CheckSets(twPointSet* vertices, twTriSet* faces)
{
  Report report;
  if (!vertices || !faces)
    return ::testing::AssertionFailure() << "the mesh has no vertex set or no face set";
  const int faceCount = faces->GetNumElements();
  const int vertexCount = vertices->GetNumElements();
  // Without live faces the check passes before the attributes are asked for, and the vertices are
  // not looked at.
  if (faces->GetNumLiveElements() == 0)
    return ::testing::AssertionSuccess();
  if (!faces->HasAttribute(kFaceVertices) || !faces->HasAttribute(kFaceNeighbours) ||
      !vertices->HasAttribute(kFirstFaces))
    return ::testing::AssertionFailure() << "vertex triples, neighbour entries or first faces are missing";

  // The range test comes first, so an index read from a damaged entry never reaches IsElementUsed
  // out of bounds.
  const auto liveFace = [&](int f) { return f >= 0 && f < faceCount && faces->IsElementUsed(f); };
  std::vector<int> valence(static_cast<size_t>(vertexCount), 0);

  for (int f = 0; f < faceCount; ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    const int* e = faces->GetFaceNeighbours(f);
    bool validVertices = t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
    for (int k = 0; k < 3; ++k)
      validVertices = validVertices && t[k] >= 0 && t[k] < vertexCount && vertices->IsElementUsed(t[k]);
    if (!validVertices) {
      report.Fail("face ", f, " has vertices (", t[0], ", ", t[1], ", ", t[2], "): not three distinct live vertices");
      // A face with bad vertices adds nothing to the valences and its neighbour entries are not
      // read, since its vertex numbers may not be usable as indices.
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      ++valence[static_cast<size_t>(t[k])];
      const int a = t[k], b = t[(k + 1) % 3];
      // Entry k belongs to the edge from corner k to corner k + 1. Its value is a face when 0 or
      // more, -1 when unlinked, and a hole id when below -1.
      if (e[k] == -1) {
        report.Fail("face ", f, " edge ", k, " (", a, "->", b, ") is not linked");
      } else if (e[k] >= 0) {
        if (!liveFace(e[k])) {
          report.Fail("face ", f, " edge ", k, " names face ", e[k], ", which is not live");
          continue;
        }
        // Two faces that share an edge run along it in opposite directions, so the neighbour is
        // searched for b->a and its entry there must lead back to f.
        const int j = EdgeCorner(faces->GetFaceVertices(e[k]), b, a);
        if (j < 0)
          report.Fail("face ", f, " edge ", k, " (", a, "->", b, ") names face ", e[k], ", which lacks edge ", b, "->", a);
        else if (faces->GetFaceNeighbours(e[k])[j] != f)
          report.Fail("face ", f, " edge ", k, " names face ", e[k], ", whose entry for that edge is ",
                      faces->GetFaceNeighbours(e[k])[j]);
      } else {
        const twHole* hole = faces->GetHole(e[k]);
        if (!hole) {
          report.Fail("face ", f, " edge ", k, " names hole ", e[k], ", which has no record");
          continue;
        }
        const size_t n = hole->vertices.size();
        bool listed = false;
        // Hole lists run against the face's direction: for the face edge a->b, entry i holds b and
        // entry i + 1 holds a. The modulo joins the last entry to the first.
        for (size_t i = 0; i < n && i < hole->faces.size() && !listed; ++i)
          listed = hole->faces[i] == f && hole->vertices[i] == b && hole->vertices[(i + 1) % n] == a;
        if (!listed)
          report.Fail("face ", f, " edge ", k, " (", a, "->", b, ") names hole ", e[k],
                      ", whose lists do not hold the face at that edge");
      }
    }
  }

  // The face pass sees only holes that some face names. This pass starts from the hole records,
  // and so also finds list entries whose face does not point back.
  int id = 0;
  for (faces->GetFirstHoleId(&id); id != faces->GetHoleEndId(); faces->GetNextHoleId(&id)) {
    const twHole* hole = faces->GetHole(id);
    const size_t n = hole->vertices.size();
    // Rejecting empty lists and lists of unequal length here keeps the modulo and the indexing of
    // both lists below within bounds.
    if (n == 0 || hole->faces.size() != n) {
      report.Fail("hole ", id, " has ", n, " vertices and ", hole->faces.size(), " faces");
      continue;
    }
    for (size_t i = 0; i < n; ++i) {
      const int f = hole->faces[i];
      const int from = hole->vertices[(i + 1) % n], to = hole->vertices[i];
      if (!liveFace(f)) {
        report.Fail("hole ", id, " entry ", i, " names face ", f, ", which is not live");
        continue;
      }
      const int k = EdgeCorner(faces->GetFaceVertices(f), from, to);
      if (k < 0)
        report.Fail("hole ", id, " entry ", i, ": face ", f, " lacks edge ", from, "->", to);
      else if (faces->GetFaceNeighbours(f)[k] != id)
        report.Fail("hole ", id, " entry ", i, ": face ", f, " edge ", k, " holds ", faces->GetFaceNeighbours(f)[k]);
    }
  }

  for (int v = 0; v < vertexCount; ++v) {
    if (!vertices->IsElementUsed(v))
      continue;
    const int first = static_cast<int>(vertices->GetChannelValue(v));
    const int count = valence[static_cast<size_t>(v)];
    // No counted face holds this vertex, so its first face must be -1, and there is no fan to
    // walk.
    if (count == 0) {
      if (first != -1)
        report.Fail("vertex ", v, " has no faces but first face ", first);
      continue;
    }
    if (!liveFace(first) || CornerOf(faces->GetFaceVertices(first), v) < 0) {
      report.Fail("vertex ", v, " has first face ", first, ", which does not hold it");
      continue;
    }
    // Clockwise through the entries of the edges starting at v; on an open
    // fan also counter-clockwise, through the edges ending at v.
    int reached = 1;
    bool closed = false;
    // The bound on reached ends a walk that circles without coming back to the first face: it
    // stops at count + 1, which is then reported as a mismatch.
    for (int current = first; reached <= count;) {
      const int next = faces->GetFaceNeighbours(current)[CornerOf(faces->GetFaceVertices(current), v)];
      if (next < 0)
        break;
      if (next == first) {
        closed = true;
        break;
      }
      if (!liveFace(next) || CornerOf(faces->GetFaceVertices(next), v) < 0)
        break;
      current = next;
      ++reached;
    }
    // An open fan may have its first face anywhere, so the faces on the other side of it are added
    // to the same count.
    if (!closed)
      for (int current = first; reached <= count;) {
        const int* t = faces->GetFaceVertices(current);
        // Corner + 2 is the corner before v, whose entry belongs to the edge ending at v. For v at
        // corner 0 that is entry 2.
        const int next = faces->GetFaceNeighbours(current)[(CornerOf(t, v) + 2) % 3];
        if (next < 0 || !liveFace(next) || CornerOf(faces->GetFaceVertices(next), v) < 0)
          break;
        current = next;
        ++reached;
      }
    // Too few faces reached means that the vertex joins separate fans or that a link is broken.
    if (reached != count)
      report.Fail("vertex ", v, ": its fan reaches ", reached, " of its ", count, " faces");
    if (vertices->TestElementFlagBit(v, kInteriorBit) != closed)
      report.Fail("vertex ", v, ": the interior mark says ", closed ? "open" : "closed", ", the fan is ",
                  closed ? "closed" : "open");
  }
  return report.Result();
}

}  // namespace

::testing::AssertionResult CheckTopology(twTriMeshImpl& mesh) { return CheckSets(mesh.VertexSet(), mesh.FaceSet()); }

::testing::AssertionResult CheckTopology(twTriMesh& mesh)
{
  // Point set slot 0 is the one that holds the mesh's vertices.
  return CheckSets(mesh.GetPointSetSlot(0), mesh.GetTriSet());
}
