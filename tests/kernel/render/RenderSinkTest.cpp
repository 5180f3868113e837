// The recording sink and its batches against the direct sink, on an
// offscreen context of the platform layer: one emission sequence per case,
// drawn once through twGLDirectSink (immediate mode, the reference) and
// once recorded by twGLRecordSink and drawn by twRenderBatch.  The two
// pictures must be the same bytes, and GL must be left with the same
// current colour, normal and texture coordinate, which a triangle drawn
// after each picture without attributes of its own shows as well.

#include "twGLContext.h"
#include "twGLDirectSink.h"
#include "twGLRecordSink.h"
#include "twPointSetImpl.h"
#include "twRenderBatch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 96;
constexpr int kSide = 6;  // vertices per row of the grid
constexpr int kVertices = kSide * kSide;

// Emits the faces for which `keep` holds (the direct way filters while
// emitting; a recording takes every face and filters at the draw).
using Emission = std::function<void(twGLSink&, const std::function<bool(int)>& keep)>;

struct Drawn {
  std::vector<uint8_t> rgb;
  float colour[4], normal[4], texCoord[4];
};

class RenderSinkTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    context_ = twGLCreateContext(nullptr, 0, twGLChooseFormat(nullptr, 0, 24), kSize, kSize);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(twGLMakeCurrent(context_));

    // A grid over the picture, its normals leaning differently at every
    // vertex and its colours all different, so that a vertex that took
    // another vertex's data shows.
    points_ = std::make_unique<twPointSetImpl>(nullptr, 0x11000000u, 0u);
    points_->CreateAttribute(27);
    points_->CreateAttribute(58);
    points_->CreateAttribute(33);
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        const int v = points_->AddElement();
        points_->SetPointXYZ(v, -0.95f + 1.9f * i / (kSide - 1), -0.95f + 1.9f * j / (kSide - 1), 0.0f);
        twVec3f n(0.15f * float(i - 2), 0.12f * float(j - 3), 1.0f);
        n.Normalize();
        points_->SetNormal(v, &n);
      }
    auto* colours = static_cast<uint8_t*>(points_->GetAttributeData(33));
    for (int v = 0; v < kVertices; ++v) {
      colours[4 * v] = uint8_t(40 + 6 * v);
      colours[4 * v + 1] = uint8_t(250 - 5 * v);
      colours[4 * v + 2] = uint8_t((v * 37) % 256);
      colours[4 * v + 3] = 255;
    }
    arrays_.positions = static_cast<const float*>(points_->GetAttributeData(27));
    arrays_.normalSource = points_.get();
    arrays_.normalKind = 0;
    arrays_.colours = colours;
    arrays_.count = kVertices;
  }

  void TearDown() override
  {
    points_.reset();
    twGLMakeCurrent(nullptr);
    twGLDeleteContext(context_);
  }

  // The state every picture starts from: a white head light without
  // ambient, colour material, smooth shading, and a known current colour,
  // normal and texture coordinate.
  static void Start(const float colour[4])
  {
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, head[4] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightfv(GL_LIGHT0, GL_POSITION, head);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glShadeModel(GL_SMOOTH);
    glColor4fv(colour);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.25f, 0.75f);
  }

  // A triangle in the corner with no attribute of its own: it shows the
  // current colour and normal the drawing left.
  static void Follower()
  {
    glBegin(GL_TRIANGLES);
    glVertex2f(0.55f, 0.55f);
    glVertex2f(1.0f, 0.55f);
    glVertex2f(1.0f, 1.0f);
    glEnd();
  }

  static Drawn Finish(bool follower = true)
  {
    Drawn out;
    glGetFloatv(GL_CURRENT_COLOR, out.colour);
    glGetFloatv(GL_CURRENT_NORMAL, out.normal);
    out.normal[3] = 0.0f;
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, out.texCoord);
    if (follower)
      Follower();
    glFinish();
    out.rgb.resize(size_t(kSize) * kSize * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, out.rgb.data());
    return out;
  }

  Drawn Direct(const Emission& emit, const std::function<bool(int)>& keep, const float* start,
               bool follower = true)
  {
    Start(start);
    twGLDirectSink sink;
    sink.SetArrays(arrays_);
    emit(sink, keep);
    return Finish(follower);
  }

  // Recorded while GL's current colour is `recordStart`, drawn from
  // `drawStart`.
  Drawn Recorded(const Emission& emit, const twRenderBatch::FaceFilter* filter, const float* recordStart,
                 const float* drawStart, size_t* vertices = nullptr, bool follower = true)
  {
    Start(recordStart);
    twGLRecordSink sink;
    sink.SetArrays(arrays_);
    emit(sink, [](int) { return true; });
    std::unique_ptr<twRenderBatch> batch = sink.Finish();
    if (vertices)
      *vertices = batch->VertexCount();
    Start(drawStart);
    batch->Draw(filter);
    Drawn drawn = Finish(follower);
    batch->ReleaseGL();
    return drawn;
  }

  static int Differences(const Drawn& a, const Drawn& b)
  {
    int count = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
      count += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0;
    return count;
  }

  static void ExpectSame(const Drawn& direct, const Drawn& recorded)
  {
    EXPECT_EQ(Differences(direct, recorded), 0);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(direct.colour[k], recorded.colour[k]) << "current colour " << k;
      EXPECT_EQ(direct.normal[k], recorded.normal[k]) << "current normal " << k;
      EXPECT_EQ(direct.texCoord[k], recorded.texCoord[k]) << "current texture coordinate " << k;
    }
  }

  twGLContext* context_ = nullptr;
  std::unique_ptr<twPointSetImpl> points_;
  twGLVertexArrays arrays_;
};

// The grid's triangles, two per cell, numbered as faces.
struct Face {
  int id;
  int v[3];
};
std::vector<Face> GridFaces()
{
  std::vector<Face> faces;
  for (int j = 0; j + 1 < kSide; ++j)
    for (int i = 0; i + 1 < kSide; ++i) {
      const int a = j * kSide + i, b = a + 1, c = a + kSide, d = c + 1;
      faces.push_back({int(faces.size()), {a, b, d}});
      faces.push_back({int(faces.size()), {a, d, c}});
    }
  return faces;
}

const float kStart[4] = {0.3f, 0.6f, 0.9f, 1.0f};
const float kOtherStart[4] = {0.9f, 0.2f, 0.1f, 1.0f};

struct Case {
  const char* name;
  Emission emit;
  // Every face sets what it draws with, as the functors' faces do: the
  // drawing of some faces does not depend on the faces left out.
  bool selfContained = true;
};

std::vector<Case> Cases()
{
  const std::vector<Face> faces = GridFaces();
  std::vector<Case> cases;

  cases.push_back({"indexed run, colours and normals per vertex", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         gl.ColorAt(v);
                         gl.NormalAt(v);
                         gl.VertexAt(v);
                       }
                     }
                     gl.End();
                   }});

  // Colours that change every few faces, one per face: indexed runs of
  // one constant colour each.
  cases.push_back({"indexed runs, one colour per run", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       const float shade = (f.id / 5) % 2 ? 0.8f : 0.35f;
                       gl.Color4f(shade, 1.0f - shade, 0.5f, 1.0f);
                       for (int v : f.v) {
                         gl.NormalAt(v);
                         gl.VertexAt(v);
                       }
                     }
                     gl.End();
                   }});

  cases.push_back({"indexed run, one normal for all", [faces](twGLSink& gl, const auto& keep) {
                     const float n[3] = {0.3f, -0.2f, 0.93f};
                     gl.Normal3fv(n);
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         gl.ColorAt(v);
                         gl.VertexAt(v);
                       }
                     }
                     gl.End();
                   }});

  // Points made on the fly with face normals and byte colours per face.
  cases.push_back({"streamed run, computed points and face normals", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       const uint8_t c[4] = {uint8_t(30 * (f.id % 8)), 200, uint8_t(255 - 9 * f.id), 255};
                       gl.Color4ubv(c);
                       const double n[3] = {0.1 * (f.id % 3), 0.0, 1.0};
                       gl.Normal3dv(n);
                       for (int k = 0; k < 3; ++k) {
                         const int j = f.v[k] / kSide, i = f.v[k] % kSide;
                         const double p[3] = {-0.9 + 1.8 * i / (kSide - 1) * 0.97, -0.9 + 1.8 * j / (kSide - 1), 0.0};
                         gl.Vertex3dv(p);
                       }
                     }
                     gl.End();
                   }});

  cases.push_back({"byte and float colours mixed in one triangle", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       const uint8_t bytes[4] = {250, uint8_t(10 * (f.id % 20)), 60, 255};
                       const float floats[4] = {0.1f, 0.45f, 0.77f, 1.0f};
                       gl.Color4ubv(bytes);
                       gl.NormalAt(f.v[0]);
                       gl.VertexAt(f.v[0]);
                       gl.Color4fv(floats);
                       gl.NormalAt(f.v[1]);
                       gl.VertexAt(f.v[1]);
                       gl.ColorAt(f.v[2]);
                       gl.NormalAt(f.v[2]);
                       gl.VertexAt(f.v[2]);
                     }
                     gl.End();
                   }});

  // No colour at all: every vertex takes the colour current before.
  cases.push_back({"colour inherited from before the drawing", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         gl.NormalAt(v);
                         gl.VertexAt(v);
                       }
                     }
                     gl.End();
                   }});

  // The first vertex inherits, the others set: the first takes the colour
  // current when the drawing began.
  cases.push_back({"inherited and set colours in one triangle", [faces](twGLSink& gl, const auto& keep) {
                     bool first = true;
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       gl.VertexAt(f.v[0]);
                       if (first)
                         gl.Color3f(0.2f, 0.9f, 0.4f);
                       first = false;
                       gl.VertexAt(f.v[1]);
                       gl.ColorAt(f.v[2]);
                       gl.VertexAt(f.v[2]);
                     }
                     gl.End();
                   },
                   false});

  cases.push_back({"a line loop per face", [faces](twGLSink& gl, const auto& keep) {
                     gl.Color4f(1.0f, 1.0f, 0.0f, 1.0f);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       gl.Begin(GL_LINE_LOOP);
                       for (int v : f.v) {
                         gl.NormalAt(v);
                         gl.VertexAt(v);
                       }
                       gl.End();
                     }
                   }});

  // Seven vertices of triangles: the seventh is dropped, and the next
  // block starts afresh.
  cases.push_back({"incomplete triangle dropped", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     int emitted = 0;
                     for (const Face& f : faces) {
                       if (f.id > 2 || !keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         if (f.id == 2 && emitted % 3 == 1)
                           break;
                         gl.ColorAt(v);
                         gl.NormalAt(v);
                         gl.VertexAt(v);
                         ++emitted;
                       }
                     }
                     gl.End();
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (f.id < 20 || !keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         gl.ColorAt(v);
                         gl.VertexAt(v);
                       }
                     }
                     gl.End();
                   },
                   false});

  // A strip per row of cells, a fan per cell of the last row, quads.
  cases.push_back({"strips, fans and quads", [](twGLSink& gl, const auto& keep) {
                     for (int j = 0; j + 2 < kSide; ++j) {
                       if (!keep(j))
                         continue;
                       gl.Face(j);
                       gl.Begin(GL_TRIANGLE_STRIP);
                       for (int i = 0; i < kSide; ++i) {
                         gl.ColorAt(j * kSide + i);
                         gl.VertexAt(j * kSide + i);
                         gl.ColorAt((j + 1) * kSide + i);
                         gl.VertexAt((j + 1) * kSide + i);
                       }
                       gl.End();
                     }
                     const int j = kSide - 2;
                     for (int i = 0; i + 1 < kSide; i += 2) {
                       if (!keep(100 + i))
                         continue;
                       gl.Face(100 + i);
                       gl.Begin(GL_TRIANGLE_FAN);
                       gl.Color3f(0.1f * i, 0.5f, 0.9f);
                       gl.VertexAt(j * kSide + i);
                       gl.VertexAt(j * kSide + i + 1);
                       gl.VertexAt((j + 1) * kSide + i + 1);
                       gl.VertexAt((j + 1) * kSide + i);
                       gl.End();
                     }
                     gl.Begin(GL_QUADS);
                     for (int i = 1; i + 1 < kSide; i += 2) {
                       if (!keep(200 + i))
                         continue;
                       gl.Face(200 + i);
                       gl.ColorAt(i);
                       gl.VertexAt(i);
                       gl.VertexAt(i + 1);
                       gl.VertexAt(kSide + i + 1);
                       gl.VertexAt(kSide + i);
                     }
                     gl.End();
                   }});

  cases.push_back({"points and lines", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_POINTS);
                     for (int v = 0; v < kVertices; ++v) {
                       if (!keep(v))
                         continue;
                       gl.Face(v);
                       gl.ColorAt(v);
                       gl.VertexAt(v);
                     }
                     gl.End();
                     gl.Begin(GL_LINES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       const float a[3] = {-1.0f, -1.0f + 0.04f * f.id, 0.0f}, b[2] = {-0.2f, -0.9f + 0.04f * f.id};
                       gl.Color4f(0.5f, 0.5f, 1.0f, 1.0f);
                       gl.Vertex3fv(a);
                       gl.Vertex2fv(b);
                     }
                     gl.End();
                   }});

  // Texture coordinates, a last colour and normal set mid-way: GL must be
  // left with the values immediate mode leaves.
  cases.push_back({"texture coordinates and the last values left current", [faces](twGLSink& gl, const auto& keep) {
                     gl.Begin(GL_TRIANGLES);
                     for (const Face& f : faces) {
                       if (!keep(f.id))
                         continue;
                       gl.Face(f.id);
                       for (int v : f.v) {
                         gl.TexCoord2f(0.01f * v, 1.0f - 0.01f * v);
                         gl.ColorAt(v);
                         gl.VertexAt(v);
                       }
                       const float n[3] = {0.0f, 0.6f, 0.8f};
                       if (f.id == 11)
                         gl.Normal3fv(n);
                     }
                     gl.End();
                     gl.Color4f(0.9f, 0.9f, 0.1f, 1.0f);
                   }});
  return cases;
}

TEST_F(RenderSinkTest, ARecordingDrawsWhatImmediateModeDraws)
{
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto all = [](int) { return true; };
    size_t vertices = 0;
    const Drawn direct = Direct(c.emit, all, kStart);
    const Drawn recorded = Recorded(c.emit, nullptr, kStart, kStart, &vertices);
    EXPECT_GT(vertices, 0u);
    ExpectSame(direct, recorded);
    // Something was drawn besides the follower.
    Start(kStart);
    const Drawn empty = Finish();
    EXPECT_GT(Differences(direct, empty), 0);
  }
}

// A value set before the recording is not baked in: the batch draws with
// the colour current at the draw, as immediate mode would then.
TEST_F(RenderSinkTest, AColourFromBeforeTheRecordingIsTakenAtTheDraw)
{
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Drawn direct = Direct(c.emit, [](int) { return true; }, kOtherStart);
    const Drawn recorded = Recorded(c.emit, nullptr, kStart, kOtherStart);
    // A vertex that inherits beside vertices that set is resolved when it
    // is recorded; no functor emits such a triangle.
    if (std::string(c.name) == "inherited and set colours in one triangle")
      continue;
    ExpectSame(direct, recorded);
  }
}

// Filtering whole faces at the draw draws what emitting only those faces
// draws, in every kind of run.  The values left current are those of the
// whole recording, whichever faces passed: only the pixels of the faces
// are compared.
TEST_F(RenderSinkTest, AFaceFilterDrawsOnlyTheFacesThatPass)
{
  const std::function<bool(int)> odd = [](int face) { return face % 2 == 1; };
  const twRenderBatch::FaceFilter filter = odd;
  for (const Case& c : Cases()) {
    if (!c.selfContained)
      continue;
    SCOPED_TRACE(c.name);
    const Drawn direct = Direct(c.emit, odd, kStart, false);
    const Drawn recorded = Recorded(c.emit, &filter, kStart, kStart, nullptr, false);
    EXPECT_EQ(Differences(direct, recorded), 0);
  }
  // A filter that passes nothing draws nothing.
  const twRenderBatch::FaceFilter none = [](int) { return false; };
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Drawn direct = Direct(c.emit, [](int) { return false; }, kStart, false);
    const Drawn recorded = Recorded(c.emit, &none, kStart, kStart, nullptr, false);
    EXPECT_EQ(Differences(direct, recorded), 0);
  }
}

// A recording compared with a fresh one of the same emission is equal; a
// vertex moved in the object's arrays makes them differ, and so does one
// more face.
TEST_F(RenderSinkTest, RecordingsCompareByWhatTheyWouldDraw)
{
  const Emission emit = Cases()[0].emit;
  auto record = [&](const std::function<bool(int)>& keep) {
    twGLRecordSink sink(true);
    sink.SetArrays(arrays_);
    emit(sink, keep);
    return sink.Finish();
  };
  const auto all = [](int) { return true; };
  const std::unique_ptr<twRenderBatch> first = record(all);
  EXPECT_TRUE(first->Equals(*record(all)));
  EXPECT_FALSE(first->Equals(*record([](int face) { return face != 3; })));
  points_->SetPointXYZ(7, 0.1f, 0.1f, 0.0f);
  EXPECT_FALSE(first->Equals(*record(all)));
}

}  // namespace
