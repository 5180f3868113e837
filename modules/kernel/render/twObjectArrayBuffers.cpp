/*
 * Keeps GL buffer copies of vertex arrays and shares them among drawings of the same content in
 * the same context. Named fills in the identity, For finds or makes the shared object, and Provide
 * uploads what a drawing needs and is not there yet. The registry holds weak pointers, so a copy
 * lives only as long as something else holds it.
 */
#include "twObjectArrayBuffers.h"

#include "twComplexObjectAdaptor.h"
#include "twPointSet.h"
#include "twVec3.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// The pointers and the count belong to the key beside the serial, so two drawings share a copy
// only if they agree in every field.
struct Key {
  uint32_t context;
  const void* owner;
  uint64_t serial;
  const float* positions;
  int count;
  const twPointSet* normalSource;
  int normalKind;
  const uint8_t* colours;
  auto Tie() const { return std::tie(context, owner, serial, positions, count, normalSource, normalKind, colours); }
  bool operator<(const Key& other) const { return Tie() < other.Tie(); }
};

std::mutex& RegistryMutex()
{
  static std::mutex mutex;
  return mutex;
}

std::map<Key, std::weak_ptr<twObjectArrayBuffers>>& Registry()
{
  static std::map<Key, std::weak_ptr<twObjectArrayBuffers>> registry;
  return registry;
}

std::atomic<size_t> liveBytes{0};

// Leaves the new buffer bound; Provide unbinds it at its end.
unsigned Upload(const void* data, size_t bytes)
{
  GLuint name = 0;
  glGenBuffers(1, &name);
  glBindBuffer(GL_ARRAY_BUFFER, name);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
  return name;
}

}  // namespace

std::shared_ptr<twObjectArrayBuffers> twObjectArrayBuffers::For(const twGLVertexArrays& arrays)
{
  // Without a full identity the caller gets a copy of its own, which stays out of the registry.
  if (!arrays.owner || arrays.contentSerial == 0 || arrays.contextSerial == 0)
    return std::make_shared<twObjectArrayBuffers>();
  const Key key{arrays.contextSerial, arrays.owner,     arrays.contentSerial, arrays.positions,
                arrays.count,         arrays.normalSource, arrays.normalKind,  arrays.colours};
  std::lock_guard lock(RegistryMutex());
  auto& registry = Registry();
  // Copies whose drawings all went leave the table here (a new drawing is
  // made only now and then).
  for (auto it = registry.begin(); it != registry.end();)
    it = it->second.expired() ? registry.erase(it) : std::next(it);
  // A new key gets an empty weak pointer here, whose lock gives null; the entry is then filled
  // below.
  if (auto found = registry[key].lock())
    return found;
  auto made = std::make_shared<twObjectArrayBuffers>();
  registry[key] = made;
  return made;
}

twGLVertexArrays twObjectArrayBuffers::Named(const twGLVertexArrays& arrays, uint32_t contextSerial)
{
  twGLVertexArrays named = arrays;
  twPointSet* source = arrays.normalSource;
  if (!source)
    return named;
  named.owner = source;
  auto* own = dynamic_cast<twComplexObjectAdaptor*>(source);
  named.contentSerial = own ? own->GetContentSerial() : source->GetChangeSerial();
  named.contextSerial = contextSerial;
  return named;
}

size_t twObjectArrayBuffers::LiveBytes() { return liveBytes.load(); }

twObjectArrayBuffers::~twObjectArrayBuffers()
{
  if (!forgotten_) {
    for (const GLuint name : {positions_, normals_, colours_})
      if (name)
        glDeleteBuffers(1, &name);
  }
  // Done after Forget as well, so the total falls even when no buffer is deleted.
  liveBytes -= bytes_;
}

void twObjectArrayBuffers::Count(size_t bytes)
{
  bytes_ += bytes;
  liveBytes += bytes;
}

void twObjectArrayBuffers::Provide(const twGLVertexArrays& arrays, bool normals, bool colours)
{
  const size_t n = arrays.count > 0 ? static_cast<size_t>(arrays.count) : 0;
  // An existing buffer is not filled again; changed content reaches GL through a new serial and
  // thus a new object.
  if (!positions_ && arrays.positions) {
    positions_ = Upload(arrays.positions, n * 3 * sizeof(float));
    Count(n * 3 * sizeof(float));
  }
  if (normals && !normals_ && arrays.normalSource) {
    std::vector<float> values(n * 3);
    for (size_t v = 0; v < n; ++v) {
      const twVec3f normal = arrays.normalSource->GetNormal(static_cast<int>(v), arrays.normalKind);
      values[3 * v] = normal.x, values[3 * v + 1] = normal.y, values[3 * v + 2] = normal.z;
    }
    normals_ = Upload(values.data(), values.size() * sizeof(float));
    Count(values.size() * sizeof(float));
  }
  if (colours && !colours_ && arrays.colours) {
    std::vector<float> values(n * 4);
    for (size_t k = 0; k < n * 4; ++k)
      values[k] = arrays.colours[k] / 255.0f;
    colours_ = Upload(values.data(), values.size() * sizeof(float));
    Count(values.size() * sizeof(float));
  }
  // While a buffer is bound, GL would read client array pointers as offsets into it.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Gives up the names without calling GL, and the destructor then deletes nothing.
void twObjectArrayBuffers::Forget()
{
  forgotten_ = true;
  positions_ = normals_ = colours_ = 0;
}
