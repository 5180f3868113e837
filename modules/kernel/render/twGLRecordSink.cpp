/*
 * Turns immediate-mode calls into the runs of a twRenderBatch. Attribute calls only change the
 * current normal, colour and texture coordinate; a vertex call copies them into unit_, which is
 * placed as soon as it is full, or at End for strips and the like. PlaceIndexed stores vertex
 * numbers when the object's arrays can supply the data, and PlaceStreamed copies the values
 * otherwise. Both extend the open run if it matches and start another if not. Finish hands over
 * the batch and prepares the next one.
 */
#include "twGLRecordSink.h"

#include "twPointSet.h"
#include "twVec3.h"

#include <GL/gl.h>

#include <cstring>

namespace {

// Compares the bits of four floats: a NaN matches an identical NaN, and 0.0 differs from -0.0. The
// setters therefore zero the components they do not use.
bool SameValue(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

// FNV-1a. The hash passed in continues an earlier one, so several blocks can be chained into one
// value.
uint64_t Fnv(uint64_t hash, const void* data, size_t bytes)
{
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t k = 0; k < bytes; ++k)
    hash = (hash ^ p[k]) * 1099511628211ull;
  return hash;
}

template <class T>
uint64_t Fnv(uint64_t hash, const std::vector<T>& data)
{
  return Fnv(hash, data.data(), data.size() * sizeof(T));
}

constexpr uint64_t kFnvStart = 14695981039346656037ull;

// Vertices per primitive of the separable primitives; 0 for the others.
size_t UnitSize(unsigned mode)
{
  // Strips, loops, fans and polygons have no fixed vertex count per primitive, so they give 0 and
  // are placed whole at End.
  switch (mode) {
    case GL_POINTS: return 1;
    case GL_LINES: return 2;
    case GL_TRIANGLES: return 3;
    case GL_QUADS: return 4;
    default: return 0;
  }
}

}  // namespace

twGLRecordSink::twGLRecordSink(bool hash) : hash_(hash), batch_(std::make_unique<twRenderBatch>()) {}

void twGLRecordSink::SetArrays(const twGLVertexArrays& arrays) { arrays_ = arrays; }

void twGLRecordSink::Begin(unsigned mode)
{
  primitive_ = mode;
  inBlock_ = true;
  unitSize_ = UnitSize(mode);
  separable_ = unitSize_ != 0;
  unit_.clear();
}

void twGLRecordSink::End()
{
  // Emit has already placed the complete separable units, so only a strip or loop can still be
  // waiting. Seven vertices under GL_TRIANGLES leave two triangles placed and one vertex to drop.
  if (inBlock_ && !separable_ && !unit_.empty())
    PlaceUnit();
  // A separable primitive left incomplete is not drawn.
  unit_.clear();
  inBlock_ = false;
}

void twGLRecordSink::Color4fv(const float* c)
{
  colour_.kind = Kind::Value;
  std::memcpy(colour_.value, c, sizeof(colour_.value));
}

void twGLRecordSink::Color4ubv(const uint8_t* c)
{
  colour_.kind = Kind::Value;
  // The mapping GL applies to unsigned bytes: 255 becomes 1.0 and 51 becomes 0.2.
  for (int k = 0; k < 4; ++k)
    colour_.value[k] = c[k] / 255.0f;
}

void twGLRecordSink::Normal3fv(const float* n)
{
  normal_.kind = Kind::Value;
  normal_.value[0] = n[0], normal_.value[1] = n[1], normal_.value[2] = n[2], normal_.value[3] = 0.0f;
}

void twGLRecordSink::Normal3dv(const double* n)
{
  const float f[3] = {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
  Normal3fv(f);
}

void twGLRecordSink::TexCoord2f(float s, float t)
{
  texCoord_.kind = Kind::Value;
  texCoord_.value[0] = s, texCoord_.value[1] = t, texCoord_.value[2] = 0.0f, texCoord_.value[3] = 0.0f;
}

void twGLRecordSink::TexCoord2dv(const double* st) { TexCoord2f(static_cast<float>(st[0]), static_cast<float>(st[1])); }

void twGLRecordSink::Vertex2fv(const float* p) { Emit(-1, p[0], p[1], 0.0f); }

void twGLRecordSink::Vertex3fv(const float* p) { Emit(-1, p[0], p[1], p[2]); }

void twGLRecordSink::Vertex3dv(const double* p)
{
  Emit(-1, static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
}

void twGLRecordSink::NormalAt(int v)
{
  const twVec3f n = arrays_.normalSource->GetNormal(v, arrays_.normalKind);
  // Keeps the index and the value: PlaceIndexed wants the index, while PlaceStreamed needs the
  // value when the unit cannot be indexed.
  normal_.kind = Kind::Index;
  normal_.index = v;
  normal_.value[0] = n.x, normal_.value[1] = n.y, normal_.value[2] = n.z, normal_.value[3] = 0.0f;
}

void twGLRecordSink::ColorAt(int v)
{
  Color4ubv(arrays_.colours + 4 * static_cast<size_t>(v));
  // Set after Color4ubv, which has just marked the colour as a plain value.
  colour_.kind = Kind::Index;
  colour_.index = v;
}

void twGLRecordSink::VertexAt(int v)
{
  const float* p = arrays_.positions + 3 * static_cast<size_t>(v);
  Emit(v, p[0], p[1], p[2]);
}

void twGLRecordSink::Emit(int position, float x, float y, float z)
{
  if (!inBlock_)
    return;  // GL ignores a vertex outside Begin/End
  // The vertex takes a snapshot of the current attributes, so a later colour or normal call
  // affects only the vertices that follow it.
  unit_.push_back(Vertex{face_, position, {x, y, z}, normal_, colour_, texCoord_});
  if (separable_ && unit_.size() == unitSize_) {
    PlaceUnit();
    unit_.clear();
  }
}

void twGLRecordSink::PlaceUnit()
{
  // PlaceIndexed leaves the batch untouched when it returns false, so the streamed way can start
  // from the same state.
  if (!PlaceIndexed())
    PlaceStreamed();
}

namespace {

// How a unit's vertices carry one attribute.
struct UnitSource {
  twRenderBatch::Source source = twRenderBatch::Source::Inherited;
  const float* value = nullptr;  // Constant: the value
  bool mixed = false;            // some inherit, some set
};

// Decides how a unit supplies one attribute. No vertex sets it: Inherited. With indexMatches, and
// each vertex using its own array index: PerVertex. One equal value throughout: Constant. Anything
// else, a mixed unit included, is PerVertex with a null value. Three vertices set to red, red and
// blue give PerVertex; three reds give Constant.
template <class V, class Get>
UnitSource Classify(const std::vector<V>& unit, Get get, bool indexMatches)
{
  using Source = twRenderBatch::Source;
  UnitSource out;
  size_t inherited = 0;
  bool equal = true, perVertex = indexMatches;
  for (const V& v : unit) {
    const auto& a = get(v);
    if (a.kind == decltype(a.kind)::Inherited) {
      ++inherited;
      continue;
    }
    if (a.kind != decltype(a.kind)::Index || a.index != v.position || v.position < 0)
      perVertex = false;
    if (!out.value)
      out.value = a.value;
    else if (!SameValue(out.value, a.value))
      equal = false;
  }
  if (inherited == unit.size()) {
    out.value = nullptr;
    return out;
  }
  out.mixed = inherited != 0;
  // The index test goes before the equality test: a triangle whose three array colours happen to
  // be equal stays PerVertex and so fits the same run as its neighbours.
  out.source = perVertex && !out.mixed ? Source::PerVertex : equal && !out.mixed ? Source::Constant : Source::PerVertex;
  if (out.source == Source::PerVertex && !(perVertex && !out.mixed))
    out.value = nullptr;
  return out;
}

}  // namespace

// Places the unit as vertex numbers, or returns false. Success needs positions named by VertexAt,
// and normals and colours that are inherited, constant or taken at the vertex's own index. Texture
// coordinates have no array to index, so they must not vary within the unit.
bool twGLRecordSink::PlaceIndexed()
{
  for (const Vertex& v : unit_)
    if (v.position < 0)
      return false;
  const UnitSource normal = Classify(unit_, [](const Vertex& v) -> const Attribute& { return v.normal; }, true);
  const UnitSource colour = Classify(unit_, [](const Vertex& v) -> const Attribute& { return v.colour; }, true);
  const UnitSource texCoord = Classify(unit_, [](const Vertex& v) -> const Attribute& { return v.texCoord; }, false);
  if (normal.mixed || colour.mixed || texCoord.mixed || texCoord.source == Source::PerVertex)
    return false;
  // Per-vertex data must come from the vertex's own index.
  auto ownIndex = [&](auto get) {
    // Classify also answers PerVertex for plain values that merely differ, such as three Color4fv
    // colours, so the indices are checked here.
    for (const Vertex& v : unit_)
      if (get(v).kind != Kind::Index || get(v).index != v.position)
        return false;
    return true;
  };
  if (normal.source == Source::PerVertex && !ownIndex([](const Vertex& v) -> const Attribute& { return v.normal; }))
    return false;
  if (colour.source == Source::PerVertex && !ownIndex([](const Vertex& v) -> const Attribute& { return v.colour; }))
    return false;

  auto fits = [&](Source run, const float* runValue, const UnitSource& unit, int size) {
    // A constant has to match bit for bit, in the components a run stores: 3 for a normal, 4 for a
    // colour, 2 for a texture coordinate.
    return run == unit.source && (run != Source::Constant || std::memcmp(runValue, unit.value, size * sizeof(float)) == 0);
  };
  Run* open = open_ >= 0 ? &batch_->runs_[static_cast<size_t>(open_)] : nullptr;
  if (!open || !open->indexed || open->primitive != primitive_ || open->separable != separable_ ||
      !fits(open->normal, open->normalValue, normal, 3) || !fits(open->colour, open->colourValue, colour, 4) ||
      !fits(open->texCoord, open->texCoordValue, texCoord, 2)) {
    NewRun(true);
    // NewRun may move the runs in memory, so the pointer is fetched again.
    open = &batch_->runs_.back();
    open->normal = normal.source;
    open->colour = colour.source;
    open->texCoord = texCoord.source;
    if (normal.source == Source::Constant)
      std::memcpy(open->normalValue, normal.value, 3 * sizeof(float));
    if (colour.source == Source::Constant)
      std::memcpy(open->colourValue, colour.value, 4 * sizeof(float));
    if (texCoord.source == Source::Constant)
      std::memcpy(open->texCoordValue, texCoord.value, 2 * sizeof(float));
  }
  batch_->usesNormalArray_ |= normal.source == Source::PerVertex;
  batch_->usesColourArray_ |= colour.source == Source::PerVertex;
  if (!separable_)
    AddPiece();
  for (const Vertex& v : unit_)
    batch_->indices_.push_back(static_cast<uint32_t>(v.position));
  AddFaces();
  return true;
}

// Copies the unit's values into the batch's own streams. Mixed attributes are first filled in,
// then the open run is extended or a new one started, and last come the positions and the
// attributes that the run keeps per vertex.
void twGLRecordSink::PlaceStreamed()
{
  UnitSource sources[3];
  Attribute Vertex::*members[3] = {&Vertex::normal, &Vertex::colour, &Vertex::texCoord};
  for (int k = 0; k < 3; ++k) {
    sources[k] = Classify(unit_, [&](const Vertex& v) -> const Attribute& { return v.*members[k]; }, false);
    if (!sources[k].mixed)
      continue;
    // A vertex that inherits next to one that sets (the functors never do
    // this) takes GL's current value as it is now.
    float current[4] = {0, 0, 0, 0};
    glGetFloatv(k == 0 ? GL_CURRENT_NORMAL : k == 1 ? GL_CURRENT_COLOR : GL_CURRENT_TEXTURE_COORDS, current);
    for (Vertex& v : unit_) {
      Attribute& a = v.*members[k];
      if (a.kind == Kind::Inherited) {
        a.kind = Kind::Value;
        std::memcpy(a.value, current, sizeof(a.value));
        // GL returns four floats here, with a fourth texture coordinate that is normally 1. The
        // unused ones are zeroed as in the setters, or SameValue would see a difference where
        // there is none.
        if (k != 1)
          a.value[3] = 0.0f;
        if (k == 2)
          a.value[2] = 0.0f;
      }
    }
    // With the gaps filled no vertex inherits any more, and the unit may even turn out Constant,
    // if the value set equals GL's current one.
    sources[k] = Classify(unit_, [&](const Vertex& v) -> const Attribute& { return v.*members[k]; }, false);
  }

  Run* open = open_ >= 0 ? &batch_->runs_[static_cast<size_t>(open_)] : nullptr;
  Source* runSources[3] = {nullptr, nullptr, nullptr};
  bool fits = open && !open->indexed && open->primitive == primitive_ && open->separable == separable_;
  if (fits) {
    runSources[0] = &open->normal, runSources[1] = &open->colour, runSources[2] = &open->texCoord;
    // Constant and per-vertex units can share a run, since a constant can be written out for each
    // vertex. An inherited attribute has no recorded value to write, so it cannot join either.
    for (int k = 0; k < 3; ++k)
      if ((*runSources[k] == Source::Inherited) != (sources[k].source == Source::Inherited))
        fits = false;
  }
  const int sizes[3] = {3, 4, 2};
  std::vector<float>* streams[3] = {&batch_->normals_, &batch_->colours_, &batch_->texCoords_};
  if (!fits) {
    NewRun(false);
    open = &batch_->runs_.back();
    float* values[3] = {open->normalValue, open->colourValue, open->texCoordValue};
    runSources[0] = &open->normal, runSources[1] = &open->colour, runSources[2] = &open->texCoord;
    for (int k = 0; k < 3; ++k) {
      *runSources[k] = sources[k].source;
      if (sources[k].source == Source::Constant)
        std::memcpy(values[k], sources[k].value, sizes[k] * sizeof(float));
    }
  }
  else {
    // A run that kept one value takes per-vertex values from here on: the
    // vertices it has get that value written out.
    float* values[3] = {open->normalValue, open->colourValue, open->texCoordValue};
    uint32_t* firsts[3] = {&open->normalFirst, &open->colourFirst, &open->texCoordFirst};
    for (int k = 0; k < 3; ++k) {
      if (*runSources[k] != Source::Constant)
        continue;
      if (sources[k].source == Source::Constant && std::memcmp(values[k], sources[k].value, sizes[k] * sizeof(float)) == 0)
        continue;
      *firsts[k] = static_cast<uint32_t>(streams[k]->size() / sizes[k]);
      // Brings the stream level with the vertices already in the run. If a run of 6 red vertices
      // receives a blue triangle, 6 reds are written here and 3 blues below. The count does not
      // yet include the new unit, because AddFaces raises it last.
      for (uint32_t i = 0; i < open->count; ++i)
        streams[k]->insert(streams[k]->end(), values[k], values[k] + sizes[k]);
      *runSources[k] = Source::PerVertex;
    }
  }
  if (!separable_)
    AddPiece();
  for (const Vertex& v : unit_) {
    batch_->positions_.insert(batch_->positions_.end(), v.xyz, v.xyz + 3);
    for (int k = 0; k < 3; ++k)
      if (*runSources[k] == Source::PerVertex) {
        // The run decides, not the unit: a unit of one colour in a run that is already per-vertex
        // writes that colour for each of its vertices.
        const Attribute& a = v.*members[k];
        streams[k]->insert(streams[k]->end(), a.value, a.value + sizes[k]);
      }
  }
  AddFaces();
}

void twGLRecordSink::NewRun(bool indexed)
{
  twRenderBatch& b = *batch_;
  Run run;
  run.primitive = primitive_;
  run.indexed = indexed;
  run.separable = separable_;
  // Starts are counted in elements, not floats: 30 floats in positions_ make the next streamed run
  // start at vertex 10.
  run.first = static_cast<uint32_t>(indexed ? b.indices_.size() : b.positions_.size() / 3);
  // Constant and inherited attributes add nothing to their streams, so the streams differ in
  // length and each needs its own start.
  run.normalFirst = static_cast<uint32_t>(b.normals_.size() / 3);
  run.colourFirst = static_cast<uint32_t>(b.colours_.size() / 4);
  run.texCoordFirst = static_cast<uint32_t>(b.texCoords_.size() / 2);
  run.faceFirst = static_cast<uint32_t>(b.faces_.size());
  run.pieceFirst = static_cast<uint32_t>(b.pieces_.size());
  b.runs_.push_back(run);
  // Kept as an index, since a pointer would not survive the growth of runs_.
  open_ = static_cast<int>(b.runs_.size() - 1);
}

void twGLRecordSink::AddPiece()
{
  Run& run = batch_->runs_[static_cast<size_t>(open_)];
  // Must run before AddFaces, while count is still the offset of this piece in the run. Strips of
  // 5 and then 4 vertices give the pieces {0, 5} and {5, 4}.
  batch_->pieces_.push_back({run.count, static_cast<uint32_t>(unit_.size())});
  ++run.pieceCount;
}

void twGLRecordSink::AddFaces()
{
  Run& run = batch_->runs_[static_cast<size_t>(open_)];
  // One face number per vertex, in indexed and streamed runs alike, keeps faces_ in step with the
  // vertices that a run counts.
  for (const Vertex& v : unit_)
    batch_->faces_.push_back(v.face);
  run.count += static_cast<uint32_t>(unit_.size());
  batch_->vertexCount_ += unit_.size();
}

void twGLRecordSink::FillFinal(const Attribute& a, twRenderBatch::Final& out, int size) const
{
  // The value last set, which immediate mode would have left current in GL; set is false if the
  // recording never touched the attribute.
  out.set = a.kind != Kind::Inherited;
  std::memcpy(out.value, a.value, size * sizeof(float));
}

std::unique_ptr<twRenderBatch> twGLRecordSink::Finish()
{
  twRenderBatch& b = *batch_;
  FillFinal(normal_, b.finalNormal_, 3);
  FillFinal(colour_, b.finalColour_, 4);
  FillFinal(texCoord_, b.finalTexCoord_, 2);
  b.arrays_ = arrays_;
  // Kept for frames to come: no spare capacity.
  b.indices_.shrink_to_fit();
  b.faces_.shrink_to_fit();
  b.runs_.shrink_to_fit();
  b.pieces_.shrink_to_fit();
  if (hash_) {
    uint64_t h = kFnvStart;
    // Only indexed runs read the object's arrays; without them the hash keeps its start value. The
    // arrays are hashed whole, so a change to a vertex that no index names alters the hash too.
    if (!b.indices_.empty() && arrays_.positions) {
      const size_t n = static_cast<size_t>(arrays_.count);
      h = Fnv(h, arrays_.positions, n * 3 * sizeof(float));
      if (b.usesNormalArray_)
        for (size_t v = 0; v < n; ++v) {
          const twVec3f normal = arrays_.normalSource->GetNormal(static_cast<int>(v), arrays_.normalKind);
          h = Fnv(h, &normal, sizeof(normal));
        }
      if (b.usesColourArray_)
        h = Fnv(h, arrays_.colours, n * 4);
    }
    b.arraysHash_ = h;
    b.streamHash_ = Fnv(Fnv(Fnv(Fnv(kFnvStart, b.positions_), b.normals_), b.colours_), b.texCoords_);
  }
  std::unique_ptr<twRenderBatch> done = std::move(batch_);
  batch_ = std::make_unique<twRenderBatch>();
  open_ = -1;
  // Back to Inherited, so that this recording's last values do not reach the next one. The array
  // pointers stay as they were set.
  normal_ = colour_ = texCoord_ = Attribute();
  face_ = -1;
  return done;
}
