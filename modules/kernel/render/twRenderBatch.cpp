/*
 * Replays recorded geometry from GL buffers. The first Draw calls Upload, which moves the streams
 * and indices into buffers and takes a share in the object arrays' copies; each Draw then binds
 * and draws the runs in order and sets the final current attributes. A face filter switches
 * DrawRun from the index buffer to index lists built on the spot, which is why indices_ and faces_
 * stay in memory. ReleaseGL or ForgetGL ends a batch's drawing life, since Upload runs once and
 * its sources are gone by then.
 */
#include "twRenderBatch.h"

#include "twObjectArrayBuffers.h"
#include "twPointSet.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

namespace {

const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Per-face filter answers, asked once per run of vertices of one face.
class FilterMemo {
public:
  // Keeps a reference, so the filter must outlive the memo. Just the last answer is held: faces 5,
  // 5, 7, 7, 5 ask the filter three times.
  explicit FilterMemo(const twRenderBatch::FaceFilter& filter) : filter_(filter) {}
  bool operator()(int face)
  {
    if (face != last_) {
      last_ = face;
      passes_ = filter_(face);
    }
    return passes_;
  }

private:
  const twRenderBatch::FaceFilter& filter_;
  int last_ = -2;
  bool passes_ = true;
};

// One attribute of a run, by where its values come from: an array of the
// buffers (point sets the array's place), one value for the whole run
// (send sets it), or GL's current value left as the run found it.
template <class Point, class Send>
void BindAttribute(twRenderBatch::Source source, GLenum array, Point point, Send send)
{
  switch (source) {
    case twRenderBatch::Source::PerVertex:
      point();
      glEnableClientState(array);
      break;
    case twRenderBatch::Source::Constant:
      glDisableClientState(array);
      send();
      break;
    case twRenderBatch::Source::Inherited:
      glDisableClientState(array);
      break;
  }
}

}  // namespace

twRenderBatch::~twRenderBatch()
{
  // Buffers still named here belong to a context that is not known to be
  // current; their owner released or forgot them before.  Shared copies
  // that this batch would be the last to hold are left to their context
  // rather than deleted in another one.
  if (objects_ && objects_.use_count() == 1)
    objects_->Forget();
}

void twRenderBatch::Upload()
{
  // Set whatever follows, so a batch with nothing to upload is not tried again at each Draw.
  uploaded_ = true;
  if (!indices_.empty() && arrays_.positions) {
    objects_ = twObjectArrayBuffers::For(arrays_);
    objects_->Provide(arrays_, usesNormalArray_, usesColourArray_);
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STATIC_DRAW);
    glBytes_ += indices_.size() * sizeof(uint32_t);
  }
  if (!positions_.empty()) {
    // The four streams lie end to end in one buffer. For 100 vertices with normals but no colours
    // or texture coordinates, normals start at byte 1200, the colour and texture coordinate
    // offsets both come to 2400, and so does the total.
    streamNormalOffset_ = positions_.size() * sizeof(float);
    streamColourOffset_ = streamNormalOffset_ + normals_.size() * sizeof(float);
    streamTexCoordOffset_ = streamColourOffset_ + colours_.size() * sizeof(float);
    const size_t total = streamTexCoordOffset_ + texCoords_.size() * sizeof(float);
    glGenBuffers(1, &streamBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total), nullptr, GL_STATIC_DRAW);
    auto put = [](size_t offset, const std::vector<float>& data) {
      if (!data.empty())
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset),
                        static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
    };
    put(0, positions_);
    put(streamNormalOffset_, normals_);
    put(streamColourOffset_, colours_);
    put(streamTexCoordOffset_, texCoords_);
    glBytes_ += total;
    // The GL copy is what draws from now on.
    positions_ = {}, normals_ = {}, colours_ = {}, texCoords_ = {};
  }
  // The object's arrays are in the buffer; the pointers may go stale.
  arrays_ = {};
}

// GL ties each pointer to the buffer bound when it is set, so the bind has to come before the
// pointer call, and the Offset values are byte positions in that buffer rather than addresses.
void twRenderBatch::BindRun(const Run& run, size_t vertexBase)
{
  // Indexed runs draw from the object's arrays, streamed ones from the
  // batch's own streams.
  const unsigned streams = streamBuffer_;
  const twObjectArrayBuffers* objects = objects_.get();
  if (run.indexed) {
    glBindBuffer(GL_ARRAY_BUFFER, objects ? objects->Positions() : 0);
    glVertexPointer(3, GL_FLOAT, 0, Offset(0));
  }
  else {
    glBindBuffer(GL_ARRAY_BUFFER, streams);
    // A run starting at vertex 10 gets byte 10 * 3 * 4 = 120, so its vertices count from 0 in the
    // draw calls.
    glVertexPointer(3, GL_FLOAT, 0, Offset((run.first + vertexBase) * 3 * sizeof(float)));
  }
  glEnableClientState(GL_VERTEX_ARRAY);

  BindAttribute(
      run.normal, GL_NORMAL_ARRAY,
      [&] {
        if (run.indexed) {
          glBindBuffer(GL_ARRAY_BUFFER, objects ? objects->Normals() : 0);
          glNormalPointer(GL_FLOAT, 0, Offset(0));
        }
        else {
          glBindBuffer(GL_ARRAY_BUFFER, streams);
          // normalFirst is separate from first because runs without per-vertex normals add none to
          // that stream; colours and texture coordinates go the same way.
          glNormalPointer(GL_FLOAT, 0, Offset(streamNormalOffset_ + (run.normalFirst + vertexBase) * 3 * sizeof(float)));
        }
      },
      [&] { glNormal3fv(run.normalValue); });
  BindAttribute(
      run.colour, GL_COLOR_ARRAY,
      [&] {
        if (run.indexed) {
          glBindBuffer(GL_ARRAY_BUFFER, objects ? objects->Colours() : 0);
          glColorPointer(4, GL_FLOAT, 0, Offset(0));
        }
        else {
          glBindBuffer(GL_ARRAY_BUFFER, streams);
          glColorPointer(4, GL_FLOAT, 0, Offset(streamColourOffset_ + (run.colourFirst + vertexBase) * 4 * sizeof(float)));
        }
      },
      [&] { glColor4fv(run.colourValue); });
  BindAttribute(
      run.texCoord, GL_TEXTURE_COORD_ARRAY,
      [&] {
        glBindBuffer(GL_ARRAY_BUFFER, streams);
        glTexCoordPointer(2, GL_FLOAT, 0,
                          Offset(streamTexCoordOffset_ + (run.texCoordFirst + vertexBase) * 2 * sizeof(float)));
      },
      [&] { glTexCoord2fv(run.texCoordValue); });
}

void twRenderBatch::DrawRun(const Run& run, const FaceFilter* filter)
{
  if (run.count == 0)
    return;
  BindRun(run, 0);
  const int* faces = faces_.data() + run.faceFirst;

  if (!filter) {
    if (run.separable) {
      if (run.indexed) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
        glDrawElements(run.primitive, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                       Offset(run.first * sizeof(uint32_t)));
      }
      else {
        glDrawArrays(run.primitive, 0, static_cast<GLsizei>(run.count));
      }
      return;
    }
    std::vector<GLsizei> counts(run.pieceCount);
    std::vector<GLint> firsts(run.pieceCount);
    std::vector<const void*> offsets(run.pieceCount);
    // Piece starts count from the run's first vertex. An indexed run with first 30 and a piece at
    // 8 reads from byte (30 + 8) * 4 = 152; a streamed one passes 8 itself, because BindRun has
    // already moved the pointers to the run.
    for (uint32_t k = 0; k < run.pieceCount; ++k) {
      const Piece& piece = pieces_[run.pieceFirst + k];
      counts[k] = static_cast<GLsizei>(piece.count);
      firsts[k] = static_cast<GLint>(piece.start);
      offsets[k] = Offset((run.first + piece.start) * sizeof(uint32_t));
    }
    if (run.indexed) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
      glMultiDrawElements(run.primitive, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                          static_cast<GLsizei>(run.pieceCount));
    }
    else {
      glMultiDrawArrays(run.primitive, firsts.data(), counts.data(), static_cast<GLsizei>(run.pieceCount));
    }
    return;
  }

  // Filtered: the vertices of the passing faces, by client-side indices.
  FilterMemo passes(*filter);
  // With no element buffer bound, GL takes the index pointers below as client memory; with one
  // bound it would read them as offsets.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  std::vector<uint32_t> chosen;
  const uint32_t* index = run.indexed ? indices_.data() + run.first : nullptr;
  // An indexed run yields the object's vertex number, a streamed one the position within the run,
  // matching where BindRun put the pointers.
  auto take = [&](uint32_t i) { chosen.push_back(index ? index[i] : i); };
  if (run.separable) {
    chosen.reserve(run.count);
    for (uint32_t i = 0; i < run.count; ++i)
      if (passes(faces[i]))
        take(i);
    if (!chosen.empty())
      glDrawElements(run.primitive, static_cast<GLsizei>(chosen.size()), GL_UNSIGNED_INT, chosen.data());
    return;
  }
  std::vector<GLsizei> counts;
  std::vector<size_t> starts;
  for (uint32_t k = 0; k < run.pieceCount; ++k) {
    const Piece& piece = pieces_[run.pieceFirst + k];
    // The face of the first vertex decides for the whole piece, because dropping single vertices
    // from a strip or fan would join the wrong neighbours.
    if (piece.count == 0 || !passes(faces[piece.start]))
      continue;
    starts.push_back(chosen.size());
    counts.push_back(static_cast<GLsizei>(piece.count));
    for (uint32_t i = piece.start; i < piece.start + piece.count; ++i)
      take(i);
  }
  // Addresses are taken once chosen has stopped growing, as a reallocation would leave earlier
  // ones dangling. Two passing pieces of 4 and 5 vertices give starts 0 and 4.
  std::vector<const void*> pointers(starts.size());
  for (size_t k = 0; k < starts.size(); ++k)
    pointers[k] = chosen.data() + starts[k];
  if (!pointers.empty())
    glMultiDrawElements(run.primitive, counts.data(), GL_UNSIGNED_INT, pointers.data(),
                        static_cast<GLsizei>(pointers.size()));
}

void twRenderBatch::Draw(const FaceFilter* filter)
{
  if (!uploaded_)
    Upload();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  for (const Run& run : runs_)
    DrawRun(run, filter);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glPopClientAttrib();
  // What the immediate-mode calls leave current; after array drawing GL
  // leaves those attributes undefined.
  if (finalNormal_.set)
    glNormal3fv(finalNormal_.value);
  if (finalColour_.set)
    glColor4fv(finalColour_.value);
  if (finalTexCoord_.set)
    glTexCoord2fv(finalTexCoord_.value);
}

// Needs the owning context current. uploaded_ stays true, so the batch is not to be drawn again:
// Upload would not rerun, and its sources were dropped.
void twRenderBatch::ReleaseGL()
{
  const GLuint names[2] = {streamBuffer_, indexBuffer_};
  for (const GLuint name : names)
    if (name)
      glDeleteBuffers(1, &name);
  // The last drawing of the arrays deletes their copies, in this context.
  objects_.reset();
  streamBuffer_ = indexBuffer_ = 0;
  glBytes_ = 0;
}

// Makes no glDeleteBuffers call of its own. Forget comes before the reset, since letting go of the
// last share could otherwise delete buffers in whatever context is current.
void twRenderBatch::ForgetGL()
{
  if (objects_)
    objects_->Forget();
  objects_.reset();
  streamBuffer_ = indexBuffer_ = 0;
  glBytes_ = 0;
}

// Upload empties the streams and arrays_, so their content is compared by the hashes, which need
// both batches recorded for comparison. The size tests come first and also keep the loops in
// range.
bool twRenderBatch::Equals(const twRenderBatch& other) const
{
  if (runs_.size() != other.runs_.size() || pieces_.size() != other.pieces_.size())
    return false;
  for (size_t k = 0; k < runs_.size(); ++k)
    if (std::memcmp(&runs_[k], &other.runs_[k], sizeof(Run)) != 0)
      return false;
  for (size_t k = 0; k < pieces_.size(); ++k)
    if (pieces_[k].start != other.pieces_[k].start || pieces_[k].count != other.pieces_[k].count)
      return false;
  auto same = [](const Final& a, const Final& b) {
    return a.set == b.set && (!a.set || std::memcmp(a.value, b.value, sizeof(a.value)) == 0);
  };
  return indices_ == other.indices_ && faces_ == other.faces_ && arraysHash_ == other.arraysHash_ &&
         same(finalNormal_, other.finalNormal_) && same(finalColour_, other.finalColour_) &&
         same(finalTexCoord_, other.finalTexCoord_) && streamHash_ == other.streamHash_;
}

// Leaves out the shared object arrays, which the cache adds once through LiveBytes.
size_t twRenderBatch::Bytes() const
{
  const size_t cpu = runs_.capacity() * sizeof(Run) + pieces_.capacity() * sizeof(Piece) +
                     indices_.capacity() * sizeof(uint32_t) + faces_.capacity() * sizeof(int) +
                     (positions_.capacity() + normals_.capacity() + colours_.capacity() + texCoords_.capacity()) *
                         sizeof(float);
  return cpu + glBytes_;
}
