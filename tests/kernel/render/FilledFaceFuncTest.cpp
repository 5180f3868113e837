// The filled-face functors on real meshes of the kernel's mesh manager,
// drawn into an offscreen context.  The projection is GL's identity: x and
// y from -1 to 1 fill the 64 x 64 picture, lighting is off, so a face shows
// the colour it was given.  Colours are judged by pixels; what a face
// carries per vertex (texture coordinates, the colours of a triangle drawn
// twice) is read back through GL's feedback mode, which reports every
// triangle as GL received it.
//
// The application around the meshes is a stand-in with the real pieces the
// functors read: the mesh and point-set managers, the database manager's
// default colours, and a view with a context, so that the drawing cache
// keeps what it records.  The image module does not exist yet: where a
// texture must be bound, a stand-in image manager binds a 4 x 1 texture of
// red, green, blue and white texels for the images it holds.

#include "FakeKernel.h"
#include "FakeToolKernel.h"
#include "MeshFixture.h"
#include "OffscreenFuncView.h"
#include "OneViewDisplay.h"
#include "twDataBaseMgrImpl.h"
#include "twPointMgrImpl.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataContext.h"
#include "twSurfaceMgrImpl.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twViewFlags.h"

#include "theDrawAlignmentFilledFaceFunc.h"
#include "theDrawFilledFaceFunc.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr int kMeshes = 0x12000000;
// The kind that the constrained-mesh test hands to Add. Draw and Feedback take the walk's type
// code from the mesh itself, so they serve meshes of this kind and of kMeshes without change.
constexpr int kConstrained = 0x1A000000;
// The image the stand-in image manager holds, and one it does not.
constexpr int kImage = 7;
constexpr int kMissingImage = 8;

using Pixel = OffscreenFuncView::Pixel;

const Pixel kBlack{0, 0, 0};
const Pixel kWhite{255, 255, 255};
const Pixel kRed{255, 0, 0};
const Pixel kGreen{0, 255, 0};
const Pixel kBlue{0, 0, 255};
// What a face that is both selected and locked shows in the selection colours: the red of one and
// the blue of the other together.
const Pixel kMagenta{255, 0, 255};

// Taking the address with auto needs Bytes and Near to be static and not overloaded; the tests can
// then call them like free functions.
constexpr auto Bytes = &OffscreenFuncView::Bytes;
constexpr auto Near = &OffscreenFuncView::Near;

using Picture = OffscreenFuncView::Picture;

// One vertex as GL's feedback mode reports it: window position, colour,
// texture coordinate.
struct FedVertex {
  // Three floats, then four, then four: the order and size GL uses for GL_3D_COLOR_TEXTURE.
  // Together they are the 11 floats by which Feedback steps from vertex to vertex.
  float position[3];
  float colour[4];
  float tex[4];
};
using FedTriangle = std::array<FedVertex, 3>;

class FaceApp : public tool_fakes::FakeToolApp {
public:
  // Public so that a test can change a colour between two draws without going through the setter.
  std::map<int, twVec4f> vec4Flags;
  void SetVec4fFlag(int id, const twVec4f& value, bool) override { vec4Flags[id] = value; }
  // Looks with count first, so reading an id that was never set gives a default vector and adds no
  // entry to the map.
  twVec4f GetVec4fFlag(int id) override { return vec4Flags.count(id) ? vec4Flags[id] : twVec4f(); }
};

// The real default colours and mesh manager behind the stand-in database.
class FaceDataBase : public tool_fakes::FakeToolDataBaseMgr {
public:
  // Both pointers are borrowed. The fixture's constructor sets them before any walk, which
  // GetDefaultColor depends on, since it uses real without a check.
  twDataBaseMgr* real = nullptr;
  twSurfaceMgr* meshes = nullptr;
  const float* GetDefaultColor(int i) override { return real->GetDefaultColor(i); }
  twSurfaceMgr* GetSurfaceMgr() override { return meshes; }
};

// An image with the four parameters colour mode 7 publishes.
class ParameterImage : public twNeutralImage {
public:
  unsigned char* GetPixels() override { return nullptr; }
  void SetMask(int) override {}
  int GetMask() override { return -1; }
  int GetWidth() override { return 4; }
  int GetHeight() override { return 1; }
  int GetChannels() override { return 4; }
  // Statistics 0-3 are the four parameters.
  float GetStatMin() override { return 0.25f; }
  // The four statistics rise in steps of 0.25, so parameter k must come out as 0.25 * (k + 1).
  // Distinct values make a swapped pair show, and all four are exact in binary, so the test can
  // compare with EXPECT_EQ.
  float GetStatMax() override { return 0.5f; }
  float GetStatMean() override { return 0.75f; }
  float GetStatStdDev() override { return 1.0f; }
};

// Stands in for the image module: the images it holds bind the test
// texture, so does every built-in texture.
class TextureImages : public tool_fakes::FakeImageMgr {
public:
  // An id outside this set is refused by BindImageTexture and has no image in GetImage;
  // kMissingImage relies on that.
  std::set<int> held{kImage};
  // Zero until SetUp creates the texture, because that needs a current GL context. TearDown
  // deletes it again.
  GLuint texture = 0;
  // The built-in numbers and image ids in the order they were bound. Tests compare the whole list,
  // so a second bind of the same texture in one walk would fail them too.
  std::vector<int> builtIn;
  std::vector<int> bound;
  ParameterImage picture;

  // Binds the one test texture whatever number is asked for; which number it was can be read only
  // from builtIn.
  bool BindBuiltInTexture(int, int n) override
  {
    builtIn.push_back(n);
    glBindTexture(GL_TEXTURE_2D, texture);
    return true;
  }
  bool BindImageTexture(int, int id) override
  {
    // Refuses before recording or binding anything, so a failed call leaves both the bound list
    // and GL's current texture as they were.
    if (!held.count(id))
      return false;
    bound.push_back(id);
    glBindTexture(GL_TEXTURE_2D, texture);
    return true;
  }
  twImage* GetImage(int id) override { return held.count(id) ? &picture : nullptr; }
};

// One view whose context is the test's: the cache keeps drawings for it.
// Functors as other set-ups of the base drive the same emitters: the
// constrained-mesh colours, and a set-up that adds vertex colours to the
// textures of colour mode 2.
class ConstrainedFaces : public theDrawFilledFaceFunc {
public:
  using theDrawFilledFaceFunc::theDrawFilledFaceFunc;
  void Begin() override
  {
    // The colour set-up that makes this functor differ comes first, then BeginFaces starts the
    // walk with the colours already chosen.
    SetupConstrainedColors();
    BeginFaces(applyTransform_);
  }
};

class TexturedVertexColourFaces : public theDrawFilledFaceFunc {
public:
  using theDrawFilledFaceFunc::theDrawFilledFaceFunc;
  void Begin() override
  {
    SetupColors();
    // Set after SetupColors, so that nothing the set-up does to this pointer can undo it, and
    // before BeginFaces, so that the walk starts with both textures and vertex colours. The array
    // is the one PaintVertices fills, four bytes a vertex, and it still belongs to the vertex set.
    vertexColors_ = static_cast<const uint8_t*>(vertexSet->GetAttributeData(33));
    BeginFaces(applyTransform_);
  }
};

class FilledFaceFuncTest : public ::testing::Test {
protected:
  FilledFaceFuncTest() : realDatabase_(&app_, L"")
  {
    app_.dataBaseMgr = &database_;
    app_.displayMgr = &display_;
    database_.real = &realDatabase_;
    database_.meshes = &meshes_;
    database_.images = &images_;
    // Each manager is registered under the same code that SetTypeCode gives it below. The two must
    // be changed together, or a lookup by type code would not match the manager's own code.
    database_.UseObjectMgr(0x11000000, &points_);
    database_.UseObjectMgr(kMeshes, &meshes_);
    points_.SetApp(&app_);
    points_.SetTypeCode(0x11000000);
    meshes_.SetApp(&app_);
    meshes_.SetTypeCode(kMeshes);
    images_.SetApp(&app_);
    // As bytes these are the selectionFlag and lockFlag colours of the first test: 0.5 * 255
    // rounds to 128 and 0.7 * 255 = 178.5 to 179.
    app_.vec4Flags[twViewFlag::kMeshSelectionColour] = {1, 0.5f, 0, 1};
    app_.vec4Flags[twViewFlag::kMeshLockColour] = {0.7f, 0.7f, 1, 1};
  }
  ~FilledFaceFuncTest() override
  {
    // The meshes let go of their vertex sets while the point-set manager
    // still holds them.
    meshes_.Clear();
    points_.Clear();
  }

  void SetUp() override
  {
    // Creates the context, so it has to come before every GL call below. If it is not ready, the
    // assertion ends SetUp and the test body does not run.
    offscreen_.emplace(kSize);
    ASSERT_TRUE(offscreen_->IsReady()) << "no offscreen context";
    offscreen_->Describe(display_.view);
    // Under nearest sampling each texel covers a quarter of u: red below 0.25, green from 0.25,
    // blue from 0.5, white from 0.75. Tests pick u values well inside a quarter, such as 0.1, 0.3
    // and 0.6.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &images_.texture);
    glBindTexture(GL_TEXTURE_2D, images_.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // GL's default minifying filter wants mipmaps. With only level 0 loaded the texture would be
    // incomplete and faces would be drawn as if untextured. Nearest filtering also keeps the four
    // colours from blending.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Texel times face colour: a white face shows the texel itself, and a face in (1, 0.5, 0) over
    // the green texel shows (0, 128, 0).
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // Leaves nothing bound, so a face shows the test texture only if the walk bound it through the
    // image manager.
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache is one instance shared by all tests in the process. Emptying it and zeroing its
    // counters lets a test check exact numbers of builds and hits. Direct mode is the start; tests
    // of kept drawings switch to Cached themselves.
    cache().Clear();
    cache().ResetCounters();
    cache().SetMode(twRenderCache::Mode::Direct);
  }
  void TearDown() override
  {
    // Puts the shared cache back for the next test, and drops its drawings while the context they
    // were recorded in still exists.
    cache().Clear();
    cache().SetMode(twRenderCache::Mode::Cached);
    cache().SetVerification(false);
    // Mesa keeps a texture's storage past its context while a unit still
    // has it bound.
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &images_.texture);
    // Last, because the GL calls above need the context to be current.
    offscreen_.reset();
  }

  static twRenderCache& cache() { return twRenderCache::Instance(); }

  void SetLong(int id, int value) { app_.longFlags[id] = value; }
  void SetBool(int id, bool value) { app_.boolFlags[id] = value; }
  // Sets the sub-mode every time, to 0 if none is given, so that a sub-mode from an earlier row or
  // case cannot carry over into the next draw.
  void ColourMode(int mode, int subMode = 0)
  {
    SetLong(twViewFlag::kMeshColourMode, mode);
    SetLong(twViewFlag::kMeshColourSubMode, subMode);
  }

  // Makes a mesh under a fresh index, fills its points and faces from the shape, and only then
  // builds the topology from them. The mesh manager keeps the mesh, so callers hold a plain
  // pointer that is good until DeleteObject or the fixture's end.
  twTriMeshImpl* Add(const MeshShape& shape, int kind = kMeshes)
  {
    auto* mesh = dynamic_cast<twTriMeshImpl*>(meshes_.CreateMesh(nextIndex_++, kind, nullptr, nullptr));
    EXPECT_NE(mesh, nullptr);
    shape.WriteTo(*mesh->VertexSet(), *mesh->GetTriSet());
    mesh->BuildTopology(1, 0, 100);
    return mesh;
  }
  // n x n squares over [-1, 1]^2 facing +z; faces 2k and 2k + 1 make
  // square k, row by row from (-1, -1).
  twTriMeshImpl* Grid(int n)
  {
    MeshShape shape = MeshShapes::Grid(n);
    // Moves grid coordinates 0..n onto -1..1: for n = 2, x = 0, 1, 2 become -1, 0, 1. The grid
    // then fills the picture exactly under the identity projection.
    for (twVec3f& p : shape.points)
      p = twVec3f(p.x * 2 / n - 1, p.y * 2 / n - 1, 0);
    return Add(shape);
  }
  // The mean of the three corners lies strictly inside the face, so the pixel read there is away
  // from edges shared with a neighbour. For face 0 of Grid(1), with corners (-1, -1), (1, -1) and
  // (1, 1), it is (1/3, -1/3).
  static twVec3f Centroid(twTriMesh& mesh, int face)
  {
    const int* v = mesh.GetTriSet()->GetFaceVertices(face);
    twPointSet* points = mesh.GetPointSetSlot(0);
    return (*points->GetPoint(v[0]) + *points->GetPoint(v[1]) + *points->GetPoint(v[2])) * (1.0f / 3.0f);
  }
  // Uses the centroid's x and y directly as picture coordinates. That holds only while the
  // projection is the identity and the mesh is drawn at its own positions, so not for the layout
  // sources, which draw at the texture coordinates.
  static Pixel FaceColour(const Picture& picture, twTriMesh& mesh, int face)
  {
    const twVec3f c = Centroid(mesh, face);
    return picture.AtPoint(c.x, c.y);
  }
  static void SetDiffuse(twTriMesh& mesh, std::array<float, 4> front, std::array<float, 4> back)
  {
    mesh.GetAppearance()->SetDiffuse(0, front.data());
    mesh.GetAppearance()->SetDiffuse(1, back.data());
  }
  // Gives every vertex the same colour, so smooth and flat shading agree on an untinted face and a
  // difference can come only from the tint.
  static void PaintVertices(twTriMesh& mesh, std::array<uint8_t, 4> rgba)
  {
    twPointSet* v = mesh.GetPointSetSlot(0);
    v->CreateAttribute(33);
    auto* colours = static_cast<uint8_t*>(v->GetAttributeData(33));
    for (int i = 0; i < v->GetNumElements(); ++i)
      std::memcpy(colours + 4 * i, rgba.data(), 4);
    // The bytes were written straight through the array pointer; this announces the change, which
    // is what makes a drawing kept from before give way.
    v->MarkChanged();
  }
  // Per-vertex UVs of the first family's layer k, and its image.
  static void LayerUVs(twTriMesh& mesh, int layer, const std::vector<twVec2f>& uv)
  {
    twPointSet* v = mesh.GetPointSetSlot(0);
    // Layer k has its own attribute, 352 + k, so layer 2 is 354. The list may not be longer than
    // the mesh has vertices, since entry i is written to vertex i.
    const int id = 352 + layer;
    v->CreateAttribute(id);
    for (size_t i = 0; i < uv.size(); ++i)
      v->SetValueVec2f(id, static_cast<int>(i), uv[i]);
    v->SetLayerTextureId(id, kImage);
    v->MarkChanged();
  }
  // A corner UV set (A or B): its points and three indices per face.
  twPointSet* CornerUVs(twTriMeshImpl& mesh, bool second, const std::vector<twVec2f>& uv,
                        const std::vector<int>& corners)
  {
    // The offset of 1000 keeps the set's index away from the small ones that Add hands out, and
    // taking nextIndex_ along makes each corner set's index new as well.
    const int index = 1000 + nextIndex_++;
    // Set A uses attribute 352 for its coordinates and face attribute 40 for its corner indices;
    // set B uses 474 and 41. The two pairs must stay together.
    const int attribute = second ? 474 : 352;
    twPointSet* set = points_.CreatePointSet({index, kMeshes, nullptr, nullptr});
    set->SetNumElements(static_cast<uint32_t>(uv.size()));
    set->CreateAttribute(attribute);
    for (size_t i = 0; i < uv.size(); ++i)
      set->SetValueVec2f(attribute, static_cast<int>(i), uv[i]);
    set->SetLayerTextureId(attribute, kImage);
    // The mesh refers to the set by index, so it is found again through the point-set manager.
    second ? mesh.SetExtraPointSetB(index) : mesh.SetExtraPointSetA(index);
    twTriSet* faces = mesh.GetTriSet();
    const int cornerAttribute = second ? 41 : 40;
    faces->CreateAttribute(cornerAttribute);
    // Copies the list as it is, without checking it: it must hold exactly three indices for each
    // face. Indices beyond the set are allowed, and one test passes them on purpose.
    std::copy(corners.begin(), corners.end(), faces->GetAttributeArrayLong(cornerAttribute));
    faces->MarkChanged();
    return set;
  }

  // A frame: cleared to black, one walk, read back.
  Picture Frame(const std::function<void()>& walk)
  {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Each frame starts from the same GL state, whatever the last one left. Without depth test and
    // culling, a face shows wherever it is sent; the current colour is black, so a face that is
    // given no colour cannot be told from the background.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor3f(0.0f, 0.0f, 0.0f);
    walk();
    glFinish();
    // The next walk counts as a new frame, so drawing twice in a row looks to the cache like two
    // successive frames.
    ++display_.view.frameSerial;
    return offscreen_->Read();
  }
  Picture Draw(twTriMesh& mesh, twFaceFunc& f)
  {
    // The type code comes from the mesh and not from a constant, because constrained meshes are
    // walked here too.
    return Frame([&] { mesh.ForEachFace(&f, 5, 0, static_cast<int>(mesh.GetTypeCode()), nullptr, 1); });
  }
  // The triangles one walk sends, as GL's feedback mode reports them.
  std::vector<FedTriangle> Feedback(twTriMesh& mesh, twFaceFunc& f)
  {
    // 65536 floats. A triangle takes a token, a count and 3 * 11 floats, 35 in all, so about 1870
    // triangles fit, far more than these small meshes send.
    std::vector<GLfloat> buffer(1 << 16);
    // GL accepts a feedback buffer only while it is not in feedback mode, so this comes before the
    // switch below. In feedback mode nothing is rasterised; the picture stays as it was.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor3f(0.0f, 0.0f, 0.0f);
    mesh.ForEachFace(&f, 5, 0, static_cast<int>(mesh.GetTypeCode()), nullptr, 1);
    // Going back to render mode returns the number of floats written, or a negative number if the
    // buffer overflowed. In that case the loop does not run, and the callers' checks on the
    // triangle count fail.
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<FedTriangle> triangles;
    constexpr int kFloats = 11;
    for (GLint i = 0; i < n;) {
      const auto token = static_cast<GLint>(buffer[i++]);
      // A pass-through token carries one value, which is stepped over. Any other token except a
      // polygon has a length this loop does not know, so it reports a failure and stops.
      if (token == GL_PASS_THROUGH_TOKEN) {
        ++i;
        continue;
      }
      if (token != GL_POLYGON_TOKEN) {
        ADD_FAILURE() << "unexpected feedback token " << token;
        break;
      }
      const auto count = static_cast<int>(buffer[i++]);
      EXPECT_EQ(count, 3);
      FedTriangle t{};
      for (int k = 0; k < count; ++k) {
        // Stores at most three corners but still moves past every vertex reported, so a larger
        // polygon fails the count check above without throwing the reading out of step.
        if (k < 3) {
          std::memcpy(t[k].position, &buffer[i], sizeof(t[k].position));
          std::memcpy(t[k].colour, &buffer[i + 3], sizeof(t[k].colour));
          std::memcpy(t[k].tex, &buffer[i + 7], sizeof(t[k].tex));
        }
        i += kFloats;
      }
      triangles.push_back(t);
    }
    return triangles;
  }

  FaceApp app_;
  FaceDataBase database_;
  twDataBaseMgrImpl realDatabase_;
  TextureImages images_;
  twPointMgrImpl points_;
  OneViewDisplay display_;
  // Declared after points_, so it is also destroyed before it: the meshes go before the manager
  // that holds their vertex sets.
  twSurfaceMgrImpl meshes_;
  std::optional<OffscreenFuncView> offscreen_;
  int nextIndex_ = 1;
};

// --- Colour modes ---------------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, FaceColoursFollowTheColourModeTheSideAndTheAlignmentTag)
{
  // The diffuse colours set below, as bytes: 0.2, 0.4 and 0.6 times 255 are 51, 102 and 153. The
  // back is the front reversed, so a face drawn with the wrong side's colour shows.
  const Pixel diffuseFront{51, 102, 153}, diffuseBack{153, 102, 51};
  const Pixel selectionFlag{255, 128, 0}, lockFlag{179, 179, 255};
  const Pixel tag0{128, 0, 128}, tag1{0, 128, 0};
  struct Row {
    const char* name;
    bool alignment;
    int mode;
    GLenum side;
    int tag;
    Pixel plain, selected, locked;
  };
  twTriMeshImpl* mesh = Grid(2);
  // Mode 38 is expected to show the default colour at the mesh's own index, so it is asked for
  // here and not written out.
  const Pixel objectColour = Bytes(realDatabase_.GetDefaultColor(mesh->GetIndex()));
  const Row rows[] = {
      {"default, tag 0", false, 0, GL_FRONT, 0, tag0, kRed, kBlue},
      {"default, tag 1", false, 0, GL_FRONT, 1, tag1, kRed, kBlue},
      {"default, no tag", false, 0, GL_FRONT, -1, diffuseFront, selectionFlag, lockFlag},
      {"default, back faces ignore the tag", false, 0, GL_BACK, 0, diffuseBack, selectionFlag, lockFlag},
      {"default, both sides", false, 0, GL_FRONT_AND_BACK, 1, diffuseFront, selectionFlag, lockFlag},
      {"textures without coordinates", false, 2, GL_FRONT, 0, diffuseFront, selectionFlag, lockFlag},
      {"material, tag 0", false, 16, GL_FRONT, 0, tag0, kRed, kBlue},
      {"material, no tag", false, 16, GL_FRONT, -1, diffuseFront, selectionFlag, lockFlag},
      {"material, back faces", false, 16, GL_BACK, 1, diffuseBack, selectionFlag, lockFlag},
      {"vertex colours missing", false, 1, GL_FRONT, 1, tag1, kRed, kBlue},
      {"object colours", false, 38, GL_FRONT, 0, objectColour, kRed, kBlue},
      {"alignment, textures without coordinates, tag 1", true, 2, GL_FRONT, 1, tag1, kRed, kBlue},
      {"alignment, textures without coordinates, no tag, back faces", true, 2, GL_BACK, -1, diffuseFront,
       selectionFlag, lockFlag},
      {"alignment, other mode, tag 0", true, 5, GL_FRONT, 0, tag0, kRed, kBlue},
      {"alignment, other mode, no tag", true, 5, GL_FRONT, -1, diffuseFront, selectionFlag, lockFlag},
      {"alignment, other mode, back faces", true, 5, GL_BACK, 0, diffuseBack, selectionFlag, lockFlag},
  };
  SetDiffuse(*mesh, {0.2f, 0.4f, 0.6f, 1}, {0.6f, 0.4f, 0.2f, 1});
  twTriSet* faces = mesh->GetTriSet();
  // On the 2 x 2 grid face 2 is selected, face 4 locked and face 6 both, while face 0 stays plain.
  // Each is the first face of its own square, so every row is judged in four separate squares.
  faces->SelectElement(2, false);
  faces->SetElementLocked(4, true);
  faces->SelectElement(6, false);
  faces->SetElementLocked(6, true);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ColourMode(row.mode);
    mesh->SetTag(row.tag);
    // The second argument is the side whose colours are used, the fourth smooth shading and the
    // fifth selection colouring. Both functors are held through theDrawFilledFaceFunc, so one loop
    // can draw with either.
    std::unique_ptr<theDrawFilledFaceFunc> f =
        row.alignment ? std::make_unique<theDrawAlignmentFilledFaceFunc>(0, row.side, true, true, true)
                      : std::make_unique<theDrawFilledFaceFunc>(0, row.side, true, true, true);
    const Picture picture = Draw(*mesh, *f);
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 0), row.plain));
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 2), row.selected));
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 4), row.locked));
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 6), kMagenta));
  }
}

TEST_F(FilledFaceFuncTest, WithoutSelectionColouringOnlyLockedFacesStandOut)
{
  twTriMeshImpl* mesh = Grid(2);
  mesh->SetTag(0);
  mesh->GetTriSet()->SelectElement(2, false);
  mesh->GetTriSet()->SetElementLocked(4, true);
  ColourMode(0);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, false);
  const Picture picture = Draw(*mesh, f);
  // The selected face shows the colour of tag 0, just as an unselected one would, while the locked
  // face keeps its blue.
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 2), {128, 0, 128}));
  EXPECT_EQ(FaceColour(picture, *mesh, 4), kBlue);
}

TEST_F(FilledFaceFuncTest, FacesWithoutVertexNormalsAreLitByTheirFaceNormal)
{
  // A white light from +z onto faces facing +z: lit along the face normal
  // they show white; a normal along x leaves them black.
  struct Row {
    const char* name;
    bool normals;
    bool smooth;
    Pixel colour;
  };
  const Row rows[] = {
      {"vertex normals along x, smooth", true, true, kBlack},
      {"vertex normals along x, flat", true, false, kWhite},
      {"no vertex normals, smooth", false, true, kWhite},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTriMeshImpl* mesh = Grid(1);
    SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
    twPointSet* vertices = mesh->VertexSet();
    if (row.normals) {
      // At right angles to the light, so the diffuse term is 0. With ambient and specular light
      // off too, a face lit by this normal is exactly black.
      const twVec3f along(1, 0, 0);
      for (int v = 0; v < vertices->GetNumElements(); ++v)
        vertices->SetNormal(v, &along);
    }
    else {
      // Takes the normals away from the mesh, so that lighting has to fall back on the face normal
      // in the last row.
      vertices->DeleteAttribute(58);
      vertices->DeleteAttribute(35);
    }
    ColourMode(0);
    theDrawFilledFaceFunc f(0, GL_FRONT, true, row.smooth, true);
    // Calls Frame itself, because Draw has no place for the light. Frame turns lighting off before
    // it runs the walk, so it is turned on inside.
    const Picture picture = Frame([&] {
      // The fourth component of the position is 0, which makes the light directional: it comes
      // from +z at every point of the face.
      const float light[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glLightfv(GL_LIGHT0, GL_POSITION, light);
      glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
      glLightfv(GL_LIGHT0, GL_AMBIENT, none);
      glLightfv(GL_LIGHT0, GL_SPECULAR, none);
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
      // A face that sent no normal of its own would take this one.
      glNormal3f(1, 0, 0);
      mesh->ForEachFace(&f, 5, 0, kMeshes, nullptr, 1);
      glDisable(GL_LIGHTING);
    });
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 0), row.colour));
  }
}

// --- Vertex and face colours ----------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, SelectedAndLockedVertexColoursAreTinted)
{
  // Green and blue above 220 are lowered by 35 where the tint would raise
  // them; red is raised.
  struct Row {
    const char* name;
    bool smooth;
    Pixel plain, selected, locked, both;
  };
  // Smooth, selected: red 40 becomes 255, green 230 - 35 = 195, blue 240 - 35 = 205. Locked raises
  // blue to 255 instead and leaves red at 40; both together raise the two and lower only green. In
  // flat shading a lock changes nothing, and selection touches red alone.
  const Row rows[] = {
      {"smooth", true, {40, 230, 240}, {255, 195, 205}, {40, 195, 255}, {255, 195, 255}},
      {"flat: selection only, red raised", false, {40, 230, 240}, {255, 230, 240}, {40, 230, 240}, {255, 230, 240}},
  };
  twTriMeshImpl* mesh = Grid(2);
  PaintVertices(*mesh, {40, 230, 240, 255});
  twTriSet* faces = mesh->GetTriSet();
  faces->SelectElement(2, false);
  faces->SetElementLocked(4, true);
  faces->SelectElement(6, false);
  faces->SetElementLocked(6, true);
  ColourMode(1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    theDrawFilledFaceFunc f(0, GL_FRONT, true, row.smooth, true);
    const Picture picture = Draw(*mesh, f);
    EXPECT_EQ(FaceColour(picture, *mesh, 0), row.plain);
    EXPECT_EQ(FaceColour(picture, *mesh, 2), row.selected);
    EXPECT_EQ(FaceColour(picture, *mesh, 4), row.locked);
    EXPECT_EQ(FaceColour(picture, *mesh, 6), row.both);
  }
}

TEST_F(FilledFaceFuncTest, FaceColoursAndColourIndicesAreTintedLikeVertexColours)
{
  twTriMeshImpl* mesh = Grid(2);
  twTriSet* faces = mesh->GetTriSet();
  faces->SelectElement(2, false);
  faces->SetElementLocked(4, true);

  // Packed colours of face attribute 32.
  faces->CreateAttribute(32);
  const uint8_t rgba[4] = {40, 230, 240, 255};
  for (int face = 0; face < 8; ++face) {
    int packed = 0;
    // Copied byte by byte, so red comes first in memory whatever the byte order of the machine.
    std::memcpy(&packed, rgba, 4);
    faces->SetFaceAttr32(face, &packed);
  }
  ColourMode(37);
  {
    theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
    const Picture picture = Draw(*mesh, f);
    EXPECT_EQ(FaceColour(picture, *mesh, 0), Pixel({40, 230, 240}));
    EXPECT_EQ(FaceColour(picture, *mesh, 2), Pixel({255, 195, 205}));
    EXPECT_EQ(FaceColour(picture, *mesh, 4), Pixel({40, 195, 255}));
  }

  // Indices of face attribute 4 into the default colours; 0 keeps the face
  // colours of the mode.  The table's colours stay below the tint's
  // threshold: selected raises red, locked raises blue.
  faces->CreateAttribute(4);
  for (int face = 0; face < 8; ++face)
    faces->SetValueUShort(4, face, 0);
  // 0.675 * 255 rounds to 172. Selection raises red, giving (255, 0, 172) for this face; the lock
  // on face 4 raises blue, giving (172, 0, 255).
  faces->SetValueUShort(4, 2, 5);   // (0, 0, 0.675), selected
  faces->SetValueUShort(4, 4, 3);   // (0.675, 0, 0.675), locked
  faces->SetValueUShort(4, 1, 28);  // entry 1 again: (0, 0.675, 0)
  faces->MarkChanged();
  mesh->SetTag(0);
  ColourMode(39);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  const Picture picture = Draw(*mesh, f);
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 0), {128, 0, 128}));
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 1), {0, 172, 0}));
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 2), {255, 0, 172}));
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 4), {172, 0, 255}));
  // A face after a colour-index face gets its own class colour again.
  EXPECT_TRUE(Near(FaceColour(picture, *mesh, 3), {128, 0, 128}));
}

// --- Layer masks ----------------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, LayerMosaicColoursFacesByTheirLayers)
{
  // All bits set stands for a face that has not been assigned to layers, which is different from
  // belonging to all 64.
  const uint64_t all = ~uint64_t(0);
  // Builds a mask from layer numbers: bits({3, 7}) is 8 + 128 = 136. The 64-bit one matters for
  // layers 62 and 63, which a plain int could not be shifted to.
  auto bits = [](std::initializer_list<int> layers) {
    uint64_t mask = 0;
    for (int k : layers)
      mask |= uint64_t(1) << k;
    return mask;
  };
  const Pixel yellow{255, 255, 0}, dimmedYellow{77, 77, 0};
  const Pixel layer5 = Bytes(realDatabase_.GetDefaultColor(5));
  struct Row {
    const char* name;
    uint64_t mask;
    int currentLayer;
    bool dim;
    bool selected;
    Pixel colour;
  };
  // Dimming scales by 0.3: 255 becomes 76.5, rounded to 77. Selected yellow has its green lowered
  // by 35, to 220. The last two rows catch a shift count taken modulo 64: layer 64 would then land
  // on bit 0 and layer -1 on bit 63, both set in their masks, and the face would stay bright
  // yellow.
  const Row rows[] = {
      {"unassigned: the face colour", all, 3, true, false, {128, 0, 128}},
      {"no layer: the face colour", 0, 3, true, false, {128, 0, 128}},
      {"unassigned and selected", all, 3, true, true, kRed},
      {"two layers: yellow", bits({3, 7}), 3, false, false, yellow},
      {"two layers, dimmed outside the current one", bits({3, 7}), 2, true, false, dimmedYellow},
      {"two layers, the current one among them", bits({3, 7}), 7, true, false, yellow},
      {"one layer: its default colour", bits({5}), 5, true, false, layer5},
      {"two layers, selected", bits({3, 7}), 3, false, true, {255, 220, 0}},
      {"the last layer", bits({62, 63}), 63, true, false, yellow},
      {"a layer beyond the mask has no bit", bits({0, 1}), 64, true, false, dimmedYellow},
      {"a negative layer has no bit", bits({62, 63}), -1, true, false, dimmedYellow},
  };
  twTriMeshImpl* mesh = Grid(1);
  mesh->SetTag(0);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(8);
  // Face 1 stays unassigned in every row. It must show the tag's colour each time, so a layer
  // colour left over from face 0 would be noticed.
  faces->SetValueInt64(8, 1, static_cast<int64_t>(all));
  ColourMode(43);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    faces->SetValueInt64(8, 0, static_cast<int64_t>(row.mask));
    // One mesh serves all the rows, so the selection is set or taken back each time and does not
    // stay from the row before.
    row.selected ? faces->SelectElement(0, false) : faces->DeselectElement(0);
    SetLong(twViewFlag::kUVLayerB, row.currentLayer);
    SetBool(twViewFlag::kDimOtherLayers, row.dim);
    theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
    const Picture picture = Draw(*mesh, f);
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 0), row.colour));
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 1), {128, 0, 128}));
  }
}

// --- Textures -------------------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, CornerCoordinatesAreSentPerCornerAndForeignIndicesReadTheOrigin)
{
  twTriMeshImpl* mesh = Grid(1);
  SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
  // Face 0 (0, 1, 3), face 1 (0, 3, 2); face 1 names a point beyond the
  // set and a negative one.
  CornerUVs(*mesh, false, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}, {0, 1, 2, 99, 2, -5});
  ColourMode(2, 2);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  const std::vector<FedTriangle> fed = Feedback(*mesh, f);
  ASSERT_EQ(fed.size(), 2u);
  // Face 1 has the indices 99, 2 and -5: only the middle corner names a point of the set, and the
  // other two read (0, 0).
  const float want[2][3][2] = {{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}, {{0, 0}, {0.5f, 0.6f}, {0, 0}}};
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(fed[t][k].tex[0], want[t][k][0]) << "face " << t << " corner " << k;
      EXPECT_FLOAT_EQ(fed[t][k].tex[1], want[t][k][1]) << "face " << t << " corner " << k;
    }
  // Two faces, one bind: the image is bound for the walk and not for each face.
  EXPECT_EQ(images_.bound, std::vector<int>({kImage}));
}

TEST_F(FilledFaceFuncTest, WrappingFacesKeepTheirCoordinatesOnOneSideOfTheSeam)
{
  struct Row {
    const char* name;
    bool flagged;
    int wrapMode;
    float rectangleWidth;
    float u;
  };
  // The corners have u = 0.95, 0.05 and 0.95, a span of 0.9 across the seam. The low corner is
  // moved up by the rectangle's width, to 1.05 for width 1 and 2.05 for width 2, but only if the
  // face is flagged and the layer wraps.
  const Row rows[] = {
      {"flagged face", true, 1, 1.0f, 1.05f},
      {"face not flagged", false, 1, 1.0f, 0.05f},
      {"layer without wrapping", true, 0, 1.0f, 0.05f},
      {"wider rectangle", true, 1, 2.0f, 2.05f},
  };
  twTriMeshImpl* mesh = Add(MeshShapes::Triangle());
  SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
  LayerUVs(*mesh, 0, {{0.95f, 0.1f}, {0.05f, 0.1f}, {0.95f, 0.2f}});
  twPointSet* vertices = mesh->VertexSet();
  ColourMode(2, 4);
  SetLong(twViewFlag::kUVLayerA, 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    vertices->SetLayerValue(352, row.wrapMode);
    const float rectangle[4] = {0, 0, row.rectangleWidth, 1};
    vertices->SetLayerRange(352, rectangle);
    row.flagged ? mesh->GetTriSet()->SetElementFlagBit(0, 5) : mesh->GetTriSet()->ClearElementFlagBit(0, 5);
    theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
    const std::vector<FedTriangle> fed = Feedback(*mesh, f);
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_FLOAT_EQ(fed[0][0].tex[0], 0.95f);
    EXPECT_FLOAT_EQ(fed[0][1].tex[0], row.u);
    EXPECT_FLOAT_EQ(fed[0][2].tex[0], 0.95f);
    // v spans 0.1: below the threshold, untouched.
    EXPECT_FLOAT_EQ(fed[0][1].tex[1], 0.1f);
  }
}

TEST_F(FilledFaceFuncTest, OneWalkOverSeveralMeshesPreparesEachMeshAfresh)
{
  // The first mesh has only second-family coordinates, scaled by 2; the
  // second only first-family ones.  Colour sub-mode 0 takes whichever a
  // mesh has: the second mesh's coordinates must not inherit the scale.
  twTriMeshImpl* scaled = Add(MeshShapes::Triangle());
  twPointSet* first = scaled->VertexSet();
  first->CreateAttribute(474);
  for (int v = 0; v < 3; ++v)
    first->SetValueVec2f(474, v, twVec2f(0.25f, 0.25f));
  first->SetLayerTextureId(474, kImage);
  const float scale[2] = {2, 2};
  first->SetLayerScale(474, scale);
  twTriMeshImpl* plain = Add(MeshShapes::Triangle());
  LayerUVs(*plain, 0, {{0.25f, 0.25f}, {0.25f, 0.25f}, {0.25f, 0.25f}});
  ColourMode(2, 0);
  SetLong(twViewFlag::kUVLayerA, 0);
  SetLong(twViewFlag::kUVLayerB, 0);
  meshes_.SetTraversalFilter(true, true, false);
  // One functor for both meshes, walked through the manager, so anything it kept from the first
  // mesh would still be there when the second begins.
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  std::vector<GLfloat> buffer(4096);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
  glRenderMode(GL_FEEDBACK);
  meshes_.ApplyFaceFunc(&f, 5, 0, kMeshes, nullptr, 1);
  // Two triangles of 2 + 3 * 11 = 35 floats, 70 in all. The fixed positions read below are right
  // only if nothing else was reported, which this assertion makes certain.
  ASSERT_EQ(glRenderMode(GL_RENDER), 2 * (2 + 3 * 11));
  // The texture coordinate of each triangle's first corner.
  EXPECT_FLOAT_EQ(buffer[2 + 7], 0.5f);
  // The second triangle starts at float 35. Past its token and count, a corner's texture
  // coordinate follows 3 position and 4 colour floats. The value is 0.25 as given, where the first
  // mesh's 0.25 was doubled to 0.5.
  EXPECT_FLOAT_EQ(buffer[2 + 3 * 11 + 2 + 7], 0.25f);
}

TEST_F(FilledFaceFuncTest, VertexLayersColourFacesOutsideTheLayerInTheByteColours)
{
  twTriMeshImpl* mesh = Grid(1);
  SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
  LayerUVs(*mesh, 2, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  // In-layer bytes: vertex 2 (only on face 1) is outside the layer.
  twPointSet* vertices = mesh->VertexSet();
  // Attribute 413 + k holds one byte per vertex for layer k of the first family, nonzero where the
  // vertex belongs to the layer.
  vertices->CreateAttribute(413 + 2);
  const uint8_t inLayer[4] = {1, 1, 0, 1};
  std::memcpy(vertices->GetAttributeData(413 + 2), inLayer, 4);
  mesh->GetTriSet()->SelectElement(1, false);
  ColourMode(2, 4);
  SetLong(twViewFlag::kUVLayerA, 2);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  const std::vector<FedTriangle> fed = Feedback(*mesh, f);
  ASSERT_EQ(fed.size(), 2u);
  EXPECT_EQ(Bytes(fed[0][0].colour), kWhite);
  // The byte colour of a face that is outside the layer and selected; the test below shows the
  // unselected one, (100, 100, 100). Face 0 has all its vertices in the layer and keeps the white
  // diffuse colour.
  EXPECT_EQ(Bytes(fed[1][0].colour), Pixel({200, 100, 100}));
  EXPECT_FLOAT_EQ(fed[0][1].tex[0], 1.0f);
}

TEST_F(FilledFaceFuncTest, SecondLayerCoordinatesAreTransformedAndClampedByTheFaceLayers)
{
  twTriMeshImpl* mesh = Grid(1);
  SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
  twPointSet* vertices = mesh->VertexSet();
  const int id = 474 + 2;
  vertices->CreateAttribute(id);
  // Vertex 2 lies outside the unit square: face 1 (0, 3, 2) is drawn at
  // the texture's origin.
  const twVec2f uv[4] = {{0, 0}, {0.5f, 0}, {1.5f, 1}, {0.5f, 0.5f}};
  for (int i = 0; i < 4; ++i)
    vertices->SetValueVec2f(id, i, uv[i]);
  vertices->SetLayerTextureId(id, kImage);
  const float scale[2] = {2, 1}, offset[2] = {0.1f, 0};
  vertices->SetLayerScale(id, scale);
  vertices->SetLayerOffset(id, offset);
  twTriSet* faces = mesh->GetTriSet();
  faces->CreateAttribute(8);
  // Face 0 gets bit 2, the layer being shown, and face 1 only bit 4, so face 1 is outside the
  // layer as well as having a vertex beyond the unit square.
  faces->SetValueInt64(8, 0, int64_t(1) << 2);
  faces->SetValueInt64(8, 1, int64_t(1) << 4);
  ColourMode(2, 5);
  SetLong(twViewFlag::kUVLayerB, 2);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  const std::vector<FedTriangle> fed = Feedback(*mesh, f);
  ASSERT_EQ(fed.size(), 2u);
  // Face 0 (0, 1, 3) in layer 2: the diffuse colour, u * 2 + 0.1.
  EXPECT_EQ(Bytes(fed[0][0].colour), kWhite);
  EXPECT_FLOAT_EQ(fed[0][0].tex[0], 0.1f);
  // 0.5 * 2 + 0.1. The result lies beyond 1 and is still sent as it is, since the coordinate
  // before the transform is inside the unit square.
  EXPECT_FLOAT_EQ(fed[0][1].tex[0], 1.1f);
  EXPECT_FLOAT_EQ(fed[0][2].tex[0], 1.1f);
  EXPECT_FLOAT_EQ(fed[0][2].tex[1], 0.5f);
  // Face 1 outside the layer: the byte colour, every corner at (0, 0).
  EXPECT_EQ(Bytes(fed[1][0].colour), Pixel({100, 100, 100}));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(fed[1][k].tex[0], 0.0f);
    EXPECT_EQ(fed[1][k].tex[1], 0.0f);
  }
}

TEST_F(FilledFaceFuncTest, VertexColoursOnATexturedMeshGoWithTheCoordinates)
{
  struct Row {
    const char* name;
    int subMode;
    bool layerBytes;
    bool smooth;
    size_t triangles;
  };
  const Row rows[] = {
      {"corner coordinates", 2, false, true, 2},
      {"vertex coordinates", 4, false, true, 2},
      {"vertex coordinates, flat", 4, false, false, 2},
      {"vertex layer: drawn twice", 4, true, true, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTriMeshImpl* mesh = Grid(1);
    SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
    // An alpha of 128 tells the emitters apart at the end of the test: those that put in their own
    // alpha report 255.
    PaintVertices(*mesh, {40, 230, 240, 128});
    if (row.subMode == 2)
      CornerUVs(*mesh, false, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}}, {0, 1, 3, 0, 3, 2});
    else
      LayerUVs(*mesh, 0, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}});
    if (row.layerBytes) {
      mesh->VertexSet()->CreateAttribute(413);
      // Puts every vertex in layer 0, so both faces take the path that draws them twice, giving
      // four triangles instead of two.
      mesh->VertexSet()->FillAttribute(413, 1);
    }
    ColourMode(2, row.subMode);
    SetLong(twViewFlag::kUVLayerA, 0);
    TexturedVertexColourFaces f(0, GL_FRONT, true, row.smooth, true);
    const std::vector<FedTriangle> fed = Feedback(*mesh, f);
    ASSERT_EQ(fed.size(), row.triangles);
    // Face 0 is (0, 1, 3): its coordinates are UV 0, 1 and 3.
    EXPECT_FLOAT_EQ(fed[0][1].tex[0], 0.3f);
    EXPECT_FLOAT_EQ(fed[0][2].tex[1], 0.8f);
    // When a face is drawn twice, the textured triangle comes first and the one with the vertex
    // colour second.
    const FedTriangle& coloured = fed[row.layerBytes ? 1 : 0];
    EXPECT_EQ(Bytes(coloured[2].colour), Pixel({40, 230, 240}));
    // The per-vertex coordinate emitters put their own alpha in; the
    // others send the vertex's colour as it is.
    const int alpha = static_cast<int>(std::lround(coloured[2].colour[3] * 255));
    EXPECT_EQ(alpha, row.subMode == 4 && row.smooth ? 255 : 128);
  }
}

TEST_F(FilledFaceFuncTest, ReflectionCoordinatesFollowTheMirroredEyeRayAndMissesReadTheOrigin)
{
  // Without a camera the eye stays at the origin.  A corner at (0, 0, 0.5)
  // facing +z sees the eye straight back: its ray meets z = 0 below it.
  // Corners in z = 0 with normals along x reflect the eye ray within the
  // plane z = 0: the ray runs parallel to the mapping plane.
  twTriMeshImpl* mesh = Add({{{0, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f},
                              {-0.8f, -0.8f, 0}, {-0.2f, -0.8f, 0}, {-0.8f, -0.2f, 0}},
                             {{0, 1, 2}, {3, 4, 5}}});
  twPointSet* vertices = mesh->VertexSet();
  const twVec3f up(0, 0, 1), along(1, 0, 0);
  for (int v = 0; v < 3; ++v)
    vertices->SetNormal(v, &up);
  for (int v = 3; v < 6; ++v)
    vertices->SetNormal(v, &along);
  ColourMode(8);
  SetLong(twViewFlag::kBuiltInTexture, 4);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  const std::vector<FedTriangle> fed = Feedback(*mesh, f);
  ASSERT_EQ(fed.size(), 2u);
  EXPECT_EQ(images_.builtIn, std::vector<int>({4}));
  // For the corner (0.5, 0, 0.5) the eye ray (0.5, 0, 0.5) is mirrored to (0.5, 0, -0.5) and meets
  // z = 0 at x = 1. Half of that plus 0.5 is u = 1, while y = 0 gives v = 0.5.
  const float hit[3][2] = {{0.5f, 0.5f}, {1.0f, 0.5f}, {0.5f, 1.0f}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(fed[0][k].tex[0], hit[k][0], 1e-6) << "corner " << k;
    EXPECT_NEAR(fed[0][k].tex[1], hit[k][1], 1e-6) << "corner " << k;
    EXPECT_EQ(fed[1][k].tex[0], 0.0f) << "corner " << k;
    EXPECT_EQ(fed[1][k].tex[1], 0.0f) << "corner " << k;
  }
}

TEST_F(FilledFaceFuncTest, ColourModeSevenPublishesTheParametersOfItsImage)
{
  twTriMeshImpl* mesh = Grid(1);
  LayerUVs(*mesh, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  mesh->GetAppearance()->SetTextureId(4, kImage);
  ColourMode(7);
  theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
  Draw(*mesh, f);
  EXPECT_EQ(images_.bound, std::vector<int>({kImage}));
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(app_.floatFlags[twViewFlag::kImageParameter + k], 0.25f * static_cast<float>(k + 1));
}

TEST_F(FilledFaceFuncTest, ATextureThatCannotBeBoundLeavesTheFacesUntextured)
{
  struct Row {
    const char* name;
    bool imageModule;
    int image;
  };
  const Row rows[] = {
      {"no image module", false, kImage},
      {"an image the manager does not hold", true, kMissingImage},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    database_.images = row.imageModule ? &images_ : nullptr;
    twTriMeshImpl* mesh = Grid(1);
    SetDiffuse(*mesh, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 1});
    // Every corner has u = 0.3, in the green texel. Had the texture been bound, the face would
    // show (0, 102, 0); the full diffuse colour therefore proves it was left out.
    twPointSet* set = CornerUVs(*mesh, false, {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.3f, 0.3f}}, {0, 1, 2, 0, 1, 2});
    set->SetLayerTextureId(352, row.image);
    ColourMode(2, 2);
    theDrawFilledFaceFunc plain(0, GL_FRONT, true, true, true);
    const Picture picture = Draw(*mesh, plain);
    EXPECT_EQ(FaceColour(picture, *mesh, 0), Pixel({51, 102, 153}));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // Layouts need the texture: nothing is drawn.
    theDrawFilledFaceFunc layout(5, GL_FRONT, true, true, true);
    EXPECT_EQ(Draw(*mesh, layout).Count(kBlack), kSize * kSize);
  }
}

// --- Texture layouts ------------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, LayoutSourcesDrawTheCornerCoordinatesFlat)
{
  struct Row {
    const char* name;
    int source;
    int subMode;
    bool setA, setB;
    bool drawn;
  };
  const Row rows[] = {
      {"source 5, set A", 5, 2, true, false, true},
      {"source 6, set B", 6, 3, false, true, true},
      {"source 5 without corner coordinates", 5, 2, false, false, false},
      {"source 6 without corner coordinates", 6, 3, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    twTriMeshImpl* mesh = Add(MeshShapes::Triangle());
    SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
    // The layout triangle covers u, v in 0.1..0.9 near the corner (0.1, 0.1).
    const std::vector<twVec2f> uv = {{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}};
    if (row.setA)
      CornerUVs(*mesh, false, uv, {0, 1, 2});
    if (row.setB)
      CornerUVs(*mesh, true, uv, {0, 1, 2});
    ColourMode(2, row.subMode);
    theDrawFilledFaceFunc f(row.source, GL_FRONT, true, true, true);
    const Picture picture = Draw(*mesh, f);
    // u = 0.3 samples the second texel (green), modulating the white face.
    EXPECT_EQ(picture.AtPoint(0.3f, 0.3f), row.drawn ? kGreen : kBlack);
    EXPECT_EQ(picture.AtPoint(-0.5f, -0.5f), kBlack);
    EXPECT_EQ(picture.AtPoint(0.8f, 0.8f), kBlack);
  }
}

// --- Constrained meshes -----------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, ConstrainedMeshesBorrowTheAppearanceOfALiveConstrainingMesh)
{
  twTriMeshImpl* constraining = Grid(1);
  SetDiffuse(*constraining, {0, 0.6f, 0.6f, 1}, {0, 0.6f, 0.6f, 1});
  struct Row {
    const char* name;
    int kind;
    int meshId;
    Pixel colour;
  };
  // 0.6 * 255 is 153. Only the first row may show the other mesh's colour: the next two have no
  // live mesh to borrow from, and in the last the same vertex data sits on a mesh that is not of
  // the constrained kind.
  const Row rows[] = {
      {"a live constraining mesh", kConstrained, constraining->GetIndex(), {0, 153, 153}},
      {"an id that names no mesh", kConstrained, 99, {153, 153, 0}},
      {"no constraint", kConstrained, -1, {153, 153, 0}},
      {"a plain mesh", kMeshes, constraining->GetIndex(), {153, 153, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MeshShape square = MeshShapes::Grid(1);
    for (twVec3f& p : square.points)
      p = twVec3f(p.x * 2 - 1, p.y * 2 - 1, 0);
    twTriMeshImpl* mesh = Add(square, row.kind);
    SetDiffuse(*mesh, {0.6f, 0.6f, 0, 1}, {0.6f, 0.6f, 0, 1});
    twPointSet* vertices = mesh->VertexSet();
    vertices->CreateAttribute(32);
    // All the vertices name the same constraining mesh, so each face has one clear answer.
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      ConstrainedPoint p;
      p.kind = 1;
      p.meshId = row.meshId;
      p.element = 0;
      vertices->SetAttr32Value(v, &p);
    }
    ConstrainedFaces f(0, GL_FRONT, true, true, true);
    const Picture picture = Draw(*mesh, f);
    EXPECT_TRUE(Near(FaceColour(picture, *mesh, 0), row.colour));
    // Removes the row's mesh but not the constraining one, which has to stay alive under its index
    // for the rows after it.
    meshes_.DeleteObject(mesh->GetIndex(), false);
  }
}

// --- Kept drawings ----------------------------------------------------------------------------------

TEST_F(FilledFaceFuncTest, RecordedDrawingsShowTheSamePixelsAsImmediateMode)
{
  auto selectAndLock = [](twTriMeshImpl* mesh) {
    mesh->GetTriSet()->SelectElement(2, false);
    mesh->GetTriSet()->SetElementLocked(5, true);
    mesh->GetTriSet()->SelectElement(6, false);
    mesh->GetTriSet()->SetElementLocked(6, true);
    return mesh;
  };
  struct Case {
    const char* name;
    // Sets the flags as well as building the mesh, so it must run just before the case is drawn
    // and not while the table is made.
    std::function<twTriMeshImpl*()> prepare;
    bool smooth;
  };
  const Case cases[] = {
      {"selection colours, smooth",
       [&] {
         ColourMode(0);
         twTriMeshImpl* mesh = selectAndLock(Grid(2));
         mesh->SetTag(0);
         return mesh;
       },
       true},
      {"selection colours, flat",
       [&] {
         ColourMode(0);
         return selectAndLock(Grid(2));
       },
       false},
      {"tinted vertex colours",
       [&] {
         ColourMode(1);
         twTriMeshImpl* mesh = selectAndLock(Grid(2));
         PaintVertices(*mesh, {40, 230, 240, 255});
         return mesh;
       },
       true},
      {"layer mosaic",
       [&] {
         ColourMode(43);
         SetLong(twViewFlag::kUVLayerB, 2);
         SetBool(twViewFlag::kDimOtherLayers, true);
         twTriMeshImpl* mesh = selectAndLock(Grid(2));
         twTriSet* faces = mesh->GetTriSet();
         faces->CreateAttribute(8);
         // With layer 2 current and dimming on, the masks cover each kind of face: unassigned, in
         // no layer, in the current layer, in one other, in two others, and in two with the
         // current one among them.
         const int64_t masks[8] = {-1, 0, 1 << 2, 1 << 5, (1 << 3) | (1 << 7), (1 << 2) | (1 << 4), 1 << 9, -1};
         for (int face = 0; face < 8; ++face)
           faces->SetValueInt64(8, face, masks[face]);
         return mesh;
       },
       true},
      {"textured corners",
       [&] {
         ColourMode(2, 2);
         twTriMeshImpl* mesh = selectAndLock(Grid(2));
         SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
         std::vector<twVec2f> uv;
         std::vector<int> corners;
         for (int face = 0; face < 8; ++face)
           for (int k = 0; k < 3; ++k) {
             // Taken before the coordinate is added, so it is that coordinate's own index: corner
             // k of face f gets 3 * f + k, and no two corners share a point.
             corners.push_back(static_cast<int>(uv.size()));
             uv.emplace_back(0.125f * face + 0.05f * k, 0.1f * k);
           }
         CornerUVs(*mesh, false, uv, corners);
         return mesh;
       },
       true},
      {"wrapping vertex coordinates",
       [&] {
         ColourMode(2, 4);
         SetLong(twViewFlag::kUVLayerA, 0);
         twTriMeshImpl* mesh = selectAndLock(Grid(2));
         SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
         std::vector<twVec2f> uv;
         for (int v = 0; v < 9; ++v)
           uv.emplace_back(v % 2 ? 0.95f : 0.05f, 0.1f * static_cast<float>(v));
         LayerUVs(*mesh, 0, uv);
         mesh->VertexSet()->SetLayerValue(352, 1);
         const float rectangle[4] = {0, 0, 1, 1};
         mesh->VertexSet()->SetLayerRange(352, rectangle);
         // Only the even faces are flagged, so the recording has to hold moved and unmoved
         // coordinates side by side.
         for (int face = 0; face < 8; face += 2)
           mesh->GetTriSet()->SetElementFlagBit(face, 5);
         return mesh;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    twTriMeshImpl* mesh = c.prepare();
    // Makes a new functor for every draw, so what the second cached draw shows comes from the
    // cache and not from state left in a functor.
    auto draw = [&] {
      theDrawFilledFaceFunc f(0, GL_FRONT, true, c.smooth, true);
      return Draw(*mesh, f);
    };
    cache().SetMode(twRenderCache::Mode::Direct);
    const Picture direct = draw();
    cache().SetMode(twRenderCache::Mode::Cached);
    cache().ResetCounters();
    // The first draw in Cached mode finds nothing and records; the one after it plays that
    // recording back. The counters, reset just above, must show exactly one build and one hit.
    const Picture recorded = draw();
    const Picture kept = draw();
    EXPECT_EQ(cache().GetCounters().builds, 1u);
    EXPECT_EQ(cache().GetCounters().hits, 1u);
    EXPECT_TRUE(recorded == direct);
    EXPECT_TRUE(kept == direct);
    // Recorded afresh at every hit and compared with what is kept.
    cache().SetVerification(true);
    draw();
    EXPECT_TRUE(draw() == direct);
    EXPECT_EQ(cache().GetCounters().mismatches, 0u);
    cache().SetVerification(false);
    // The faces differ: a recording that lost a colour would show.
    EXPECT_LT(direct.Count(direct.At(0, 0)), kSize * kSize);
    meshes_.DeleteObject(mesh->GetIndex(), false);
    // The next case starts with an empty cache, so its first cached draw is again a build.
    cache().Clear();
  }
}

TEST_F(FilledFaceFuncTest, AKeptDrawingGivesWayToChangedColoursAndCoordinates)
{
  twTriMeshImpl* mesh = Grid(1);
  SetDiffuse(*mesh, {1, 1, 1, 1}, {1, 1, 1, 1});
  mesh->GetTriSet()->SelectElement(1, false);
  // All three corners of a face share one point, so each face samples a single texel and shows one
  // even colour: u = 0.1 for face 0 and 0.3 for face 1.
  twPointSet* uvs = CornerUVs(*mesh, false, {{0.1f, 0.5f}, {0.3f, 0.5f}}, {0, 0, 0, 1, 1, 1});
  ColourMode(2, 2);
  cache().SetMode(twRenderCache::Mode::Cached);
  auto draw = [&] {
    theDrawFilledFaceFunc f(0, GL_FRONT, true, true, true);
    return Draw(*mesh, f);
  };
  // Face 0 samples texel 0 (red) in white; face 1 texel 1 (green) in the
  // selection colour (1, 0.5, 0).
  Picture picture = draw();
  EXPECT_EQ(FaceColour(picture, *mesh, 0), kRed);
  EXPECT_EQ(FaceColour(picture, *mesh, 1), Pixel({0, 128, 0}));

  // Another selection colour: a set-up colour, in the drawing's key.
  app_.vec4Flags[twViewFlag::kMeshSelectionColour] = {0, 1, 1, 1};
  picture = draw();
  // The new selection colour (0, 1, 1) times the green texel is full green, where the old one's
  // 0.5 gave 128.
  EXPECT_EQ(FaceColour(picture, *mesh, 1), kGreen);

  // Other coordinates in the corner UV set: a set of its own, whose
  // change moves the key too.
  uvs->SetValueVec2f(352, 0, twVec2f(0.6f, 0.5f));
  // Without this the change to the coordinates would not be announced and the drawing kept for the
  // old ones would be used again.
  uvs->MarkChanged();
  picture = draw();
  // The u of face 0 is now 0.6, in the third texel, which is blue.
  EXPECT_EQ(FaceColour(picture, *mesh, 0), kBlue);
  // One build for the first picture and one for each change; a key that missed a change would
  // leave the number lower.
  EXPECT_EQ(cache().GetCounters().builds, 3u);
}

TEST_F(FilledFaceFuncTest, ReflectionCoordinatesAreNeverKept)
{
  twTriMeshImpl* mesh = Grid(1);
  ColourMode(8);
  cache().SetMode(twRenderCache::Mode::Direct);
  theDrawFilledFaceFunc first(0, GL_FRONT, true, true, true);
  const Picture direct = Draw(*mesh, first);
  cache().SetMode(twRenderCache::Mode::Cached);
  theDrawFilledFaceFunc second(0, GL_FRONT, true, true, true);
  // The coordinates depend on where the eye is, so a kept drawing would show the reflection of an
  // earlier eye. Cached mode therefore has to draw this directly, and the counters below show that
  // nothing was built or stored.
  EXPECT_TRUE(Draw(*mesh, second) == direct);
  EXPECT_EQ(cache().GetCounters().builds, 0u);
  EXPECT_EQ(cache().EntryCount(), 0u);
}

}  // namespace
